// End-to-end cases of -version's siblings: -list, -info and -generate-config through the real
// binary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/cli_test_support.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(InfoCommandsTest, ListPrintsFiveBlocksWithDegreeBlockExactly) {
  RunOutput run = RunCorvane({"-list"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out.starts_with("Available algorithms:\n\n")) << run.out;
  EXPECT_EQ(countOf(run.out, "\n\xE2\x80\xA2 "), 5u) << run.out;
  EXPECT_TRUE(run.out.ends_with("\n\n")) << run.out;
  std::string degree = ReadCliFixture("list_degree_block.txt");
  EXPECT_NE(run.out.find("\n\n" + degree), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  Output range: [0.0, +Inf]\n"), std::string::npos) << run.out;
}

TEST(InfoCommandsTest, InfoDescribesDegreeByDefault) {
  RunOutput run = RunCorvane({"-info"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, ReadCliFixture("info_degree.txt"));
  // Any accepted spelling of the name.
  EXPECT_EQ(RunCorvane({"-info", "-algorithm", "DEGREE_Centrality"}).out, run.out);
}

TEST(InfoCommandsTest, InfoShowsPageRankToleranceAndIterationLimit) {
  RunOutput run = RunCorvane({"-info", "-algorithm", "page_rank"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("Algorithm: pagerank\n")) << run.out;
  EXPECT_NE(run.out.find("  -tolerance (float)\n    Default: 1e-06\n    Description: "
                         "Convergence threshold (smaller = more precise)\n    Range: [0.000, "
                         "0.001]\n\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  -max_iterations (integer)\n    Default: 100\n    Description: "
                         "Maximum number of iterations before stopping\n\n"),
            std::string::npos)
      << run.out;
}

TEST(InfoCommandsTest, InfoForCombinedDescribesComposite) {
  RunOutput run = RunCorvane({"-info", "-algorithm", "combined"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("Algorithm: composite\n")) << run.out;
}

TEST(InfoCommandsTest, InfoForUnknownNameIsFatal) {
  RunOutput run = RunCorvane({"-info", "-algorithm", "foo"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsFatalLine(run.err,
                          "Error: unknown algorithm: foo (available: degree, pagerank, "
                          "composite, betweenness, eigenvector)"))
      << run.err;
}

const std::string kGenerated =
    "Generated sample configuration file: corvane-config.yaml\n"
    "Edit this file to customize algorithm settings, then run with:\n"
    "  corvane -config corvane-config.yaml -nodes nodes.json -edges edges.json\n";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(InfoCommandsTest, GenerateConfigWritesDefaultsInWorkingDirectory) {
  TempDir dir;
  RunOptions inDir;
  inDir.cwd = dir.path();
  std::string other = dir.Write("other.yaml", "git:\n    weight: 0.9\n");
  RunOutput run = RunCorvane({"-generate-config", "-list", "-config", "other.yaml"}, inDir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kGenerated);
  std::string written = readFile(dir.path() + "/corvane-config.yaml");
  EXPECT_NE(written.find("damping_factor: 0.85"), std::string::npos) << written;
  EXPECT_EQ(readFile(other), "git:\n    weight: 0.9\n");

  // Twice: the file is replaced and the same lines are printed; the result loads back.
  run = RunCorvane({"-generate-config"}, inDir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kGenerated);
  EXPECT_EQ(readFile(dir.path() + "/corvane-config.yaml"), written);
  run = RunCorvane({"-config", "corvane-config.yaml", "-nodes", CliFixture("nodes.json"), "-edges",
                    CliFixture("edges.json"), "-top", "1"},
                   inDir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ZeroComputationTime(run.out), ReadCliFixture("worked_example.json"));
}

TEST(InfoCommandsTest, GenerateConfigFailsWhenFileCannotBeWritten) {
  const std::string prefix = "Error generating config file: ";
  {
    // A directory in the file's place cannot be replaced, whoever runs the test.
    TempDir dir;
    std::filesystem::create_directory(dir.path() + "/corvane-config.yaml");
    RunOptions inDir;
    inDir.cwd = dir.path();
    RunOutput run = RunCorvane({"-generate-config"}, inDir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.size() > 20 && run.err.substr(20).starts_with(prefix)) << run.err;
    EXPECT_TRUE(IsFatalLine(run.err, run.err.substr(20, run.err.size() - 21))) << run.err;
  }
  if (geteuid() == 0) GTEST_SKIP() << "permissions are not enforced for root";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  RunOptions inDir;
  inDir.cwd = dir.path();
  RunOutput run = RunCorvane({"-generate-config"}, inDir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.size() > 20 && run.err.substr(20).starts_with(prefix)) << run.err;
  EXPECT_NE(run.err.find("permission denied"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace corvane::testing
