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

// Each case starts a fresh process through RunCorvane and judges it by exit status, stdout and
// stderr, which should be empty or hold one fatal line. Long output is held against fixture files,
// while shorter pieces are searched for in place. The config cases pass a TempDir as the working
// directory, so the relative file name they generate lands there, and both failure cases share
// expectSaveFailure. countOf steps one character past each hit, so overlapping matches count too,
// and `part` must not be empty.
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
  // The leading newline ties the match to line starts, so a bullet inside a description is not
  // counted. The first block still matches because the header ends in a blank line.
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
  // The blank line straight after the description proves that no Range line is printed here,
  // unlike for -tolerance above.
  EXPECT_NE(run.out.find("  -max_iterations (integer)\n    Default: 100\n    Description: "
                         "Maximum number of iterations before stopping\n\n"),
            std::string::npos)
      << run.out;
}

TEST(InfoCommandsTest, InfoForCombinedDescribesComposite) {
  // "combined" is accepted as input, but the output must carry the name "composite".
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

// Names the file without its directory, so the text is the same whichever temporary directory a
// run uses.
const std::string kGenerated =
    "Generated sample configuration file: corvane-config.yaml\n"
    "Edit this file to customize algorithm settings, then run with:\n"
    "  corvane -config corvane-config.yaml -nodes nodes.json -edges edges.json\n";

TEST(InfoCommandsTest, GenerateConfigWritesDefaultsInWorkingDirectory) {
  TempDir dir;
  RunOptions inDir;
  inDir.cwd = dir.path();
  std::string other = dir.Write("other.yaml", "git:\n    weight: 0.9\n");
  // The extra flags must have no effect: stdout equal to kGenerated shows that -list printed
  // nothing, and other.yaml must keep its 0.9 weight.
  RunOutput run = RunCorvane({"-generate-config", "-list", "-config", "other.yaml"}, inDir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kGenerated);
  std::string written = ReadFileText(dir.path() + "/corvane-config.yaml");
  EXPECT_NE(written.find("damping_factor: 0.85"), std::string::npos) << written;
  EXPECT_EQ(ReadFileText(other), "git:\n    weight: 0.9\n");

  // Twice: the file is replaced and the same lines are printed; the result loads back.
  run = RunCorvane({"-generate-config"}, inDir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kGenerated);
  // Compares with the text saved from the first run, so a second run that appended or changed
  // anything would fail.
  EXPECT_EQ(ReadFileText(dir.path() + "/corvane-config.yaml"), written);
  run = RunCorvane({"-config", "corvane-config.yaml", "-nodes", CliFixture("nodes.json"), "-edges",
                    CliFixture("edges.json"), "-top", "1"},
                   inDir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ZeroComputationTime(run.out), ReadCliFixture("worked_example.json"));
}

// The fatal line of a failed save: date prefix, then the message, which carries the save
// error after its fixed beginning.
void expectSaveFailure(const RunOutput& run, const std::string& reasonPart) {
  const std::string prefix = "Error generating config file: failed to write config file: ";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // Guards the next line: substr(20, ...) throws on text shorter than 20, and size() - 21 would
  // wrap around. ASSERT_GT returns only from this helper, not from the calling test.
  ASSERT_GT(run.err.size(), 21u) << run.err;
  // Drops the 20-character date prefix and the final newline; a 100-character line leaves the 79
  // characters at positions 20 to 98.
  std::string message = run.err.substr(20, run.err.size() - 21);
  // The message was cut from this same line, so this checks only what surrounds it; the two checks
  // below cover its wording.
  EXPECT_TRUE(IsFatalLine(run.err, message)) << run.err;
  EXPECT_TRUE(message.starts_with(prefix)) << run.err;
  EXPECT_NE(message.find(reasonPart), std::string::npos) << run.err;
}

TEST(InfoCommandsTest, GenerateConfigFailsWhenDirectoryTakesFileName) {
  TempDir dir;
  // A directory cannot be opened for writing as a file, even by root, so this case needs no skip.
  std::filesystem::create_directory(dir.path() + "/corvane-config.yaml");
  RunOptions inDir;
  inDir.cwd = dir.path();
  expectSaveFailure(RunCorvane({"-generate-config"}, inDir), "is a directory");
}

TEST(InfoCommandsTest, GenerateConfigFailsInReadOnlyDirectory) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions are not enforced for root";
  TempDir dir;
  // Mode 0555 removes write permission, so no new file can be created inside.
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  RunOptions inDir;
  inDir.cwd = dir.path();
  expectSaveFailure(RunCorvane({"-generate-config"}, inDir), "permission denied");
}

}  // namespace
}  // namespace corvane::testing
