// End-to-end cases of corvane-gitfreq over a small repository built in the test with fixed
// commit dates, so every count, date and frequency below is worked out by hand.
//
// History (T0 = 1700000000 = 2023-11-14T22:13:20Z, d = one day):
//   c1  T0        add a.txt (3 lines), b.txt (1), img.bin (binary), dir/s p"é<TAB>q.txt (1)
//   c2  T0+7d     a.txt +1, img.bin changed, the odd-named file +1
//   c3  T0+14d    rename b.txt -> c.txt, a.txt +1
//   c4  T0+21d    (branch side) c.txt +1
//   c5  T0+21d    (main) a.txt one line replaced (+1 -1), add e.txt (1)
//   m   T0+28d    merge of side into main (HEAD; not counted)
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gitfreq/gitfreq_main.h"
#include "graph/records.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

constexpr std::int64_t kT0 = 1700000000;
// A fixed number of seconds works because the dates are in UTC: every commit and window edge falls
// at 22:13:20.
constexpr std::int64_t kDay = 86400;
// Sets just the program to run. The working directory is left alone, so the tests name the
// repository with -repo.
RunOptions gitfreqOptions() {
  RunOptions options;
  options.binary = CORVANE_GITFREQ_BINARY;
  return options;
}

// Holds a space, a double quote, a two-byte UTF-8 letter and a tab, which git by default prints in
// a quoted and escaped form when it lists paths. A hex escape in C++ takes every hex digit that
// follows, so the character after \xa9 must not be one; here the backslash of the tab ends it.
const std::string kOddName = "dir/s p\"\xc3\xa9\tq.txt";

// Gives the full path of the first executable git on PATH, in the order of its entries. With no
// PATH set it looks in /usr/bin. If nothing is found it still returns /usr/bin/git, and the
// failure then shows at the first git command.
std::string findGit() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = dir + "/git";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "/usr/bin/git";
}

// Runs git in `dir` with both dates at `time` and a fixed identity, outside any user setup.
void git(const std::string& dir, const std::vector<std::string>& args, std::int64_t time = kT0) {
  // The leading @ makes git read the number as seconds since the epoch, as in "@1700000000 +0000",
  // and the zone is fixed so that no local setting shifts a date. The variables below are set in
  // the test process itself and stay set after the call; each further call overwrites the two
  // dates.
  std::string date = "@" + std::to_string(time) + " +0000";
  ::setenv("GIT_AUTHOR_DATE", date.c_str(), 1);
  ::setenv("GIT_COMMITTER_DATE", date.c_str(), 1);
  ::setenv("GIT_AUTHOR_NAME", "Ann", 1);
  ::setenv("GIT_AUTHOR_EMAIL", "ann@example.com", 1);
  ::setenv("GIT_COMMITTER_NAME", "Ann", 1);
  ::setenv("GIT_COMMITTER_EMAIL", "ann@example.com", 1);
  ::setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  RunOptions options;
  options.cwd = dir;
  options.binary = findGit();
  // Despite its name the helper runs whatever options.binary points to, here git.
  RunOutput r = RunCorvane(args, options);
  // Inside a helper this ends the helper and not the test that called it; the failure is recorded
  // and the caller goes on. The message reads args[0], so the list must not be empty.
  ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
}

// Creates the file if it is missing, but not its directory. The stream is a temporary and is
// closed at the end of the statement, so the text is on disk before the next git command looks at
// it.
void append(const TempDir& repo, const std::string& name, const std::string& text) {
  std::ofstream(repo.path() + "/" + name, std::ios::binary | std::ios::app) << text;
}

// Builds the history described at the top of this file in `repo`.
void buildHistory(const TempDir& repo) {
  const std::string& d = repo.path();
  // The branch is named here because the default name depends on the git setup, and the checkout
  // further down needs main.
  git(d, {"init", "-q", "-b", "main"});
  repo.Write("a.txt", "1\n2\n3\n");
  repo.Write("b.txt", "b\n");
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end. That byte also makes git treat the file as binary, so it has no line counts and its
  // entries in the expected documents show none.
  repo.Write("img.bin", std::string("\0\1\2\3", 4));
  repo.Write(kOddName, "x\n");
  git(d, {"add", "-A"});
  git(d, {"commit", "-q", "-m", "c1"}, kT0);
  append(repo, "a.txt", "4\n");
  // The escapes are octal: a zero byte and two tabs, three bytes in all, so the file stays binary
  // and differs from the first version.
  repo.Write("img.bin", std::string("\0\11\11", 3));
  append(repo, kOddName, "y\n");
  git(d, {"commit", "-q", "-a", "-m", "c2"}, kT0 + 7 * kDay);
  // The content of the renamed file is not touched in this commit, so git sees an exact rename. It
  // counts as a change of c.txt but adds no lines.
  git(d, {"mv", "b.txt", "c.txt"});
  append(repo, "a.txt", "5\n");
  git(d, {"commit", "-q", "-a", "-m", "c3"}, kT0 + 14 * kDay);
  git(d, {"checkout", "-q", "-b", "side"});
  append(repo, "c.txt", "c\n");
  git(d, {"commit", "-q", "-a", "-m", "c4"}, kT0 + 21 * kDay);
  // Leaves the edit of c.txt on the side branch alone, so the two branches differ when they are
  // merged.
  git(d, {"checkout", "-q", "main"});
  repo.Write("a.txt", "one\n2\n3\n4\n5\n");
  repo.Write("e.txt", "e\n");
  // The new e.txt is untracked, and commit -a would leave it out.
  git(d, {"add", "-A"});
  git(d, {"commit", "-q", "-m", "c5"}, kT0 + 21 * kDay);
  // The merge is the newest commit and so sets the end of the time window, T0+28d, 2023-12-12,
  // although its own changes are not counted.
  git(d, {"merge", "-q", "--no-ff", "-m", "merge", "side"}, kT0 + 28 * kDay);
}

class GitFreqTest : public ::testing::Test {
 protected:
  // Each test gets its own repository, so a test may write into it freely. If a git command fails
  // here, GoogleTest records a fatal failure and does not run the test body.
  void SetUp() override { buildHistory(repo_); }

  RunOutput gitfreq(std::vector<std::string> args) { return RunCorvane(args, gitfreqOptions()); }

  TempDir repo_;
};

// The document with its "generated_at" value checked and replaced by "X".
std::string withoutGeneratedAt(const std::string& document) {
  std::smatch m;
  static const std::regex kStamp("^\\{\"generated_at\":\"([^\"]*)\"");
  // The stamp must be the first key and a valid RFC 3339 time. Otherwise the returned text matches
  // no expected document, and the failure message shows the output that caused it.
  if (!std::regex_search(document, m, kStamp) || !graph::IsRFC3339(m[1].str())) {
    return "bad generated_at in " + document;
  }
  // Everything after the matched part is kept unchanged, beginning with the comma behind the
  // stamp, so the comparison still covers the exact bytes of the rest.
  return "{\"generated_at\":\"X\"" + document.substr(static_cast<std::size_t>(m.length(0)));
}

// The same name as it stands in JSON: the quote and the tab are escaped, the accented letter is
// written as its raw UTF-8 bytes.
const char kOddKey[] = "dir/s p\\\"\xc3\xa9\\tq.txt";

// A decay of 1 gives every change the weight 1, so the frequency is the count divided by the
// largest count: c.txt has 3 of 4, 0.75. Its three changes are c1 under the name b.txt, the rename
// in c3 and c4. The lines of a.txt add up as 3+1+1+1 = 6. The file e.txt has one change and is
// missing because the default minimum is 2. Entries are in path order, and a line count of zero is
// left out.
TEST_F(GitFreqTest, CountsNonMergeChangesFollowingRenames) {
  RunOutput r = gitfreq({"-repo", repo_.path(), "-recency-decay", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(withoutGeneratedAt(r.out),
            std::string("{\"generated_at\":\"X\",\"analysis_period\":{\"since\":"
                        "\"2023-11-12T22:13:20Z\",\"until\":\"2023-12-12T22:13:20Z\","
                        "\"commit_count\":5},\"file_frequencies\":{"
                        "\"a.txt\":{\"change_count\":4,\"normalized_frequency\":1,"
                        "\"last_modified\":\"2023-12-05T22:13:20Z\",\"lines_added\":6,"
                        "\"lines_deleted\":1},"
                        "\"c.txt\":{\"change_count\":3,\"normalized_frequency\":0.75,"
                        "\"last_modified\":\"2023-12-05T22:13:20Z\",\"lines_added\":2},\"") +
                kOddKey +
                "\":{\"change_count\":2,\"normalized_frequency\":0.5,"
                "\"last_modified\":\"2023-11-21T22:13:20Z\",\"lines_added\":2},"
                "\"img.bin\":{\"change_count\":2,\"normalized_frequency\":0.5,"
                "\"last_modified\":\"2023-11-21T22:13:20Z\"}}}\n");
}

TEST_F(GitFreqTest, WeighsChangesByAgeAndPrefixesPaths) {
  // Weights 0.5^(age/7 days): a 1/16+1/8+1/4+1/2 = 15/16, c 1/16+1/4+1/2 = 13/16, odd file and
  // img 3/16, e 1/2; divided by 15/16.
  RunOutput r = gitfreq(
      {"-repo", repo_.path(), "-recency-decay=0.5", "-min-changes", "1", "-path-prefix", "p/"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string files = r.out.substr(r.out.find("\"file_frequencies\""));
  EXPECT_EQ(files, std::string("\"file_frequencies\":{"
                               "\"p/a.txt\":{\"change_count\":4,\"normalized_frequency\":1,"
                               "\"last_modified\":\"2023-12-05T22:13:20Z\",\"lines_added\":6,"
                               "\"lines_deleted\":1},"
                               "\"p/c.txt\":{\"change_count\":3,\"normalized_frequency\":"
                               "0.8666666666666667,\"last_modified\":\"2023-12-05T22:13:20Z\","
                               "\"lines_added\":2},\"p/") +
                       kOddKey +
                       "\":{\"change_count\":2,\"normalized_frequency\":0.2,"
                       "\"last_modified\":\"2023-11-21T22:13:20Z\",\"lines_added\":2},"
                       "\"p/e.txt\":{\"change_count\":1,\"normalized_frequency\":"
                       "0.5333333333333333,\"last_modified\":\"2023-12-05T22:13:20Z\","
                       "\"lines_added\":1},"
                       "\"p/img.bin\":{\"change_count\":2,\"normalized_frequency\":0.2,"
                       "\"last_modified\":\"2023-11-21T22:13:20Z\"}}}\n");
}

TEST_F(GitFreqTest, WindowEndsAtNewestCommitAndIncludesItsStart) {
  // Seven days before the merge is exactly the time of c4 and c5, which count; c3 does not, so
  // c.txt is not yet known under its old name.
  RunOutput r = gitfreq({"-repo", repo_.path(), "-days-back", "7", "-min-changes", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(withoutGeneratedAt(r.out),
            "{\"generated_at\":\"X\",\"analysis_period\":{\"since\":\"2023-12-05T22:13:20Z\","
            "\"until\":\"2023-12-12T22:13:20Z\",\"commit_count\":2},\"file_frequencies\":{"
            "\"a.txt\":{\"change_count\":1,\"normalized_frequency\":1,"
            "\"last_modified\":\"2023-12-05T22:13:20Z\",\"lines_added\":1,\"lines_deleted\":1},"
            "\"c.txt\":{\"change_count\":1,\"normalized_frequency\":1,"
            "\"last_modified\":\"2023-12-05T22:13:20Z\",\"lines_added\":1},"
            "\"e.txt\":{\"change_count\":1,\"normalized_frequency\":1,"
            "\"last_modified\":\"2023-12-05T22:13:20Z\",\"lines_added\":1}}}\n");
}

TEST_F(GitFreqTest, ConfigurationSetsDefaultsAndGivenFlagsWin) {
  // Written after the history was built and not committed, so the file does not affect any count.
  std::string config = repo_.Write("cfg/corvane.yaml",
                                   "git:\n  days_back: 1\n  min_changes: 4\n  recency_decay: 1\n");
  // days_back 1 from the file leaves only the merge in the window.
  RunOutput empty = gitfreq({"-repo", repo_.path(), "-config", config});
  EXPECT_EQ(empty.status, 1);
  EXPECT_TRUE(IsFatalLine(empty.err,
                          "Error: no commits between 2023-12-11T22:13:20Z and "
                          "2023-12-12T22:13:20Z in " +
                              repo_.path() + " (merge commits are not counted)"))
      << empty.err;
  // -days-back 30 repeats the built-in default and still wins over the file's 1.
  RunOutput r = gitfreq({"-repo", repo_.path(), "-config", config, "-days-back", "30"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The flag replaces just the one setting. The minimum of 4 still comes from the file, and a.txt
  // with exactly 4 changes passes it.
  EXPECT_NE(r.out.find("\"commit_count\":5},\"file_frequencies\":{\"a.txt\":{\"change_count\":4,"
                       "\"normalized_frequency\":1,"),
            std::string::npos);
  EXPECT_EQ(r.out.find("c.txt"), std::string::npos);  // 3 changes < min_changes 4

  // A strategy the program does not know is an error, not a reason to fall back to the default.
  std::string other = repo_.Write("cfg/other.yaml", "git:\n  strategy: hotspots\n");
  RunOutput bad = gitfreq({"-repo", repo_.path(), "-config", other});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(
      IsFatalLine(bad.err, "Error: unknown git strategy \"hotspots\" (supported: frequency)"))
      << bad.err;
}

// Ties the two programs together: the document written by one is loaded by the other. With -o the
// standard output has to stay empty.
TEST_F(GitFreqTest, OutputFileIsReadByCorvane) {
  std::string freq = repo_.path() + "/freq.json";
  RunOutput r = gitfreq({"-repo", repo_.path(), "-o", freq});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");

  std::string nodes = repo_.Write(
      "graph/nodes.json", R"([{"id":"f","type":"function","name":"f","file_path":"a.txt"},)"
                          R"({"id":"g","type":"function","name":"g","file_path":"img.bin"}])");
  std::string edges =
      repo_.Write("graph/edges.json", R"([{"source_id":"f","target_id":"g","type":"CALLS"}])");
  // No options are passed here, so this runs the helper's default program and not the one from
  // gitfreqOptions.
  RunOutput run = RunCorvane({"-nodes", nodes, "-edges", edges, "-git", freq, "-use-git",
                              "-algorithm", "pagerank", "-verbose"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The four files are a.txt, c.txt, the odd-named one and img.bin; e.txt falls below the default
  // minimum of 2.
  EXPECT_NE(run.err.find("Loaded git frequency data with 4 files\n"), std::string::npos) << run.err;
}

// Shallow clones of the history above. A boundary commit (one whose parents were not fetched)
// lists every file it holds as added; that is not a change.
class GitFreqShallowTest : public GitFreqTest {
 protected:
  // Clones the repository into a new directory, with `--depth N` when depth > 0.
  std::string clone(int depth) {
    // Named after the depth, so a test can clone each depth once; git refuses to clone into a
    // directory that already has content.
    std::string dir = clones_.path() + "/depth" + std::to_string(depth);
    std::vector<std::string> args = {"clone", "-q"};
    if (depth > 0) args.insert(args.end(), {"--depth", std::to_string(depth)});
    args.insert(args.end(), {"file://" + repo_.path(), dir});
    git(clones_.path(), args);
    return dir;
  }

  TempDir clones_;
};

TEST_F(GitFreqShallowTest, DepthOneHasNothingToCount) {
  // The one commit fetched is the merge, which is also the boundary, so nothing is left to count.
  // The error differs from the one for a full repository with an empty window: it says what is
  // missing and how to get it.
  RunOutput r = gitfreq({"-repo", clone(1)});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(IsFatalLine(r.err,
                          "Error: shallow clone: no commit between 2023-11-12T22:13:20Z and "
                          "2023-12-12T22:13:20Z can be counted; history before "
                          "2023-12-12T22:13:20Z is missing. Fetch more history with git fetch "
                          "--shallow-since=2023-11-12T22:13:20Z"))
      << r.err;
}

TEST_F(GitFreqShallowTest, BoundaryInsideTheWindowIsNotCountedAndIsReported) {
  // Depth 3 reaches the merge, c4 and c5, and c3 as the boundary: the rename and a.txt's change
  // in c3 are unknown, and its listing of every file is left out.
  RunOutput r = gitfreq({"-repo", clone(3), "-min-changes", "1", "-recency-decay", "1"});
  EXPECT_EQ(r.status, 0);
  // The missing part is said to end at T0+21d, the time of the oldest commits that can be counted,
  // and not at that of the boundary c3. The run still succeeds, and the command suggested reaches
  // back to the start of the window.
  EXPECT_EQ(r.err,
            "Warning: shallow clone: history before 2023-12-05T22:13:20Z is missing; the counts "
            "cover 2023-12-05T22:13:20Z to 2023-12-12T22:13:20Z. Fetch more history with git "
            "fetch --shallow-since=2023-11-12T22:13:20Z\n");
  // The period in the document remains the one asked for, 30 days back from the merge; that the
  // counts cover less is told by the warning alone.
  EXPECT_EQ(withoutGeneratedAt(r.out),
            "{\"generated_at\":\"X\",\"analysis_period\":{\"since\":\"2023-11-12T22:13:20Z\","
            "\"until\":\"2023-12-12T22:13:20Z\",\"commit_count\":2},\"file_frequencies\":{"
            "\"a.txt\":{\"change_count\":1,\"normalized_frequency\":1,"
            "\"last_modified\":\"2023-12-05T22:13:20Z\",\"lines_added\":1,\"lines_deleted\":1},"
            "\"c.txt\":{\"change_count\":1,\"normalized_frequency\":1,"
            "\"last_modified\":\"2023-12-05T22:13:20Z\",\"lines_added\":1},"
            "\"e.txt\":{\"change_count\":1,\"normalized_frequency\":1,"
            "\"last_modified\":\"2023-12-05T22:13:20Z\",\"lines_added\":1}}}\n");
}

TEST_F(GitFreqShallowTest, BoundaryBeforeTheWindowChangesNothing) {
  // Seven days back start at c4 and c5; the boundary c3 lies before them.
  const std::vector<std::string> flags = {"-days-back", "7", "-min-changes", "1"};
  // Both clones and the original go through the same flags, so the directory is the one thing that
  // differs between the runs.
  auto run = [&](const std::string& dir) {
    std::vector<std::string> args = {"-repo", dir};
    args.insert(args.end(), flags.begin(), flags.end());
    return gitfreq(args);
  };
  RunOutput full = run(clone(0));
  RunOutput shallow = run(clone(3));
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(shallow.status, 0);
  EXPECT_EQ(shallow.err, "");
  EXPECT_NE(full.out.find("\"commit_count\":2}"), std::string::npos) << full.out;
  // The stamps are masked because the runs happen at different moments; all else must be equal
  // byte for byte.
  EXPECT_EQ(withoutGeneratedAt(shallow.out), withoutGeneratedAt(full.out));
  // The full clone gives the original repository's document.
  EXPECT_EQ(withoutGeneratedAt(full.out), withoutGeneratedAt(run(repo_.path()).out));
}

// One failing command line. Placeholders are needed because the directories have new names in each
// run.
struct ErrorCase {
  std::string name;
  std::vector<std::string> args;  // "{repo}" and "{empty}" stand for the two directories
  std::string message;            // likewise
};

class GitFreqErrorTest : public ::testing::TestWithParam<ErrorCase> {};

std::string fill(std::string text, const std::string& repo, const std::string& empty) {
  // The first pair is spelled out so that the type of the list can be deduced from it; the second
  // then converts to that type.
  for (auto [key, value] : {std::pair{std::string("{repo}"), repo}, {"{empty}", empty}}) {
    // Each search starts again at the front of the text, so a value must not contain its own
    // placeholder, or the loop would not end.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key)) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

TEST_P(GitFreqErrorTest, FailsWithFatalLine) {
  TempDir repo;
  TempDir empty;
  // Only the cases that reach git need the history.
  for (const std::string& arg : GetParam().args) {
    // The argument has to be exactly {repo}. A row should hold it once, since each occurrence
    // builds the history again in the same directory.
    if (arg == "{repo}") buildHistory(repo);
  }
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().args)
    args.push_back(fill(arg, repo.path(), empty.path()));
  // All these failures share one form: status 1, nothing on the standard output and a single fatal
  // line. Mistakes in the command line itself end with status 2 and are tested at the end.
  RunOutput r = RunCorvane(args, gitfreqOptions());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(IsFatalLine(r.err, fill(GetParam().message, repo.path(), empty.path()))) << r.err;
}

// In EmptyWindow the last day holds the merge alone, which is not counted. UnwritableOutput names
// a directory that does not exist. NonPositiveDecay also shows that -0.5 after a flag is taken as
// its value and not as another flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, GitFreqErrorTest,
    ::testing::Values(
        ErrorCase{"NotARepository", {"-repo", "{empty}"}, "Error: not a git repository: {empty}"},
        ErrorCase{"MissingDirectory",
                  {"-repo", "{empty}/gone"},
                  "Error: repository directory does not exist: {empty}/gone"},
        ErrorCase{"EmptyWindow",
                  {"-repo", "{repo}", "-days-back", "1"},
                  "Error: no commits between 2023-12-11T22:13:20Z and 2023-12-12T22:13:20Z in "
                  "{repo} (merge commits are not counted)"},
        ErrorCase{"UnwritableOutput",
                  {"-repo", "{repo}", "-o", "{empty}/missing/freq.json"},
                  "Error writing output: open {empty}/missing/freq.json: no such file or "
                  "directory"},
        ErrorCase{"ZeroDaysBack",
                  {"-repo", "{repo}", "-days-back", "0"},
                  "Error: days back must be greater than 0, got 0"},
        ErrorCase{"NonPositiveDecay",
                  {"-repo", "{repo}", "-recency-decay", "-0.5"},
                  "Error: recency decay must be greater than 0, got -0.5"},
        ErrorCase{"MissingConfig",
                  {"-repo", "{repo}", "-config", "{empty}/none.yaml"},
                  "Error loading config file: config file does not exist: {empty}/none.yaml"}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return param.param.name; });

// After init alone there is no HEAD commit from which the window could be measured, so this case
// has a message of its own.
TEST(GitFreqRepositoryTest, RepositoryWithoutCommits) {
  TempDir dir;
  git(dir.path(), {"init", "-q"});
  RunOutput r = RunCorvane({"-repo", dir.path()}, gitfreqOptions());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(IsFatalLine(r.err, "Error: repository has no commits: " + dir.path())) << r.err;
}

TEST(GitFreqCommandLineTest, HelpAndSyntaxErrorsUseTheSharedParser) {
  // The third argument is the name the program is started under, which the usage text repeats.
  // Help goes to the error stream but counts as success.
  RunOutput help = RunCorvane({"--help"}, gitfreqOptions(), "gf");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, "");
  EXPECT_EQ(help.err, gitfreq::UsageText("gf"));
  EXPECT_NE(help.err.find("Usage: gf [options]\n"), std::string::npos);

  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // A flag given with two dashes is reported with one, as the third row shows. The vector type is
  // written out because the loop could not deduce it from nested braces.
  for (const Case& c : std::vector<Case>{
           {{"-nodes", "x"}, "flag provided but not defined: -nodes"},
           {{"-days-back", "ten"}, "invalid value \"ten\" for flag -days-back: parse error"},
           {{"--recency-decay"}, "flag needs an argument: -recency-decay"},
           {{"-o"}, "flag needs an argument: -o"},
       }) {
    RunOutput r = RunCorvane(c.args, gitfreqOptions(), "gf");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Compared in full, so a bad command line must print one message and then the usage text, with
    // nothing before or after.
    EXPECT_EQ(r.err, c.line + "\n" + gitfreq::UsageText("gf"));
  }
}

}  // namespace
}  // namespace corvane::testing
