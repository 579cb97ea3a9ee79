/*
 * Checks DecodeConfig from YAML text to finished record, so both stages run: composing the node
 * tree, then overlaying it on the fields. Two helpers split the outcomes, one handing back the
 * resulting record and the other the error text. Success cases usually build the expected record
 * from the defaults, change the fields the text should touch and compare whole records, so a field
 * changed by accident shows up too. Error cases compare the complete message, including libyaml's
 * own wording and positions, so rewording a message or shifting a line in a sample text breaks
 * them.
 */
#include "config/yaml_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::config::internal {
namespace {

// Decodes `text` onto the defaults; fails the test on an error.
Config decodeOk(const std::string& text) {
  Config config;
  // The overlay starts from a default-constructed record, so whatever the text does not mention
  // keeps its default. EXPECT_FALSE does not end the test: after a failure the possibly
  // half-filled record is still returned and compared.
  base::Error err = DecodeConfig(text, config);
  EXPECT_FALSE(err) << err.Text();
  return config;
}

// Returns an empty string when the text loads, which is how the tests below express that a text is
// accepted. The record is dropped because a failed decode may leave it partly changed.
std::string decodeError(const std::string& text) {
  Config config;
  return DecodeConfig(text, config).Text();
}

TEST(YamlReaderTest, EmptyAndCommentOnlyTextsKeepTheDefaults) {
  // Two routes lead to the same result. Empty and comment-only texts hold no document, so the tree
  // has no root and nothing is decoded; a bare marker or ~ gives a root that resolves to null, and
  // a null record is left as it was.
  for (const char* text : {"", "# only a comment\n  # another\n", "---\n", "~\n", "---\n...\n"}) {
    EXPECT_EQ(decodeOk(text), Config()) << text;
  }
}

TEST(YamlReaderTest, PresentKeysReplaceAndAbsentKeysStay) {
  Config config = decodeOk("git:\n  enabled: true\n");
  Config expected;
  expected.Git.Enabled = true;
  EXPECT_EQ(config, expected);

  // A second call begins from fresh defaults, so git.enabled from the first text does not carry
  // over. The field's type decides how a word is read: off becomes false for the boolean, while
  // yes stays text for the string.
  config = decodeOk(
      "algorithms:\n"
      "  pagerank: {damping_factor: 0.5, workers: 0x10}\n"
      "  default: 12\n"  // a bare number for a string is its text
      "output:\n  pretty: off\n  format: yes\n");
  expected = Config();
  expected.Algorithms.PageRank.DampingFactor = 0.5;
  expected.Algorithms.PageRank.Workers = 16;
  expected.Algorithms.Default = "12";
  expected.Output.Pretty = false;
  expected.Output.Format = "yes";
  EXPECT_EQ(config, expected);
}

TEST(YamlReaderTest, UnknownKeysAreIgnoredAtEveryLevel) {
  // The << entry is treated as one more unknown key and merges nothing, so max_nodes ends as 7 and
  // not 1. The key 1 resolves to an integer and is skipped, since only string keys are matched
  // against field names.
  Config config = decodeOk(
      "extra: 1\n"
      "<<: {global: {max_nodes: 1}}\n"
      "global:\n  colour: blue\n  max_nodes: 7\n"
      "algorithms:\n  pagerank:\n    nested: {deep: [1, 2]}\n"
      "  composite:\n    components:\n      - algorithm: x\n        note: hi\n"
      "1: one\n");
  Config expected;
  expected.Global.MaxNodes = 7;
  expected.Algorithms.Composite.Components = {{"x", 0.0}};
  EXPECT_EQ(config, expected);
}

TEST(YamlReaderTest, ListsReplaceWholeAndElementsStartEmpty) {
  // List elements start from empty values, not from the default list's entries: the component
  // without an algorithm gets "" and the one without a weight gets 0.0. A ~ inside a string list
  // keeps its slot as "", so three items stay three.
  Config config = decodeOk(
      "algorithms:\n"
      "  degree:\n    edge_types: [IMPORTS, CALLS, ~]\n"
      "  composite:\n    components:\n      - weight: 2\n      - algorithm: pagerank\n"
      "  pagerank:\n    edge_types: []\n");
  Config expected;
  expected.Algorithms.Degree.EdgeTypes = {"IMPORTS", "CALLS", ""};
  expected.Algorithms.Composite.Components = {{"", 2.0}, {"pagerank", 0.0}};
  expected.Algorithms.PageRank.EdgeTypes.clear();
  EXPECT_EQ(config, expected);
}

TEST(YamlReaderTest, NullLeavesScalarsAndEmptiesLists) {
  // A key with nothing after the colon reads as null, just like ~ and null. A null for a whole
  // record, as with git, leaves all its fields alone, whereas lists are emptied.
  Config config = decodeOk(
      "global:\n  version:\n  max_nodes: ~\n"
      "algorithms:\n  degree:\n    enabled: null\n    edge_types:\n"
      "  composite:\n    components: ~\n"
      "git: ~\n");
  Config expected;
  expected.Algorithms.Degree.EdgeTypes.clear();
  expected.Algorithms.Composite.Components.clear();
  EXPECT_EQ(config, expected);
}

TEST(YamlReaderTest, ScalarForms) {
  // The integer forms work out as -0b101 = -5 and 0o17 = 8 + 7 = 15, while 010 is decimal 10
  // because a bare leading zero does not mean octal. The !!str tag turns an unquoted 3 into a
  // string. Both ends of the int64 range must load, and -1e-400, too small for a double, becomes
  // zero instead of an error.
  Config config = decodeOk(
      "global:\n  max_nodes: -0b101\n  max_edges: 1_000_000\n  version: !!str 3\n"
      "  environment: 'quoted'\n  log_level: |\n    two\n    lines\n"
      "algorithms:\n  degree:\n    weight_incoming: 1e-1\n    weight_outgoing: 1\n"
      "  pagerank:\n    tolerance: .Inf\n    max_iterations: 010\n    batch_size: 0o17\n"
      "  eigenvector:\n    tolerance: -1e-400\n"
      "git:\n  enabled: Y\n  auto_generate: FALSE\n  days_back: +9223372036854775807\n"
      "  min_changes: -9223372036854775808\n");
  Config expected;
  expected.Global.MaxNodes = -5;
  expected.Global.MaxEdges = 1000000;
  expected.Global.Version = "3";
  expected.Global.Environment = "quoted";
  expected.Global.LogLevel = "two\nlines\n";
  expected.Algorithms.Degree.WeightIncoming = 0.1;
  expected.Algorithms.Degree.WeightOutgoing = 1.0;
  expected.Algorithms.PageRank.Tolerance = std::numeric_limits<double>::infinity();
  expected.Algorithms.PageRank.MaxIterations = 10;
  expected.Algorithms.PageRank.BatchSize = 15;
  expected.Algorithms.Eigenvector.Tolerance = -0.0;
  expected.Git.Enabled = true;
  expected.Git.AutoGenerate = false;
  expected.Git.DaysBack = 9223372036854775807;
  expected.Git.MinChanges = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(config, expected);
}

TEST(YamlReaderTest, TypeMismatchesAreReportedTogether) {
  // Messages follow the order of the text because the walk continues after each mismatch. Quoted
  // "5" and 'true' are strings, so number and boolean fields refuse them; 1.0 is a float even
  // though it is whole. 9223372036854775808 is one above the int64 maximum: it still resolves as
  // an integer, then fails when parsed. A lone CALLS is not wrapped into a list.
  EXPECT_EQ(decodeError("global:\n"
                        "  max_nodes: abc\n"
                        "  max_edges: \"5\"\n"
                        "  version: {a: 1}\n"
                        "algorithms:\n"
                        "  degree:\n"
                        "    enabled: 1\n"
                        "    weight_incoming: 1.5.2\n"
                        "    edge_types: CALLS\n"
                        "  pagerank: [1]\n"
                        "  composite:\n"
                        "    components:\n"
                        "      - [x]\n"
                        "git:\n"
                        "  days_back: 1.0\n"
                        "  min_changes: 9223372036854775808\n"
                        "  weight: 1e400\n"
                        "  enabled: 'true'\n"),
            "yaml: unmarshal errors: "
            "line 2: cannot unmarshal !!str `abc` into int64; "
            "line 3: cannot unmarshal !!str `5` into int64; "
            "line 4: cannot unmarshal !!map into string; "
            "line 7: cannot unmarshal !!int `1` into bool; "
            "line 8: cannot unmarshal !!str `1.5.2` into float64; "
            "line 9: cannot unmarshal !!str `CALLS` into []string; "
            "line 10: cannot unmarshal !!seq into PageRankConfig; "
            "line 13: cannot unmarshal !!seq into ComponentWeight; "
            "line 15: cannot unmarshal !!float `1.0` into int64; "
            "line 16: cannot unmarshal !!int `9223372036854775808` into int64; "
            "line 17: cannot unmarshal !!float `1e400` into float64; "
            "line 18: cannot unmarshal !!str `true` into bool");
  EXPECT_EQ(decodeError("- a\n"),
            "yaml: unmarshal errors: line 1: cannot unmarshal !!seq into Config");
}

TEST(YamlReaderTest, StructuralErrors) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"git:\n  enabled: true\n  weight: 0.5\n  enabled: false\n",
       "yaml: line 4: mapping key \"enabled\" already defined at line 2"},
      {"git: {}\ngit: {}\n", "yaml: line 2: mapping key \"git\" already defined at line 1"},
      {"x: {a: 1, 'a': 2}\n", "yaml: line 1: mapping key \"a\" already defined at line 1"},
      {"global: *nowhere\n", "yaml: line 1: unknown anchor 'nowhere' referenced"},
      {"a: &x [*x]\n", "yaml: line 1: unknown anchor 'x' referenced"},
      {"global:\n  version: \"open\n",
       "yaml: line 3, column 1: found unexpected end of stream (while scanning a quoted scalar "
       "at line 2, column 12)"},
      {"global:\n  a: 1\n b: 2\n",
       "yaml: line 3, column 2: did not find expected key (while parsing a block mapping at "
       "line 1, column 1)"},
      {"a: \x01\n", "yaml: control characters are not allowed #1 at byte 3"},
      {"a: \xff\n", "yaml: invalid leading UTF-8 octet #FF at byte 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeError(c.text), c.error) << c.text;
  // Keys of different kinds do not clash.
  EXPECT_EQ(decodeError("x: {1: a, '1': b}\n"), "");
}

// A file holds one document, with or without markers; anything after it fails with its line.
TEST(YamlReaderTest, StreamHoldsOneDocument) {
  struct Case {
    std::string text;
    std::string error;  // empty: loads, with git.weight 0.5
  };
  // The second document is refused at its start, so even an empty one after --- counts. Comments
  // and blank lines after ... do not open a document. The tags in the %TAG case play no part in
  // the result, as the composer does not read tags on mappings.
  const Case cases[] = {
      {"git: {weight: 0.5}\n", ""},
      {"---\ngit: {weight: 0.5}\n", ""},
      {"---\ngit: {weight: 0.5}\n...\n", ""},
      {"git: {weight: 0.5}\n...\n# trailing comment\n\n", ""},
      {"git: {weight: 0.5}\n# trailing comment\n", ""},
      {"git: {weight: 0.5}\n---\ngit: {weight: 0.7}\n",
       "yaml: line 2: a second document in the stream (a configuration file holds one document)"},
      {"git: {weight: 0.5}\n...\n---\n",
       "yaml: line 3: a second document in the stream (a configuration file holds one document)"},
      {"---\ngit: {weight: 0.5}\n... invalid\n",
       "yaml: line 3, column 5: did not find expected <document start>"},
      {"git: {weight: 0.5}\n...\nstray\n",
       "yaml: line 3, column 1: did not find expected <document start>"},
      {"%TAG !prefix! tag:example.com,2011:\n--- !prefix!A\ngit: {weight: 0.5}\n--- "
       "!prefix!B\nc: d\n",
       "yaml: line 4: a second document in the stream (a configuration file holds one document)"},
  };
  for (const Case& c : cases) {
    Config config;
    EXPECT_EQ(DecodeConfig(c.text, config).Text(), c.error) << c.text;
    if (c.error.empty()) {
      EXPECT_EQ(config.Git.Weight, 0.5) << c.text;
    }
  }
}

TEST(YamlReaderTest, AliasesShareValues) {
  // The anchor sits under a key the decoder skips, yet it resolves because anchors are recorded
  // while composing. Both aliases lead to the same node, and each field builds its own list from
  // it.
  Config config = decodeOk(
      "x: &types [A, B]\n"
      "algorithms:\n  degree: {edge_types: *types}\n  pagerank: {edge_types: *types}\n");
  EXPECT_EQ(config.Algorithms.Degree.EdgeTypes, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(config.Algorithms.PageRank.EdgeTypes, (std::vector<std::string>{"A", "B"}));
}

TEST(YamlReaderTest, BillionLaughsIsRejected) {
  std::string text = "a0: &a0 [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
  // Line i + 1 holds ten aliases of the list before it, so sizes grow from 11 for a0 to 111 for a1
  // and 1111 for a2. In a5 the second alias brings the total to 345662 and the third to 456773,
  // which stops composition there; the later lines are never reached.
  for (int i = 1; i < 10; ++i) {
    std::string prev = "*a" + std::to_string(i - 1);
    text += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
    for (int k = 0; k < 10; ++k) text += (k ? ", " : "") + prev;
    text += "]\n";
  }
  text += "algorithms: {degree: {edge_types: *a9}}\n";
  // a4 expands to 111111 nodes; the aliases up to a4 add 123440, three of a5's ten more pass
  // the bound on line 6.
  EXPECT_EQ(decodeError(text), "yaml: line 6: aliases expand the document beyond 400000 nodes");
}

TEST(YamlReaderTest, DeepNestingIsRejected) {
  // The root mapping takes the first level, so 999 brackets fit and the 1000th fails, long before
  // any closing bracket is read.
  const std::string flow = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(decodeError("x: " + flow + "\n"), "yaml: line 1: nesting deeper than 1000 levels");
  std::string block;
  for (int i = 0; i < 1200; ++i) block += std::string(static_cast<std::size_t>(i), ' ') + "k:\n";
  EXPECT_EQ(decodeError(block), "yaml: line 1001: nesting deeper than 1000 levels");
  // 999 nested sequences under the root mapping stay within the limit.
  EXPECT_EQ(decodeError("x: " + std::string(999, '[') + std::string(999, ']') + "\n"), "");
}

}  // namespace
}  // namespace corvane::config::internal
