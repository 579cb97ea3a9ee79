// End-to-end cases of the command line through the real binary: usage and syntax errors, the
// missing-input check, the stop rules, dispatch precedence, and checks that happen before any
// input file is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

// The second newline is the blank line between the message and the usage text, which follows it on
// the same stream.
const std::string kMissingInput = "Error: Both -nodes and -edges are required\n\n";

// The name holds a directory and a space, so a usage text that cut it down to corvane-x or split
// it at the space would not match.
TEST(CommandLineTest, MissingInputShowsUsageWithInvocationNameAsTyped) {
  const std::string argv0 = "./odd name/corvane-x";
  // "-nodes=" does give the flag, but with an empty path, and that must count the same as leaving
  // it out.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {},
           {"-nodes", "nodes.json"},
           {"-nodes=", "-edges", "edges.json"},
           // Flags end at "false", so both paths stay empty.
           {"-verbose", "false", "-nodes", "nodes.json", "-edges", "edges.json"},
       }) {
    RunOutput run = RunCorvane(args, {}, argv0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, kMissingInput + ExpectedUsage(argv0));
  }
}

TEST(CommandLineTest, HelpPrintsUsageAndSucceeds) {
  // One dash and two are equal here. Usage that was asked for ends with status 0, while the same
  // text after missing input ends with 1 and after a syntax error with 2.
  for (const char* arg : {"-h", "-help", "--h", "--help"}) {
    RunOutput run = RunCorvane({arg}, {}, "corvane");
    EXPECT_EQ(run.status, 0) << arg;
    EXPECT_EQ(run.out, "") << arg;
    EXPECT_EQ(run.err, ExpectedUsage("corvane")) << arg;
  }
}

TEST(CommandLineTest, SyntaxErrorsPrintLineAndUsageWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // Each case fails in parsing for its own reason: an unknown name, text for a number, a third
  // dash, a value missing at the end of the line, a non-boolean after "=", and 1e3, which is a
  // number but not in the form an integer flag takes.
  for (const Case& c : std::vector<Case>{
           {{"-x"}, "flag provided but not defined: -x"},
           {{"-top", "abc"}, "invalid value \"abc\" for flag -top: parse error"},
           {{"---x"}, "bad flag syntax: ---x"},
           {{"-nodes", "n.json", "-edges"}, "flag needs an argument: -edges"},
           {{"-verbose=maybe"}, "invalid boolean value \"maybe\" for -verbose: parse error"},
           // A syntax error wins over -version: parsing happens first.
           {{"-version", "-max-iter", "1e3"},
            "invalid value \"1e3\" for flag -max-iter: parse error"},
       }) {
    RunOutput run = RunCorvane(c.args, {}, "corvane");
    EXPECT_EQ(run.status, 2) << c.line;
    EXPECT_EQ(run.out, "") << c.line;
    // A single newline joins the message to the usage, unlike kMissingInput, which leaves a blank
    // line.
    EXPECT_EQ(run.err, c.line + "\n" + ExpectedUsage("corvane"));
  }
}

TEST(CommandLineTest, VersionTakesPrecedenceAndReadsNothing) {
  // The whole output is compared, so a binary that reports a real build or commit value does not
  // match this text.
  const std::string version = "corvane v2.0.0\nBuild: unknown\nCommit: unknown\n";
  // The second case puts -version last, so precedence does not come from the order of the
  // arguments. The third names files that do not exist: reading the configuration would end the
  // run with status 1.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-version"},
           {"-list", "-info", "-generate-config", "-version"},
           {"-version", "-config", "/nonexistent/corvane.yaml", "-nodes", "/nonexistent/n.json"},
       }) {
    RunOutput run = RunCorvane(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, version);
    EXPECT_EQ(run.err, "");
  }
}

TEST(CommandLineTest, ListComesBeforeInfo) {
  // -info is typed first and still loses to -list. The name foo, which stops a scoring run, must
  // not matter here either.
  RunOutput run = RunCorvane({"-info", "-list", "-algorithm", "foo"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("Available algorithms:\n\n")) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(CommandLineTest, InformationCommandsIgnoreConfigFile) {
  for (const char* command : {"-list", "-info"}) {
    // The same kind of missing path makes an ordinary run fail, so status 0 shows that these
    // commands finish before the configuration is loaded.
    RunOutput run = RunCorvane({command, "-config", "/nonexistent/corvane.yaml"});
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_EQ(run.err, "") << command;
  }
}

TEST(CommandLineTest, UnknownAlgorithmFailsBeforeFilesAreRead) {
  // The name with a leading space shows that names are matched as given, without trimming; the
  // message repeats them unchanged.
  for (const std::string& name : {std::string("foo"), std::string(" degree"), std::string("")}) {
    RunOutput run = RunCorvane(
        {"-nodes", "/nonexistent/n.json", "-edges", "/nonexistent/e.json", "-algorithm", name});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.out, "") << name;
    // Neither input exists, so an error about the algorithm rather than a path proves which check
    // runs first.
    EXPECT_TRUE(IsFatalLine(run.err, "Error: unknown algorithm: " + name +
                                         " (available: degree, pagerank, composite, "
                                         "betweenness, eigenvector)"))
        << run.err;
  }
}

TEST(CommandLineTest, NegativeTopFailsBeforeAnythingIsRead) {
  // "-5" is taken as the value of -top although it starts with a dash. The configuration file is
  // missing too, so this message shows that the range check comes before loading it.
  RunOutput run = RunCorvane({"-config", "/nonexistent/c.yaml", "-top", "-5"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsFatalLine(run.err, "Error: -top must not be negative: -5")) << run.err;
}

TEST(CommandLineTest, MissingConfigFileFailsBeforeInputCheck) {
  // No -nodes or -edges is given, yet the usage text must not appear: the configuration is loaded
  // first, and only then are the required inputs checked.
  RunOutput run = RunCorvane({"-config", "/nonexistent/corvane-config.yaml"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsFatalLine(run.err,
                          "Error loading config file: config file does not exist: "
                          "/nonexistent/corvane-config.yaml"))
      << run.err;
}

TEST(CommandLineTest, MissingNodesFileIsReportedByLoader) {
  // The edges file is a real fixture, so only the nodes path can fail. The path appears twice
  // because the outer message and the loader's own both name it.
  RunOutput run = RunCorvane({"-nodes", "/nonexistent/n.json", "-edges", CliFixture("edges.json")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsFatalLine(run.err,
                          "Error loading graph: failed to load nodes from /nonexistent/n.json: "
                          "nodes file does not exist: /nonexistent/n.json"))
      << run.err;
  // With -git the same failure carries a different prefix, while the rest of the message stays the
  // same.
  run = RunCorvane({"-nodes", "/nonexistent/n.json", "-edges", CliFixture("edges.json"), "-git",
                    CliFixture("git.json")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(IsFatalLine(run.err,
                          "Error loading graph with git data: failed to load nodes from "
                          "/nonexistent/n.json: nodes file does not exist: /nonexistent/n.json"))
      << run.err;
}

}  // namespace
}  // namespace corvane::testing
