// Bad input through the real binary: every input file of a scoring run (nodes, edges, change
// frequency, configuration) is replaced in turn by something broken, and the run must end the
// stated way. A broken nodes, edges or configuration file is a fatal line with the loader's or
// the configuration's wording and exit status 1, with nothing on standard output; a broken
// change-frequency file is a warning on standard output followed by the normal result, exit
// status 0. Never a signal, and never part of a result document. Files are written at test
// time (the large ones are generated, not stored).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

// The value picks the case list, the message prefix and the argument to replace. PrintTo uses it
// as an array index, so the order here must match the names there.
enum class Input { kNodes, kEdges, kGit, kConfig };

// GoogleTest finds this function through the enum's namespace and uses it to print the parameter
// as a word in its messages.
void PrintTo(Input input, std::ostream* os) {
  static const char* const kNames[] = {"nodes", "edges", "change frequency", "configuration"};
  *os << kNames[static_cast<int>(input)];
}

// How a case's file is made.
enum class Make { kMissing, kDirectory, kUnreadable, kContent };

// One broken file and how the run must end. By default the run must fail with exactly `detail`
// after the input's prefix; for the change-frequency input the same text is expected as a warning
// instead. A case with `succeeds` set leaves `detail` empty.
struct Case {
  std::string name;
  Make make;
  // Written only for kContent; the other ways of making the file ignore it.
  std::string content;
  // The error detail after the input's own prefix; "P" stands for the file's path. When
  // `prefixOnly`, the message must start with it (the rest names line and column).
  std::string detail;
  // Set where the case pins down only the start of the message, as for the generated garbage in
  // the JSON inputs.
  bool prefixOnly = false;
  // The run succeeds with the normal document (a configuration file that means the defaults,
  // input that is valid as written).
  bool succeeds = false;
};

// Puts the real path where a message has its placeholder: "open P: permission denied" becomes
// "open /tmp/x/input: permission denied" for that path. A capital P inside a longer word is left
// alone.
std::string replacePath(std::string text, const std::string& path) {
  for (std::size_t at = text.find('P'); at != std::string::npos; at = text.find('P', at)) {
    // Only a lone P (a word of its own) is the placeholder.
    bool startOk = at == 0 || text[at - 1] == ' ';
    // The end of the text, a colon or a space may follow, which covers the places where the
    // messages put a path.
    bool endOk = at + 1 == text.size() || text[at + 1] == ':' || text[at + 1] == ' ';
    if (startOk && endOk) {
      text.replace(at, 1, path);
      // The search resumes after the inserted path, so a P within the path itself is not replaced
      // in turn.
      at += path.size();
    } else {
      ++at;
    }
  }
  return text;
}

// The brackets balance, so depth is the only thing wrong with this input. The JSON readers must
// stop at the 10001st bracket and the configuration reader at its own limit of 1000, long before
// the end.
std::string deepJson() { return std::string(100000, '[') + std::string(100000, ']'); }

// The bytes come from a formula, so each run gets the same garbage. The first is 13, a carriage
// return, which JSON skips as white space. The second is (7919 + 13) % 256 = 252, or 0xFC, which
// cannot start a character. That is why the JSON cases expect an error at column 2 and the
// configuration case names octet #FC at byte 1, counted from zero.
std::string garbage() {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 7919 + 13) % 256));
  return bytes;
}

// 20 << 20 is 20971520 characters between quotes. It is a well-formed string in JSON and in YAML,
// so the parser must read it whole before the type can be refused.
std::string hugeJsonString() { return "\"" + std::string(20 << 20, 'x') + "\""; }

// The wording between a run's own prefix and the parser's detail. Cases that fail before parsing,
// such as a missing or unreadable file, do not use it.
const std::string kNodesParse = "failed to parse nodes JSON: failed to unmarshal nodes JSON: ";
const std::string kEdgesParse = "failed to parse edges JSON: failed to unmarshal edges JSON: ";
const std::string kGitParse = "failed to parse git frequency JSON: ";
const std::string kConfigParse = "failed to parse config YAML: ";

// Grouped by the stage that fails: reaching the file, JSON syntax, number range, then the type of
// a value. Lines and columns count from 1. Input that ends early is reported one place past its
// last character, so the truncated string of 23 characters fails at column 24. Range and type
// errors point at the start of the offending value.
std::vector<Case> nodesCases() {
  const std::string& p = kNodesParse;
  // In the huge number case, the digit 1 and 59 zeros make up the 60 digits that the message shows
  // before its dots.
  return {
      {"missing", Make::kMissing, "", "nodes file does not exist: P"},
      {"directory", Make::kDirectory, "", "failed to read nodes file: read P: is a directory"},
      {"unreadable", Make::kUnreadable, "", "failed to read nodes file: open P: permission denied"},
      {"empty", Make::kContent, "",
       p + "syntax error at line 1, column 1: unexpected end of input, expected a value"},
      {"whitespace", Make::kContent, " \n\t\r\n ",
       p + "syntax error at line 3, column 2: unexpected end of input, expected a value"},
      {"truncated_string", Make::kContent, R"([{"id": "A", "name": "a)",
       p + "syntax error at line 1, column 24: unexpected end of input in a string"},
      {"garbage", Make::kContent, garbage(), p + "syntax error at line 1, column 2: ", true},
      {"deep", Make::kContent, deepJson(),
       p + "syntax error at line 1, column 10001: nesting deeper than 10000 levels"},
      {"float_out_of_range", Make::kContent,
       R"({"nodes":[{"id":"A","properties":{"size":-1e400}}]})",
       p + "range error at line 1, column 42: number -1e400 is out of range for a 64-bit float"},
      // A number of 20 million digits: the message shows its first 60.
      {"huge_number", Make::kContent,
       R"({"nodes":[{"id":"A","properties":{"n":1)" + std::string(20 << 20, '0') + "}}]}",
       p + "range error at line 1, column 39: number 1" + std::string(59, '0') +
           "... is out of range for a 64-bit float"},
      {"top_level_number", Make::kContent, "42",
       p + "type error at line 1, column 1: cannot read a JSON number as the nodes wrapper object"},
      {"list_is_object", Make::kContent, R"({"nodes": {"id": "A"}})",
       p + "type error at line 1, column 11: cannot read a JSON object as the \"nodes\" list"},
      {"element_is_string", Make::kContent, R"({"nodes": ["A"]})",
       p + "type error at line 1, column 12: cannot read a JSON string as a node"},
      {"id_is_number", Make::kContent, R"({"nodes": [{"id": 7}]})",
       p + "type error at line 1, column 19: cannot read a JSON number as the string field \"id\""},
      {"huge_string", Make::kContent, hugeJsonString(),
       p + "type error at line 1, column 1: cannot read a JSON string as the nodes wrapper object"},
  };
}

std::vector<Case> edgesCases() {
  const std::string& p = kEdgesParse;
  return {
      {"missing", Make::kMissing, "", "edges file does not exist: P"},
      {"directory", Make::kDirectory, "", "failed to read edges file: read P: is a directory"},
      {"unreadable", Make::kUnreadable, "", "failed to read edges file: open P: permission denied"},
      {"empty", Make::kContent, "",
       p + "syntax error at line 1, column 1: unexpected end of input, expected a value"},
      {"whitespace", Make::kContent, "\n\n   ",
       p + "syntax error at line 3, column 4: unexpected end of input, expected a value"},
      {"truncated_string", Make::kContent, R"([{"source_id": "A", "target_id": "B)",
       p + "syntax error at line 1, column 36: unexpected end of input in a string"},
      {"garbage", Make::kContent, garbage(), p + "syntax error at line 1, column 2: ", true},
      {"deep", Make::kContent, deepJson(),
       p + "syntax error at line 1, column 10001: nesting deeper than 10000 levels"},
      {"float_out_of_range", Make::kContent,
       R"({"edges":[{"source_id":"A","target_id":"B","weight":1e309}]})",
       p + "range error at line 1, column 53: number 1e309 is out of range for a 64-bit float"},
      {"top_level_bool", Make::kContent, "true",
       p + "type error at line 1, column 1: cannot read a JSON boolean as the edges wrapper "
           "object"},
      {"list_is_string", Make::kContent, R"({"edges": "A->B"})",
       p + "type error at line 1, column 11: cannot read a JSON string as the \"edges\" list"},
      {"element_is_array", Make::kContent, R"({"edges": [["A", "B"]]})",
       p + "type error at line 1, column 12: cannot read a JSON array as an edge object"},
      {"generated_at_is_number", Make::kContent, R"({"generated_at": 2024, "edges": []})",
       p + "type error at line 1, column 18: cannot read a JSON number as the string field "
           "\"generated_at\""},
      {"huge_string", Make::kContent, hugeJsonString(),
       p + "type error at line 1, column 1: cannot read a JSON string as the edges wrapper object"},
  };
}

// These details follow a warning, not a fatal line. A file of no bytes has a message of its own,
// while one with only white space gets as far as the parser. The two integer cases fail
// differently: 1e3 is a whole number, but its exponent form is refused as a type error, whereas
// 9223372036854775808 is written as an integer and is one more than the largest signed 64-bit
// value, so it is a range error.
std::vector<Case> gitCases() {
  const std::string& p = kGitParse;
  return {
      // A change-frequency path that does not exist is passed over without a word.
      {"missing", Make::kMissing, "", "", false, true},
      {"directory", Make::kDirectory, "",
       "failed to read git frequency file: read P: is a directory"},
      {"unreadable", Make::kUnreadable, "",
       "failed to read git frequency file: open P: permission denied"},
      {"empty", Make::kContent, "", "git frequency file is empty"},
      {"whitespace", Make::kContent, " \n ",
       p + "syntax error at line 2, column 2: unexpected end of input, expected a value"},
      {"truncated_string", Make::kContent, R"({"file_frequencies": {"src/b)",
       p + "syntax error at line 1, column 29: unexpected end of input in a string"},
      {"garbage", Make::kContent, garbage(), p + "syntax error at line 1, column 2: ", true},
      {"deep", Make::kContent, deepJson(),
       p + "syntax error at line 1, column 10001: nesting deeper than 10000 levels"},
      {"int_out_of_range", Make::kContent, R"({"analysis_period": {"commit_count": 1e3}})",
       p + "type error at line 1, column 38: cannot read the number 1e3 as the integer field "
           "\"commit_count\""},
      {"count_out_of_range", Make::kContent,
       R"({"file_frequencies": {"src/b": {"change_count": 9223372036854775808}}})",
       p + "range error at line 1, column 49: number 9223372036854775808 is out of range for the "
           "64-bit integer field \"change_count\""},
      {"top_level_array", Make::kContent, "[]",
       p + "type error at line 1, column 1: cannot read a JSON array as the change-frequency "
           "object"},
      {"frequencies_is_array", Make::kContent, R"({"file_frequencies": []})",
       p + "type error at line 1, column 22: cannot read a JSON array as the \"file_frequencies\" "
           "object"},
      {"entry_is_number", Make::kContent, R"({"file_frequencies": {"src/b": 0.5}})",
       p + "type error at line 1, column 32: cannot read a JSON number as the change statistics "
           "of a file"},
      {"frequency_is_string", Make::kContent,
       R"({"file_frequencies": {"src/b": {"normalized_frequency": "0.5"}}})",
       p + "type error at line 1, column 57: cannot read a JSON string as the number field "
           "\"normalized_frequency\""},
      {"huge_string", Make::kContent, hugeJsonString(),
       p + "type error at line 1, column 1: cannot read a JSON string as the change-frequency "
           "object"},
  };
}

// Messages here come from several stages: reaching the file, decoding UTF-8, YAML syntax,
// conversion to the configuration's types, and last the check of the values. The top_k case parses
// without error and fails only that last check, so its detail does not start with the parse
// prefix.
std::vector<Case> configCases() {
  const std::string& p = kConfigParse;
  // Each "- " on the line opens a sequence inside the one before it. This reaches the nesting
  // limit through block style, where deepJson() reaches it through brackets.
  std::string deepBlock;
  for (int i = 0; i < 100000; ++i) deepBlock += "- ";
  deepBlock += "x\n";
  // Byte positions in the UTF-8 messages count from zero: the first line takes 8 bytes and the
  // text before the bad byte on the second takes 21, which puts \xFF at byte 29.
  return {
      {"missing", Make::kMissing, "", "config file does not exist: P"},
      {"directory", Make::kDirectory, "", "failed to read config file: read P: is a directory"},
      {"unreadable", Make::kUnreadable, "",
       "failed to read config file: open P: permission denied"},
      // An empty file, or white space only, means the defaults.
      {"empty", Make::kContent, "", "", false, true},
      {"whitespace", Make::kContent, "  \n\n \n", "", false, true},
      {"truncated_string", Make::kContent, "global:\n    version: \"2.0",
       p + "yaml: line 2, column 18: found unexpected end of stream", true},
      {"garbage", Make::kContent, garbage(), p + "yaml: invalid leading UTF-8 octet #FC at byte 1"},
      {"invalid_utf8", Make::kContent, "global:\n    environment: prod\xFF\n",
       p + "yaml: invalid leading UTF-8 octet #FF at byte 29"},
      {"deep_flow", Make::kContent, deepJson(),
       p + "yaml: line 1: nesting deeper than 1000 levels"},
      {"second_document", Make::kContent, "git:\n    weight: 0.5\n---\ngit:\n    weight: 0.7\n",
       p + "yaml: line 3: a second document in the stream (a configuration file holds one "
           "document)"},
      {"deep_block", Make::kContent, deepBlock,
       p + "yaml: line 1: nesting deeper than 1000 levels"},
      {"int_out_of_range", Make::kContent, "global:\n    max_nodes: 99999999999999999999\n",
       p + "yaml: unmarshal errors: line 2: cannot unmarshal !!int `99999999999999999999` into "
           "int64"},
      {"top_level_list", Make::kContent, "- global\n",
       p + "yaml: unmarshal errors: line 1: cannot unmarshal !!seq into Config"},
      {"section_is_scalar", Make::kContent, "algorithms: 5\n",
       p + "yaml: unmarshal errors: line 1: cannot unmarshal !!int `5` into AlgorithmConfigs"},
      {"field_is_mapping", Make::kContent, "git:\n    weight: {a: 1}\n",
       p + "yaml: unmarshal errors: line 2: cannot unmarshal !!map into float64"},
      {"invalid_value", Make::kContent, "output:\n    top_k: 0\n",
       "invalid configuration: output.top_k must be positive"},
      {"huge_string", Make::kContent, hugeJsonString(),
       p + "yaml: unmarshal errors: line 1: cannot unmarshal !!str `" + std::string(60, 'x') +
           "...` into Config"},
  };
}

// The parameter is the input to break. Each value gives one test, which runs through all cases of
// that input.
class BadInputTest : public ::testing::TestWithParam<Input> {};

// The normal result document for the fixture graph (the -top 1 worked example).
const std::string& referenceDocument() {
  // The fixture is read on the first call and kept for the rest of the program, so the returned
  // reference stays valid.
  static const std::string document = ReadCliFixture("worked_example.json");
  return document;
}

// Output is cut to 300 bytes a stream, because some cases work with input of many megabytes and a
// message may quote part of it.
std::string describe(const RunOutput& run) {
  return "status " + std::to_string(run.status) + ", signal " + std::to_string(run.signal) +
         "\nstdout: " + run.out.substr(0, 300) + "\nstderr: " + run.err.substr(0, 300);
}

TEST_P(BadInputTest, EndsWithTheStatedMessage) {
  const Input input = GetParam();
  std::vector<Case> cases;
  std::string prefix;
  switch (input) {
    case Input::kNodes:
      cases = nodesCases();
      // The prefix has its own path placeholder, filled in together with the one in the detail.
      prefix = "Error loading graph: failed to load nodes from P: ";
      break;
    case Input::kEdges:
      cases = edgesCases();
      prefix = "Error loading graph: failed to load edges from P: ";
      break;
    case Input::kGit:
      cases = gitCases();
      prefix = "Warning: failed to load git frequency data from P: ";
      break;
    case Input::kConfig:
      cases = configCases();
      // This prefix carries no path; the details that need one bring their own.
      prefix = "Error loading config file: ";
      break;
  }
  for (const Case& c : cases) {
    // All cases share one test, so this name is what tells a failure's reader which case it
    // belongs to.
    SCOPED_TRACE(c.name);
    // Each case gets a new directory, so no file or permission is carried over from the case
    // before.
    TempDir dir;
    std::string path = dir.path() + "/input";
    switch (c.make) {
      case Make::kMissing:
        break;
      case Make::kDirectory:
        // A directory can be opened for reading, but the read itself fails. The expected message
        // therefore says "read", where the unreadable file's says "open".
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        break;
      case Make::kUnreadable:
        if (::geteuid() == 0) continue;  // root reads anything
        dir.Write("input", "[]");
        // The permissions are removed after the content is written, since a file of mode 0 could
        // not be opened for writing.
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        break;
      case Make::kContent:
        dir.Write("input", c.content);
        break;
    }
    // A run with good fixtures for both required inputs. Only the input under test is swapped
    // below, so whatever goes wrong comes from that file.
    std::vector<std::string> args = {
        "-nodes", CliFixture("nodes.json"), "-edges", CliFixture("edges.json"), "-top", "1"};
    // The positions 1 and 3 are the values after "-nodes" and "-edges" and must follow changes to
    // the list above. The other two inputs are not in the list, so their options are appended.
    if (input == Input::kNodes) args[1] = path;
    if (input == Input::kEdges) args[3] = path;
    if (input == Input::kGit) args.insert(args.end(), {"-git", path});
    if (input == Input::kConfig) args.insert(args.end(), {"-config", path});

    RunOutput run = RunCorvane(args);
    // A failed ASSERT leaves the whole test, so the remaining cases of this input are not run; a
    // failed EXPECT lets the loop go on.
    ASSERT_EQ(run.signal, 0) << describe(run);
    // Joining first and replacing afterwards fills the placeholder in both parts with one call.
    std::string message = replacePath(prefix + c.detail, path);
    if (c.succeeds) {
      EXPECT_EQ(run.status, 0) << describe(run);
      EXPECT_EQ(run.err, "");
      // The computation time differs from run to run, so it is set to zero before the documents
      // are compared.
      EXPECT_EQ(ZeroComputationTime(run.out), referenceDocument());
    } else if (input == Input::kGit) {
      // The warning, then the run as if no change-frequency file had been given.
      EXPECT_EQ(run.status, 0) << describe(run);
      EXPECT_EQ(run.err, "");
      // The warning must be the first thing on standard output, ahead of the document.
      ASSERT_TRUE(run.out.starts_with(message)) << describe(run);
      // The first newline separates the warning from the document. The line before it is compared
      // as a whole unless the case gives only a prefix, and all that follows must equal the
      // reference.
      std::size_t lineEnd = run.out.find('\n');
      ASSERT_NE(lineEnd, std::string::npos);
      if (!c.prefixOnly) {
        EXPECT_EQ(run.out.substr(0, lineEnd), message);
      }
      EXPECT_EQ(ZeroComputationTime(run.out.substr(lineEnd + 1)), referenceDocument());
    } else {
      // In this branch the broken file must stop the run before any part of a result is written.
      EXPECT_EQ(run.status, 1) << describe(run);
      EXPECT_EQ(run.out, "") << "no document, not even part of one";
      // One fatal line: the date prefix, the message, one newline.
      ASSERT_GT(run.err.size(), 20u) << describe(run);
      // The first newline must also be the last byte, which proves that there is exactly one line.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
      // Drops the 20 bytes of the date prefix and the final newline: a line of 120 bytes leaves a
      // message of 99. The length check above keeps the subtraction from wrapping.
      std::string shown = run.err.substr(20, run.err.size() - 21);
      // The message passed in was cut from this same line, so its wording is settled only by the
      // comparison below.
      EXPECT_TRUE(IsFatalLine(run.err, shown)) << run.err;
      if (c.prefixOnly) {
        EXPECT_TRUE(shown.starts_with(message)) << shown.substr(0, 400);
      } else {
        EXPECT_EQ(shown, message);
      }
    }
  }
}

// Gives one test for each input, so a failure in one does not stop the others. A new Input value
// must be added here, to the naming function and to the switch in the test.
INSTANTIATE_TEST_SUITE_P(AllInputs, BadInputTest,
                         ::testing::Values(Input::kNodes, Input::kEdges, Input::kGit,
                                           Input::kConfig),
                         [](const ::testing::TestParamInfo<Input>& param) {
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and needs them to be unique, so the words from PrintTo, one with a
                           // space, would not do.
                           switch (param.param) {
                             case Input::kNodes:
                               return "Nodes";
                             case Input::kEdges:
                               return "Edges";
                             case Input::kGit:
                               return "ChangeFrequency";
                             case Input::kConfig:
                               return "Configuration";
                           }
                           // Reached only by a value outside the enumeration; the function must
                           // return something on every path.
                           return "Unknown";
                         });

// Invalid UTF-8 inside strings is not an error for the JSON inputs: each bad byte reads as
// U+FFFD, so a node, an edge endpoint and a change-frequency path written with the same bad
// byte still meet, and the document carries the replacement character.
TEST(BadInputTest, InvalidUtf8InJsonStringsReadsAsReplacementCharacter) {
  TempDir dir;
  // The bad bytes differ between the files: the id ends in \xFF here and in \xFE in the edge, and
  // the path has \xC0 here and \xF5 in the change-frequency file. None of the four can occur in
  // valid UTF-8. The names therefore match only if each byte is replaced before the lookup.
  std::string nodes = dir.Write(
      "nodes.json",
      "[{\"id\":\"A\xFF\",\"type\":\"function\",\"name\":\"a\",\"file_path\":\"src/\xC0\"},"
      "{\"id\":\"B\",\"type\":\"function\",\"name\":\"b\",\"file_path\":\"src/b\"}]");
  std::string edges =
      dir.Write("edges.json", "[{\"source_id\":\"A\xFE\",\"target_id\":\"B\",\"type\":\"CALLS\"}]");
  std::string git =
      dir.Write("git.json", "{\"file_frequencies\":{\"src/\xF5\":{\"normalized_frequency\":0.5}}}");
  RunOutput run = RunCorvane({"-nodes", nodes, "-edges", edges, "-git", git});
  ASSERT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // U+FFFD is written as itself; "edges_used":1 shows the edge met both nodes.
  EXPECT_NE(run.out.find("\"node_id\":\"A\xEF\xBF\xBD\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"file_path\":\"src/\xEF\xBF\xBD\""), std::string::npos) << run.out;
  // The frequency reaches the result only if the path from the change-frequency file was found
  // under the node's path.
  EXPECT_NE(run.out.find("\"git_frequency\":0.5"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"edges_used\":1"), std::string::npos) << run.out;
}

// A 20 MB name is carried through whole: it costs its own size, nothing more, and the document
// is complete.
TEST(BadInputTest, HugeStringInsideANodeIsCarriedThrough) {
  TempDir dir;
  // 20971520 characters, this time in a field where a string is allowed, so the size alone must
  // not make the run fail.
  const std::string name(20 << 20, 'n');
  std::string nodes = dir.Write(
      "nodes.json", "[{\"id\":\"A\",\"name\":\"" + name + "\"},{\"id\":\"B\",\"name\":\"b\"}]");
  std::string edges =
      dir.Write("edges.json", R"([{"source_id":"A","target_id":"B","type":"CALLS"}])");
  // Asking for two results covers both nodes, so the long name must appear whichever of them ranks
  // first.
  RunOutput run = RunCorvane({"-nodes", nodes, "-edges", edges, "-top", "2"});
  ASSERT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The output is left out of the failure message here, as it would print more than 20 MB.
  EXPECT_NE(run.out.find("\"node_name\":\"" + name + "\""), std::string::npos);
  // The closing braces and the newline show that the document was not cut off after the long name.
  EXPECT_TRUE(run.out.ends_with("}}\n"));
}

}  // namespace
}  // namespace corvane::testing
