// End-to-end cases of the configuration file laid over the flags: which value reaches the run
// is read from the options the PageRank and degree scorers echo in the result document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

// Only builds the argument list; the caller hands it to RunCorvane. The extra flags go last, after
// the two graph fixtures and the configuration path.
std::vector<std::string> run(const std::string& config, std::vector<std::string> more) {
  std::vector<std::string> args = {
      "-nodes", CliFixture("nodes.json"), "-edges", CliFixture("edges.json"), "-config", config};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The "options" object of a result document.
std::string optionsOf(const std::string& document) {
  // Takes everything from the key to the end of the document, so expected texts end with the brace
  // of the options, the brace of the document and a newline. Without the key the result is empty,
  // which fails the comparisons below.
  std::size_t start = document.find("\"options\":");
  return start == std::string::npos ? std::string() : document.substr(start);
}

TEST(ConfigOverlayTest, FlagWinsOnlyWhenItDiffersFromItsDefault) {
  TempDir dir;
  std::string config = dir.Write("c.yaml",
                                 "algorithms:\n"
                                 "    pagerank:\n"
                                 "        damping_factor: 0.5\n"
                                 "        max_iterations: 50\n");
  struct Case {
    std::vector<std::string> flags;
    std::string options;
  };
  // The file sets 0.5 and 50. With no flags those values reach the run; 0.7 and 99 differ from the
  // defaults and win; 0.85 and 100 equal the defaults, so although typed they count as not given
  // and the file's values return. The file has no tolerance, so that stays 0.000001 throughout.
  for (const Case& c : std::vector<Case>{
           {{},
            R"({"damping_factor":0.5,"edge_types":["CALLS"],"git_weight":0.3,)"
            R"("max_iterations":50,"tolerance":0.000001,"use_git_frequency":false}})"},
           {{"-damping", "0.7", "-max-iter", "99"},
            R"({"damping_factor":0.7,"edge_types":["CALLS"],"git_weight":0.3,)"
            R"("max_iterations":99,"tolerance":0.000001,"use_git_frequency":false}})"},
           {{"-damping", "0.85", "-max-iter", "100", "-tolerance", "0.000001"},
            R"({"damping_factor":0.5,"edge_types":["CALLS"],"git_weight":0.3,)"
            R"("max_iterations":50,"tolerance":0.000001,"use_git_frequency":false}})"},
       }) {
    std::vector<std::string> flags = c.flags;
    // PageRank has to be chosen because the default degree scorer does not echo the damping factor
    // or the iteration limit.
    flags.insert(flags.end(), {"-algorithm", "pagerank"});
    RunOutput result = RunCorvane(run(config, flags));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(optionsOf(result.out), "\"options\":" + c.options + "\n");
  }
}

TEST(ConfigOverlayTest, EigenvectorAlsoTakesIterationLimit) {
  TempDir dir;
  std::string config =
      dir.Write("c.yaml", "algorithms:\n    pagerank:\n        max_iterations: 50\n");
  RunOutput result = RunCorvane(run(config, {"-algorithm", "eigenvector"}));
  EXPECT_EQ(result.status, 0) << result.err;
  // The limit is written under pagerank but governs this scorer as well. The comma in the pattern
  // keeps 50 from matching a longer number such as 500.
  EXPECT_NE(optionsOf(result.out).find("\"max_iterations\":50,"), std::string::npos) << result.out;
}

TEST(ConfigOverlayTest, GitWeightFromFileOverDefaultFlag) {
  TempDir dir;
  std::string config = dir.Write("c.yaml", "git:\n    weight: 0.8\n");
  // 0.3 is the flag's default, so typing it does not override the file's 0.8. The weight is echoed
  // even while git frequency is off.
  RunOutput result = RunCorvane(run(config, {"-git-weight", "0.3"}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(optionsOf(result.out),
            R"("options":{"edge_types":["CALLS"],"git_weight":0.8,"use_git_frequency":false}})"
            "\n");
}

TEST(ConfigOverlayTest, GitEnabledNeedsChangeFrequencyData) {
  TempDir dir;
  std::string config = dir.Write("c.yaml", "git:\n    enabled: true\n");
  // With -top 1 the output keeps the first-ranked node, so this also checks that B leads with 0.85
  // once the git data counts.
  RunOutput with = RunCorvane(run(config, {"-git", CliFixture("git.json"), "-top", "1"}));
  EXPECT_EQ(with.status, 0) << with.err;
  EXPECT_NE(with.out.find("\"node_id\":\"B\",\"score\":0.85,"), std::string::npos) << with.out;
  EXPECT_NE(with.out.find("\"use_git_frequency\":true"), std::string::npos) << with.out;

  // The same file without -git leaves the option false: enabling it in the configuration is not
  // enough without data. -verbose makes the run write its progress, so the search for "git" below
  // has text to look through.
  RunOutput without = RunCorvane(run(config, {"-verbose"}));
  EXPECT_EQ(without.status, 0) << without.err;
  EXPECT_NE(without.out.find("\"use_git_frequency\":false"), std::string::npos) << without.out;
  EXPECT_EQ(without.err.find("git"), std::string::npos) << without.err;
}

TEST(ConfigOverlayTest, OtherSectionsDoNotReachTheRun) {
  TempDir dir;
  std::string config =
      dir.Write("c.yaml", "algorithms:\n    default: pagerank\noutput:\n    top_k: 1\n");
  RunOutput result = RunCorvane(run(config, {}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("{\"algorithm\":\"degree_centrality\"")) << result.out;
  EXPECT_NE(result.out.find("\"rank\":3"), std::string::npos) << result.out;
}

TEST(ConfigOverlayTest, EmptyFileComputesAsWithoutConfigAndSaysSoFirst) {
  TempDir dir;
  std::string config = dir.Write("empty.yaml", "");
  RunOutput result = RunCorvane(run(config, {"-top", "1", "-verbose"}));
  EXPECT_EQ(result.status, 0) << result.err;
  // The measured time differs from run to run, so it is zeroed before the comparison with the
  // stored document.
  EXPECT_EQ(ZeroComputationTime(result.out), ReadCliFixture("worked_example.json"));
  // Progress goes to the error stream, which leaves the result document unchanged under -verbose;
  // the configuration line must come before the one about the graph.
  EXPECT_TRUE(
      result.err.starts_with("Loaded configuration from " + config + "\nLoading graph from "))
      << result.err;
}

TEST(ConfigOverlayTest, InvalidFileFailsBeforeInputIsRead) {
  TempDir dir;
  std::string config = dir.Write("bad.yaml", "git:\n    weight: 2\n");
  // The nodes file does not exist and -edges is left out, so either could stop the run. The error
  // about the weight of 2 shows that values are checked while the configuration loads, ahead of
  // both.
  RunOutput result = RunCorvane({"-config", config, "-nodes", "/nonexistent/n.json"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(IsFatalLine(result.err,
                          "Error loading config file: invalid configuration: git.weight must be "
                          "between 0 and 1"))
      << result.err;
}

}  // namespace
}  // namespace corvane::testing
