/*
 * Checks the encoder from three sides: its output for the defaults against a stored sample, a
 * round trip through DecodeConfig, and searches for exact lines in the text. The round trip proves
 * that no value is lost but accepts any valid spelling, so the line searches pin down which
 * spelling is chosen. A last test covers the error result, where no text is produced.
 */
#include "config/yaml_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "config/yaml_reader.h"
#include "testing/run_binary.h"

namespace corvane::config::internal {
namespace {

// Opened in binary mode so that line endings reach the byte comparison unchanged. A file that
// cannot be opened yields an empty string, not an error, so the caller has to check for that.
std::string readFixture(const std::string& name) {
  std::ifstream in(testing::SourcePath("tests/testdata/config/" + name), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

TEST(YamlWriterTest, DefaultsGiveTheSampleFileByteForByte) {
  std::string expected = readFixture("default.yaml");
  ASSERT_FALSE(expected.empty());
  base::Result<std::string> text = EncodeConfig(DefaultConfig());
  ASSERT_TRUE(text.ok()) << text.error().Text();
  EXPECT_EQ(*text, expected);
}

// Strings that need quoting or a block, written into a list and a plain field, read back as the
// same strings.
TEST(YamlWriterTest, AwkwardStringsRoundTrip) {
  // clang-format off
  const std::vector<std::string> strings = {
      "yes", "No", "y", "off", "true", "FALSE", "1.5", "0x10", "0o7", "0b1", "1_000", "-3", "+3",
      ".5", "1e3", ".inf", "-.Inf", ".nan", "~", "null", "NULL", "", " a", "a ", "a: b", "a:",
      "a #b", "#x", "-", "- x", "? x", "[x]", "{x}", "*x", "&x", "!x", "|x", ">x", "'x", "\"x",
      "%x", "@x", "`x", ",x", "2001-12-14", "2001-12-14t21:59:43.10-05:00", "1:20", "190:20:30",
      "1_000.5", "line1\nline2", "line1\nline2\n", "line1\n\n\n", "\nlead", " lead\nx",
      "a\n  \nb", "tab\there", "cr\rx", "nul\x01x", "bell\x07", "del\x7f", "nel\xc2\x85x",
      "ls\xe2\x80\xa8x", "bom\xef\xbb\xbfx", "back\\slash", "quote\"d", "caf\xc3\xa9", "2.0.0",
      "a:b", "a#b", "plain text", "\xf0\x9f\x98\x80", "=", "<<", "0x_1", "1__0"};
  // clang-format on
  Config config;
  // The whole list is set once and stays for every pass, so each string is also encoded as a plain
  // sequence item beside all the others.
  config.Algorithms.Degree.EdgeTypes = strings;
  for (const std::string& s : strings) {
    config.Global.Environment = s;
    config.Algorithms.Composite.Components = {{s, 0.5}};
    base::Result<std::string> text = EncodeConfig(config);
    ASSERT_TRUE(text.ok()) << text.error().Text();
    Config back;
    // Both fields start with values that differ from the expected ones, so a decoder that skipped
    // them could not pass. This matters most for the empty string, which a skipped field might
    // otherwise match.
    back.Global.Environment = "unchanged";
    back.Algorithms.Composite.Components.clear();
    base::Error err = DecodeConfig(*text, back);
    ASSERT_FALSE(err) << err.Text() << "\n" << *text;
    EXPECT_EQ(back, config) << "string: " << s << "\n" << *text;
  }
}

TEST(YamlWriterTest, StringForms) {
  struct Case {
    std::string value;
    std::string line;  // the environment line as written
  };
  // The block header follows the trailing newlines: none gives "|-", one gives "|", and three, as
  // in "a\n\n\n", give "|+" with two blank lines after the text. A leading space forces quotes
  // even with a newline inside, because a block scalar takes its indentation from its first line.
  // 2.0.0 stays plain because two dots do not make a number.
  const Case cases[] = {
      {"yes", "    environment: \"yes\"\n"},
      {"1.5", "    environment: \"1.5\"\n"},
      {"", "    environment: \"\"\n"},
      {"a: b", "    environment: \"a: b\"\n"},
      {"tab\there", "    environment: \"tab\\there\"\n"},
      {"x\x01", "    environment: \"x\\x01\"\n"},
      {"2.0.0", "    environment: 2.0.0\n"},
      {"line1\nline2", "    environment: |-\n        line1\n        line2\n"},
      {"line1\n", "    environment: |\n        line1\n"},
      {"a\n\n\n", "    environment: |+\n        a\n\n\n"},
      {" lead\nx", "    environment: \" lead\\nx\"\n"},
  };
  for (const Case& c : cases) {
    Config config;
    config.Global.Environment = c.value;
    base::Result<std::string> text = EncodeConfig(config);
    ASSERT_TRUE(text.ok());
    // The newline in front ties the match to the start of a line, so the four-space indentation is
    // checked exactly and not as the tail of a deeper one.
    EXPECT_NE(text->find("\n" + c.line), std::string::npos) << c.value << "\n" << *text;
  }
}

TEST(YamlWriterTest, ListLayoutAndSpecialFloats) {
  Config config;
  // An empty sequence has no block form, since a bare key would read as null, so "[]" is expected.
  config.Algorithms.Degree.EdgeTypes.clear();
  config.Algorithms.Composite.Components = {{"x\ny", std::numeric_limits<double>::infinity()}};
  config.Git.Weight = -std::numeric_limits<double>::infinity();
  // NaN compares unequal to itself, so a round trip checked with == could not cover it; the text
  // is searched instead.
  config.Git.RecencyDecay = std::numeric_limits<double>::quiet_NaN();
  config.Algorithms.PageRank.Tolerance = 1e6;
  base::Result<std::string> text = EncodeConfig(config);
  ASSERT_TRUE(text.ok());
  EXPECT_NE(text->find("        edge_types: []\n"), std::string::npos) << *text;
  // Block text is indented from the key's column, not the dash's: the dash is at column 12, the
  // key at 14, and the lines of the string at 18.
  EXPECT_NE(text->find("        components:\n"
                       "            - algorithm: |-\n"
                       "                  x\n"
                       "                  y\n"
                       "              weight: .inf\n"),
            std::string::npos)
      << *text;
  EXPECT_NE(text->find("    weight: -.inf\n"), std::string::npos);
  EXPECT_NE(text->find("    recency_decay: .nan\n"), std::string::npos);
  EXPECT_NE(text->find("        tolerance: 1e+06\n"), std::string::npos);
}

TEST(YamlWriterTest, InvalidUtf8IsAnError) {
  Config config;
  // The byte 0xff cannot occur anywhere in UTF-8, so this fails whatever surrounds it.
  config.Output.Format = "bad\xff";
  base::Result<std::string> text = EncodeConfig(config);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().Text(), "yaml: string value is not valid UTF-8");
}

}  // namespace
}  // namespace corvane::config::internal
