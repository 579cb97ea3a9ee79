// Escaping by context: hostile names become text, invalid UTF-8 and control characters become
// U+FFFD, and link templates encode the path so that it cannot change the URL's scheme or leave
// the attribute.
#include "report/escape.h"

#include <gtest/gtest.h>

#include <string>

#include "report/html_page.h"

namespace corvane::report {
namespace {

// Checks the escaping functions against exact expected bytes. A table of cases runs each input
// through both the text and the attribute function, so one row shows where the two contexts agree
// and where they differ. Separate tests cover link templates, the anchors that NodeAnchor makes
// from node identifiers, and the check on JSON meant for a script element.
struct EscapeCase {
  std::string name;
  std::string input;
  std::string text;
  std::string attribute;
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, EscapesForTheContext) {
  const EscapeCase& c = GetParam();
  // Both strings start empty because the functions append to what is already there.
  std::string text, attribute;
  AppendHtmlText(text, c.input);
  AppendHtmlAttribute(attribute, c.input);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(attribute, c.attribute);
}

// "Controls" passes its length, 8, because the input holds a NUL that would end a plain literal.
// Its expected text is split before 'b' since a hex escape would swallow that letter as another
// digit. In "InvalidUtf8" the six bytes after '(' (ED A0 80 F5 E2 82) give six replacements, one a
// byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTest,
    ::testing::Values(
        EscapeCase{"Plain", "store.Query", "store.Query", "store.Query"},
        EscapeCase{"ScriptEnd", "</script><script>x()</script>",
                   "&lt;/script&gt;&lt;script&gt;x()&lt;/script&gt;",
                   "&lt;/script&gt;&lt;script&gt;x()&lt;/script&gt;"},
        EscapeCase{"Quotes", "\"a' & b\"", "\"a' &amp; b\"", "&quot;a&#39; &amp; b&quot;"},
        EscapeCase{"Controls", std::string("a\0b\x1f\x7f\tc\n", 8),
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD\xEF\xBF\xBD\tc\n",
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD\xEF\xBF\xBD\tc\n"},
        EscapeCase{"InvalidUtf8", "\xC3(\xED\xA0\x80\xF5\xE2\x82",
                   "\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                   "\xEF\xBF\xBD",
                   "\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                   "\xEF\xBF\xBD"},
        EscapeCase{"ValidUtf8Kept", "caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80",
                   "caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80",
                   "caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80"}),
    [](const ::testing::TestParamInfo<EscapeCase>& p) { return p.param.name; });

TEST(ExpandLinkTest, EncodesThePathAndDropsAMissingLine) {
  const std::string t = "https://example.org/r/blob/C/{path}#L{line}";
  EXPECT_EQ(ExpandLink(t, "src/a b.go", 12), "https://example.org/r/blob/C/src/a%20b.go#L12");
  EXPECT_EQ(ExpandLink(t, "src/a.go", 0), "https://example.org/r/blob/C/src/a.go");
  EXPECT_EQ(ExpandLink(t, "\"><x>&?#", 1),
            "https://example.org/r/blob/C/%22%3E%3Cx%3E%26%3F%23#L1");
  EXPECT_EQ(ExpandLink("{path}", "javascript:alert(1)", 0), "javascript%3Aalert%281%29");
  // With no '#' before it, just the placeholder goes and "?l=" stays.
  EXPECT_EQ(ExpandLink("x/{path}?l={line}", "a", 0), "x/a?l=");
}

TEST(ExpandLinkTest, AnchorsAreUniqueAndSafe) {
  EXPECT_EQ(NodeAnchor("log.Errorf"), "node-log.Errorf");
  // The underscore is itself encoded, as _5F. That keeps a literal "a_2F" apart from "a/", whose
  // slash becomes _2F, as the next check requires.
  EXPECT_EQ(NodeAnchor("a/b c_d\""), "node-a_2Fb_20c_5Fd_22");
  EXPECT_NE(NodeAnchor("a_2F"), NodeAnchor("a/"));
}

TEST(SafeInScriptTest, RejectsWhatCouldEndTheElement) {
  EXPECT_TRUE(SafeInScript("{\"a\":\"\\u003c/script\\u003e\"}"));
  EXPECT_FALSE(SafeInScript("{\"a\":\"</script>\"}"));
  EXPECT_FALSE(SafeInScript("\xE2\x80\xA8"));
}

}  // namespace
}  // namespace corvane::report
