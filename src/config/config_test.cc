/*
 * Tests the configuration from memory to disk and back. The first tests change a default record
 * and call Validate directly, checking each message, the order of the rules and the worker repair.
 * The ConfigFileTest cases then go through LoadConfig and SaveConfig with files in a temporary
 * directory, so reading, decoding and validation are seen together with the prefix each step adds
 * to its error. An Error tests true when something failed, so EXPECT_FALSE on one means success.
 */
#include "config/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "testing/run_binary.h"

namespace corvane::config {
namespace {

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

TEST(ConfigTest, DefaultsAreFreshAndValid) {
  Config a = DefaultConfig();
  Config b = DefaultConfig();
  EXPECT_EQ(a, b);
  // Growing one record's list must show neither in a record made earlier nor in one made later,
  // which would happen if the defaults shared a list.
  a.Algorithms.PageRank.EdgeTypes.push_back("IMPORTS");
  EXPECT_EQ(b.Algorithms.PageRank.EdgeTypes, std::vector<std::string>{"CALLS"});
  EXPECT_EQ(DefaultConfig().Algorithms.PageRank.EdgeTypes, std::vector<std::string>{"CALLS"});

  const auto& components = b.Algorithms.Composite.Components;
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(components[0], (ComponentWeight{"degree", 0.6}));
  EXPECT_EQ(components[1], (ComponentWeight{"pagerank", 0.4}));
  EXPECT_FALSE(b.Git.Enabled);
  EXPECT_TRUE(b.Git.AutoGenerate);
  EXPECT_FALSE(b.Algorithms.Betweenness.Enabled);
  EXPECT_FALSE(b.Algorithms.Eigenvector.Enabled);

  // Validate may modify the record, so the comparison after it proves that the defaults pass
  // without any repair.
  EXPECT_FALSE(b.Validate());
  EXPECT_EQ(b, DefaultConfig());
}

// Each case breaks the defaults in one place, or sits exactly on a limit to show that the limit is
// included. NaN fails because both comparisons in the range test are false. Precision -1 becomes a
// huge number when cast to unsigned, so the single test against 10 catches it too.
TEST(ConfigTest, ValidateRulesAndMessages) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(Config&)> change;
    std::string error;  // empty: valid
  };
  const Case cases[] = {
      {"max_nodes 0", [](Config& c) { c.Global.MaxNodes = 0; },
       "global.max_nodes must be positive"},
      {"max_edges -1", [](Config& c) { c.Global.MaxEdges = -1; },
       "global.max_edges must be positive"},
      {"damping 0.1", [](Config& c) { c.Algorithms.PageRank.DampingFactor = 0.1; }, ""},
      {"damping 0.99", [](Config& c) { c.Algorithms.PageRank.DampingFactor = 0.99; }, ""},
      {"damping 0.09", [](Config& c) { c.Algorithms.PageRank.DampingFactor = 0.09; },
       "pagerank.damping_factor must be between 0.1 and 0.99"},
      {"damping 1.0", [](Config& c) { c.Algorithms.PageRank.DampingFactor = 1.0; },
       "pagerank.damping_factor must be between 0.1 and 0.99"},
      {"damping NaN", [=](Config& c) { c.Algorithms.PageRank.DampingFactor = kNaN; },
       "pagerank.damping_factor must be between 0.1 and 0.99"},
      {"max_iterations 0", [](Config& c) { c.Algorithms.PageRank.MaxIterations = 0; },
       "pagerank.max_iterations must be positive"},
      {"weight_incoming 1.01", [](Config& c) { c.Algorithms.Degree.WeightIncoming = 1.01; },
       "degree.weight_incoming must be between 0 and 1"},
      {"weight_outgoing -0.01", [](Config& c) { c.Algorithms.Degree.WeightOutgoing = -0.01; },
       "degree.weight_outgoing must be between 0 and 1"},
      {"weights -0.5, 2.0",
       [](Config& c) {
         // The sum would be 1.5 and pass, so only the check on each single weight can reject this
         // list.
         c.Algorithms.Composite.Components = {{"a", -0.5}, {"b", 2.0}};
       },
       "composite component weight cannot be negative"},
      {"no components", [](Config& c) { c.Algorithms.Composite.Components.clear(); },
       "composite total weight must be positive"},
      {"zero weights",
       [](Config& c) {
         // A weight of 0 is allowed by itself; it is the total, 0, that fails. An empty list ends
         // at the same rule because its total never leaves 0.
         c.Algorithms.Composite.Components = {{"a", 0.0}};
       },
       "composite total weight must be positive"},
      {"git.weight 1.5", [](Config& c) { c.Git.Weight = 1.5; },
       "git.weight must be between 0 and 1"},
      {"days_back 0", [](Config& c) { c.Git.DaysBack = 0; }, "git.days_back must be positive"},
      {"top_k 0", [](Config& c) { c.Output.TopK = 0; }, "output.top_k must be positive"},
      {"precision 0", [](Config& c) { c.Output.Precision = 0; }, ""},
      {"precision 10", [](Config& c) { c.Output.Precision = 10; }, ""},
      {"precision 11", [](Config& c) { c.Output.Precision = 11; },
       "output.precision must be between 0 and 10"},
      {"precision -1", [](Config& c) { c.Output.Precision = -1; },
       "output.precision must be between 0 and 10"},
      {"first failure wins",
       [](Config& c) {
         // Both fields are bad. The rule order decides, not the order of these assignments:
         // max_edges is checked long before top_k.
         c.Output.TopK = 0;
         c.Global.MaxEdges = 0;
       },
       "global.max_edges must be positive"},
  };
  for (const Case& c : cases) {
    Config config = DefaultConfig();
    c.change(config);
    // A valid record yields an Error with empty text, which matches the empty string in the table.
    EXPECT_EQ(config.Validate().Text(), c.error) << c.name;
  }
}

// The repair sits in the middle of the rules. The top_k rule comes after it, so the call fails and
// the worker count has still become 4.
TEST(ConfigTest, ValidateRepairsWorkersEvenWhenALaterRuleFails) {
  for (std::int64_t workers : {0, -3}) {
    Config config = DefaultConfig();
    config.Algorithms.PageRank.Workers = workers;
    config.Output.TopK = -1;
    EXPECT_EQ(config.Validate().Text(), "output.top_k must be positive");
    EXPECT_EQ(config.Algorithms.PageRank.Workers, 4);
  }
  // A positive count is kept, even one below the default.
  Config config = DefaultConfig();
  config.Algorithms.PageRank.Workers = 1;
  EXPECT_FALSE(config.Validate());
  EXPECT_EQ(config.Algorithms.PageRank.Workers, 1);
  // A rule before the repair stops validation before it.
  config.Algorithms.PageRank.Workers = 0;
  config.Global.MaxNodes = 0;
  EXPECT_TRUE(config.Validate());
  EXPECT_EQ(config.Algorithms.PageRank.Workers, 0);
}

// The test framework builds a new fixture object for every test, so each one has its own dir_.
class ConfigFileTest : public ::testing::Test {
 protected:
  // Loads `text` from a file; returns the error text, or "" with the record in `out`.
  std::string load(const std::string& text, Config* out = nullptr) {
    // On failure `out` is left as it was; a caller should look at the returned text first.
    base::Result<Config> result = LoadConfig(dir_.Write("c.yaml", text));
    if (!result.ok()) return result.error().Text();
    if (out != nullptr) *out = *result;
    return "";
  }
  testing::TempDir dir_;
};

// Expected records are the defaults plus one change, so every case also proves that keys missing
// from the file keep their defaults. Worker counts of 0 and -3 need no change, since the repair
// gives 4, which is the default. An empty components list replaces the default one and so fails on
// its total. Unknown keys are ignored, but a repeated key is an error instead of the last one
// winning.
TEST_F(ConfigFileTest, LoadCases) {
  const std::string invalid = "invalid configuration: ";
  struct Case {
    std::string text;
    std::string error;
    std::function<void(Config&)> change;  // applied to the defaults to give the expected record
  };
  const Case cases[] = {
      {"", "", nullptr},
      {"# nothing here\n", "", nullptr},
      {"algorithms:\n  pagerank:\n    damping_factor: 0.5\n", "",
       [](Config& c) { c.Algorithms.PageRank.DampingFactor = 0.5; }},
      {"algorithms: {pagerank: {damping_factor: 0.1}}", "",
       [](Config& c) { c.Algorithms.PageRank.DampingFactor = 0.1; }},
      {"algorithms: {pagerank: {damping_factor: 0.99}}", "",
       [](Config& c) { c.Algorithms.PageRank.DampingFactor = 0.99; }},
      {"algorithms: {pagerank: {damping_factor: 0.09}}",
       invalid + "pagerank.damping_factor must be between 0.1 and 0.99", nullptr},
      {"algorithms: {pagerank: {damping_factor: 1.0}}",
       invalid + "pagerank.damping_factor must be between 0.1 and 0.99", nullptr},
      {"algorithms: {pagerank: {workers: 0}}", "", nullptr},
      {"algorithms: {pagerank: {workers: -3}}", "", nullptr},
      {"algorithms: {composite: {components: []}}",
       invalid + "composite total weight must be positive", nullptr},
      {"algorithms:\n  composite:\n    components:\n      - {algorithm: a, weight: -0.5}\n"
       "      - {algorithm: b, weight: 2.0}\n",
       invalid + "composite component weight cannot be negative", nullptr},
      {"output: {precision: 10}", "", [](Config& c) { c.Output.Precision = 10; }},
      {"output: {precision: 11}", invalid + "output.precision must be between 0 and 10", nullptr},
      {"output: {precision: -1}", invalid + "output.precision must be between 0 and 10", nullptr},
      {"unknown: 1\noutput: {colour: red}\n", "", nullptr},
      {"output: {top_k: 5}\noutput: {top_k: 6}\n",
       "failed to parse config YAML: yaml: line 2: mapping key \"output\" already defined at "
       "line 1",
       nullptr},
      {"output: {top_k: ten}\n",
       "failed to parse config YAML: yaml: unmarshal errors: line 1: cannot unmarshal !!str "
       "`ten` into int64",
       nullptr},
  };
  for (const Case& c : cases) {
    Config loaded;
    EXPECT_EQ(load(c.text, &loaded), c.error) << c.text;
    if (!c.error.empty()) continue;
    Config expected = DefaultConfig();
    // Cases without a change hold an empty std::function, and calling that would throw.
    if (c.change) c.change(expected);
    EXPECT_EQ(loaded, expected) << c.text;
  }
}

TEST_F(ConfigFileTest, LoadPathCases) {
  base::Result<Config> empty = LoadConfig("");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, DefaultConfig());

  std::string missing = dir_.path() + "/none/c.yaml";
  // Absence is tested before reading and has its own message. A directory does exist, so it passes
  // that test and fails in the read step, with the other prefix.
  EXPECT_EQ(LoadConfig(missing).error().Text(), "config file does not exist: " + missing);
  EXPECT_EQ(LoadConfig(dir_.path()).error().Text(),
            "failed to read config file: read " + dir_.path() + ": is a directory");
}

TEST_F(ConfigFileTest, SaveWritesTheSampleFileAndLoadsBack) {
  // None of a, b and c exists yet, so saving has to create three levels.
  std::string path = dir_.path() + "/a/b/c/corvane-config.yaml";
  ASSERT_FALSE(DefaultConfig().SaveConfig(path));
  // The saved defaults must equal the stored sample exactly. Changing a default, a key or the
  // field order means updating that sample as well.
  EXPECT_EQ(readFile(path), readFile(testing::SourcePath("tests/testdata/config/default.yaml")));
  struct stat st {};
  ASSERT_EQ(::stat((dir_.path() + "/a/b").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  base::Result<Config> back = LoadConfig(path);
  ASSERT_TRUE(back.ok()) << back.error().Text();
  EXPECT_EQ(*back, DefaultConfig());
}

TEST_F(ConfigFileTest, SaveReplacesAnExistingFileWhole) {
  // The old content is long and made of one character the new text does not contain, so any
  // remainder of it would be found below.
  std::string path = dir_.Write("c.yaml", std::string(10000, '#') + "\n");
  Config config = DefaultConfig();
  // These strings are easily lost in YAML unless quoted or escaped: "yes" can be read as a
  // boolean, "~" as null, the leading space of " a" can be dropped, and a line break can end the
  // value. The weights 1.5 and 0.25 still load, because single weights have no upper limit.
  config.Global.Environment = "yes";
  config.Output.Format = "line1\nline2";
  config.Algorithms.Composite.Components = {{"~", 1.5}, {" a", 0.25}};
  ASSERT_FALSE(config.SaveConfig(path));
  std::string text = readFile(path);
  EXPECT_EQ(text.find('#'), std::string::npos);
  base::Result<Config> back = LoadConfig(path);
  ASSERT_TRUE(back.ok()) << back.error().Text();
  EXPECT_EQ(*back, config);
}

// One failure for each step of SaveConfig, told apart by prefix. The first path runs through a
// plain file, so its directory cannot be made.
TEST_F(ConfigFileTest, SaveFailures) {
  std::string file = dir_.Write("plain", "x");
  EXPECT_EQ(DefaultConfig().SaveConfig(file + "/sub/c.yaml").Text(),
            "failed to create config directory: mkdir " + file + "/sub: not a directory");
  // The parent directory exists and the text encodes, so this save gets as far as the final
  // rename, which cannot put a file over a directory.
  std::string target = dir_.path() + "/taken";
  ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
  EXPECT_EQ(DefaultConfig().SaveConfig(target).Text(),
            "failed to write config file: rename " + target + ": is a directory");
  Config bad = DefaultConfig();
  // The byte 0xFF never occurs in UTF-8. Encoding comes before the file is replaced, so this
  // failure returns without writing bad.yaml.
  bad.Global.Version = "\xff";
  EXPECT_EQ(bad.SaveConfig(dir_.path() + "/bad.yaml").Text(),
            "failed to marshal config to YAML: yaml: string value is not valid UTF-8");
}

}  // namespace
}  // namespace corvane::config
