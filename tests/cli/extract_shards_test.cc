// End-to-end cases of corvane-extract's shards over the C++ fixture project: three shards merged
// give the bytes of a one-machine run, and a set of shards that does not belong together (one
// missing or given twice, another database, version or split, a damaged file) is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/extract_project.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

// Three shard runs over one fixture project are made once for the suite, each with its own output
// directory, and both tests read their files without changing them. The first test merges them and
// compares the result byte for byte with an unsharded run in the same tree. The second builds
// shards that differ from the good set in one respect each, then mixes them in and checks the
// exact error of every merge. It also checks flag combinations that are rejected.
class ExtractShardsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    project_ = new Project("cpp", "CMAKE_CXX_COMPILER", "g++");
    const std::string& dir = project_->path();
    for (const char* k : {"1", "2", "3"}) {
      RunOutput r = Extract({"-p", "build", "-shard", std::string(k) + "/3", "-o",
                             std::string("s") + k, "-j", "1", "-quiet", "-no-cache"},
                            dir);
      // The summary goes into the vector only after a run succeeded, so index 0 holds shard 1 and
      // index 2 holds shard 3.
      ASSERT_EQ(r.status, 0) << r.err;
      shardSummaries_.push_back(WithoutTime(r.err));
    }
  }
  static void TearDownTestSuite() {
    delete project_;
    project_ = nullptr;
  }
  // The path is relative to the project directory: "2" gives
  // s2/corvane-extract-shard-2-of-3.facts. File access needs the directory in front, while the
  // expected messages use it as it is, because the tool runs in that directory.
  static std::string shardFile(const std::string& k) {
    return "s" + k + "/corvane-extract-shard-" + k + "-of-3.facts";
  }
  // Owned by the suite and shared by its tests, so what one test writes stays there for the other.
  // Output directories therefore need names that no other test uses.
  static Project* project_;
  static std::vector<std::string> shardSummaries_;
};
Project* ExtractShardsTest::project_ = nullptr;
std::vector<std::string> ExtractShardsTest::shardSummaries_;

TEST_F(ExtractShardsTest, ThreeShardsMergeIntoTheOneMachineGraph) {
  const std::string& dir = project_->path();
  // Units in path order, every third: broken.cc and util_a.cc, main.cc and util_b.cc, shapes.cc.
  EXPECT_EQ(shardSummaries_[0],
            "Indexed 2 translation units in T s (1 worker), shard 1/3 of 5 units\n"
            "1 with errors (indexed as far as clang got):\n"
            "  src/broken.cc: src/broken.cc:1:10: fatal error: 'missing.h' file not found\n"
            "Wrote s1/corvane-extract-shard-1-of-3.facts\n");
  // With five units dealt out in turn, the third shard gets only the third unit. Its summary has
  // no error lines because broken.cc belongs to shard 1.
  EXPECT_EQ(shardSummaries_[2],
            "Indexed 1 translation unit in T s (1 worker), shard 3/3 of 5 units\n"
            "Wrote s3/corvane-extract-shard-3-of-3.facts\n");

  ASSERT_EQ(Extract({"-p", "build", "-o", "one", "-quiet", "-no-cache"}, dir).status, 0);
  // The shards are named out of order on purpose: the result must not depend on the order of the
  // arguments.
  RunOutput r = Extract({"-o", "merged", "-merge", "s3", "s1", "s2"}, dir);
  EXPECT_EQ(r.status, 0);
  // Compared without WithoutTime, since the merge summary holds no elapsed time.
  EXPECT_EQ(r.err,
            "Merged 3 shards of 5 translation units\n"
            "1 with errors (indexed as far as clang got):\n"
            "  src/broken.cc: src/broken.cc:1:10: fatal error: 'missing.h' file not found\n"
            "Nodes: 34 (class 3, file 8, function 15, method 8)\n"
            "Edges: 71 (CALLS 24, CONTAINS 33, DISPATCHES 3, IMPORTS 8, INHERITS 2, REFERENCES 1)\n"
            "Wrote merged/nodes.json and merged/edges.json\n");
  for (const char* file : {"/nodes.json", "/edges.json"}) {
    EXPECT_EQ(ReadFileText(dir + "/merged" + file), ReadFileText(dir + "/one" + file)) << file;
  }

  // The shard files gathered in one directory (as CI artifacts are downloaded) merge alike;
  // -strict applies to the merge as to a one-machine run.
  std::filesystem::create_directories(dir + "/all");
  for (const char* k : {"1", "2", "3"}) {
    std::filesystem::copy_file(
        dir + "/" + shardFile(k),
        dir + "/all/" + std::filesystem::path(shardFile(k)).filename().string());
  }
  // The status is 1 because broken.cc has errors, a fact the merge can only know from the shard
  // files. The graph is still written, as the next comparison shows.
  r = Extract({"-o", "gathered", "-strict", "-merge", "all"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFileText(dir + "/gathered/edges.json"), ReadFileText(dir + "/one/edges.json"));
}

TEST_F(ExtractShardsTest, SetsThatDoNotBelongTogetherAreRefused) {
  const std::string& dir = project_->path();
  // Another split, another database, another version, a damaged file.
  ASSERT_EQ(
      Extract({"-p", "build", "-shard", "1/2", "-o", "half", "-quiet", "-no-cache"}, dir).status,
      0);
  std::string db = ReadFileText(project_->database());
  std::filesystem::create_directories(dir + "/fewer");
  // The first "}," ends the first entry. Skipping those two characters and opening a new array
  // drops that entry, leaving a valid database of four units.
  std::size_t cut = db.find("},");
  WriteFileText(dir + "/fewer/compile_commands.json", "[" + db.substr(cut + 2));
  // Numbered 3/3 so that it completes s1 and s2 by count, leaving the database as the difference
  // to be reported.
  ASSERT_EQ(
      Extract({"-p", "fewer", "-shard", "3/3", "-o", "foreign", "-quiet", "-no-cache"}, dir).status,
      0);
  ::setenv("CORVANE_EXTRACT_TEST_VERSION", "corvane-extract v0", 1);
  ASSERT_EQ(
      Extract({"-p", "build", "-shard", "3/3", "-o", "old", "-quiet", "-no-cache"}, dir).status, 0);
  ::unsetenv("CORVANE_EXTRACT_TEST_VERSION");
  std::filesystem::create_directories(dir + "/cut");
  std::string three = ReadFileText(dir + "/" + shardFile("3"));
  // Only the last byte is missing and the file name is kept, so the content alone gives the damage
  // away.
  WriteFileText(dir + "/cut/corvane-extract-shard-3-of-3.facts", three.substr(0, three.size() - 1));
  std::filesystem::create_directories(dir + "/empty");

  struct Case {
    std::vector<std::string> dirs;
    std::string message;
  };
  const Case cases[] = {
      {{"s1", "s2"}, "Error: shard 3/3 missing"},
      {{"s1", "s2", "s3", "s2"},
       "Error: shard 2/3 given twice: " + shardFile("2") + " and " + shardFile("2")},
      {{"s1", "s2", "half"},
       "Error: shards of different splits: " + shardFile("1") +
           " is shard 1/3, half/corvane-extract-shard-1-of-2.facts is shard 1/2"},
      {{"s1", "s2", "foreign"},
       "Error: shards from different databases or settings: " + shardFile("1") +
           " and foreign/corvane-extract-shard-3-of-3.facts"},
      {{"s1", "s2", "cut"},
       "Error: shard file cut/corvane-extract-shard-3-of-3.facts: truncated or corrupt"},
      {{"s1", "empty"},
       "Error: no shard files (corvane-extract-shard-1-of-3.facts and the like) in empty"},
      {{"s1", "missing"}, "Error: open missing: no such file or directory"},
  };
  for (const Case& c : cases) {
    // Every refused merge names the same output directory, so one check after the last of them
    // covers them all.
    std::vector<std::string> args = {"-o", "refused", "-merge"};
    args.insert(args.end(), c.dirs.begin(), c.dirs.end());
    RunOutput r = Extract(args, dir);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_TRUE(IsFatalLine(r.err, c.message)) << r.err;
  }
  RunOutput r = Extract({"-o", "refused", "-merge", "old", "s1", "s2"}, dir);
  // The current version is taken from the message itself, as the text between its last pair of
  // parentheses, so the test needn't be edited when the version changes. Only the old version is
  // spelled out.
  EXPECT_TRUE(IsFatalLine(
      r.err,
      "Error: shards from different versions: "
      "old/corvane-extract-shard-3-of-3.facts (corvane-extract v0) and " +
          shardFile("1") + " (" +
          r.err.substr(r.err.rfind('(') + 1, r.err.rfind(')') - r.err.rfind('(') - 1) + ")"))
      << r.err;
  // A refused merge must fail before it creates its output directory.
  EXPECT_FALSE(std::filesystem::exists(dir + "/refused"));

  // Flags that do not fit.
  EXPECT_TRUE(IsFatalLine(Extract({"-p", "build", "-shard", "4/3"}, dir).err,
                          "Error: -shard must be K/N with 1 <= K <= N, got \"4/3\""));
  EXPECT_TRUE(IsFatalLine(Extract({"-merge"}, dir).err,
                          "Error: -merge needs the directories (or files) of the shards"));
  EXPECT_TRUE(IsFatalLine(Extract({"-p", "build", "-merge", "s1"}, dir).err,
                          "Error: -merge reads shards; -p and -shard belong to the shard runs"));
  // Both misuses share one message: the first has no database, the second has one but adds -lang.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-shard", "1/3"},
        std::vector<std::string>{"-p", "build", "-lang", "cpp,python", "-shard", "1/3"}}) {
    EXPECT_TRUE(IsFatalLine(Extract(args, dir).err,
                            "Error: -shard splits the units of a compilation database; use it "
                            "with -p and no -lang"));
  }
}

}  // namespace
}  // namespace corvane::testing
