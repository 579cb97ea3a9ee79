/*
 * Pins the writer's output byte for byte. Two parameterized suites feed tables of inputs to
 * AppendJSONString and JSONWriter::Float, and two plain tests drive JSONWriter through nested
 * containers and through non-finite floats. Every case builds its own string or writer, so no
 * state passes between cases. Float and document checks look at Status() as well as the text,
 * since an unsupported number is reported there.
 */
#include "base/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace corvane::base {
namespace {

// Both members are std::string so that a case can hold a NUL byte: the "\0\x01\x1f" row passes its
// length, 3, where a plain literal would end at the first byte.
struct StringCase {
  std::string input;
  std::string want;  // the quoted form
};

class JSONStringTest : public ::testing::TestWithParam<StringCase> {};

TEST_P(JSONStringTest, Escapes) {
  // Starting from non-empty text proves that the function appends: for empty input the result must
  // be prefix"" with the earlier bytes intact.
  std::string out = "prefix";
  AppendJSONString(out, GetParam().input);
  EXPECT_EQ(out, "prefix" + GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JSONStringTest,
    ::testing::Values(
        StringCase{"", R"("")"}, StringCase{"plain text/path.c", R"("plain text/path.c")"},
        StringCase{"a\"b\\c", R"("a\"b\\c")"}, StringCase{"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        StringCase{std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        StringCase{"\x7f", "\"\x7f\""},  // DEL is not a control character here
        StringCase{"<a href=x>&", R"("\u003ca href=x\u003e\u0026")"},
        StringCase{"\xe2\x80\xa8|\xe2\x80\xa9", R"("\u2028|\u2029")"},
        // Valid multi-byte characters pass through: U+00E9, U+20AC, U+D7FF, U+FFFD, U+1F600,
        // U+10FFFF.
        StringCase{
            "\xc3\xa9\xe2\x82\xac\xed\x9f\xbf\xef\xbf\xbd\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
            "\"\xc3\xa9\xe2\x82\xac\xed\x9f\xbf\xef\xbf\xbd\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\""},
        // Each byte that is not part of valid UTF-8 becomes one \ufffd.
        StringCase{"a\xff"
                   "b",
                   R"("a\ufffdb")"},
        StringCase{"\x80", R"("\ufffd")"},
        StringCase{"\xc0\xaf", R"("\ufffd\ufffd")"},            // overlong '/'
        StringCase{"\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},  // overlong, 3 bytes
        StringCase{"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // encoded surrogate U+D800
        StringCase{"\xf0\x8f\xbf\xbf", R"("\ufffd\ufffd\ufffd\ufffd")"},  // overlong, 4 bytes
        StringCase{"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // above U+10FFFF
        StringCase{"\xf5\x80\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        StringCase{"x\xe2\x82", R"("x\ufffd\ufffd")"},  // truncated at the end
        StringCase{"\xc3(", R"("\ufffd(")"},            // bad continuation
        StringCase{"\xe2\x80<", R"("\ufffd\ufffd\u003c")"},
        StringCase{"\xf0\x9f\x98\xc3\xa9", "\"\\ufffd\\ufffd\\ufffd\xc3\xa9\""}));

struct FloatCase {
  double value;
  std::string want;
};

class JSONFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(JSONFloatTest, WritesShortestForm) {
  JSONWriter w;
  w.Float(GetParam().value);
  EXPECT_FALSE(w.Status());
  EXPECT_EQ(w.Text(), GetParam().want);
}

// The rows straddle both layout limits: 0.000001 stays positional while 0.0000001 becomes 1e-7,
// and 1e20 is written out while 1e21 becomes 1e+21. The last two positive extremes are the
// smallest subnormal and the largest finite double.
INSTANTIATE_TEST_SUITE_P(
    Table, JSONFloatTest,
    ::testing::Values(FloatCase{0.0, "0"}, FloatCase{-0.0, "-0"}, FloatCase{0.85, "0.85"},
                      FloatCase{100.0, "100"}, FloatCase{-1.5, "-1.5"},
                      FloatCase{0.1 + 0.2, "0.30000000000000004"},
                      FloatCase{2.0 / 3.0, "0.6666666666666666"}, FloatCase{0.000001, "0.000001"},
                      FloatCase{0.0000001, "1e-7"}, FloatCase{0.00000015, "1.5e-7"},
                      FloatCase{1e-10, "1e-10"}, FloatCase{1e20, "100000000000000000000"},
                      FloatCase{1e21, "1e+21"}, FloatCase{2.5e300, "2.5e+300"},
                      FloatCase{-1e-7, "-1e-7"}, FloatCase{5e-324, "5e-324"},
                      FloatCase{1.7976931348623157e308, "1.7976931348623157e+308"}));

TEST(JSONWriterTest, BuildsCompactNestedDocument) {
  JSONWriter w;
  w.BeginObject();
  w.Key("a");
  // The minimum has no positive counterpart in 64 bits, so formatting it by negating first would
  // overflow.
  w.Int(std::numeric_limits<std::int64_t>::min());
  w.Key("b");
  w.BeginArray();
  w.String("x");
  w.Bool(true);
  // Empty containers between other elements check the comma state on both sides: {} needs a comma
  // before it, and closing [] must return to the outer array so that -1 gets one too.
  w.BeginObject();
  w.EndObject();
  w.BeginArray();
  w.EndArray();
  w.Int(-1);
  w.EndArray();
  w.Key("<k>");
  w.Bool(false);
  w.EndObject();
  EXPECT_FALSE(w.Status());
  EXPECT_EQ(w.Text(),
            R"({"a":-9223372036854775808,"b":["x",true,{},[],-1],"\u003ck\u003e":false})");
}

TEST(JSONWriterTest, RecordsFirstNonFiniteFloat) {
  const struct {
    double first;
    const char* want;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), "json: unsupported value: NaN"},
      {std::numeric_limits<double>::infinity(), "json: unsupported value: +Inf"},
      {-std::numeric_limits<double>::infinity(), "json: unsupported value: -Inf"},
  };
  for (const auto& c : cases) {
    JSONWriter w;
    w.BeginArray();
    w.Float(1.0);
    w.Float(c.first);
    // This second bad value must not replace the recorded one. The NaN and +Inf rows prove it,
    // since overwriting would leave -Inf; in the third row both values are the same.
    w.Float(-std::numeric_limits<double>::infinity());
    w.EndArray();
    EXPECT_EQ(w.Status().Text(), c.want);
  }
}

}  // namespace
}  // namespace corvane::base
