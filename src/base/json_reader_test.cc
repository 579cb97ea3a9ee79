/*
 * Checks the pull reader by turning its event stream into one line of text and comparing that line
 * with a literal. Most parsing tests go through dump, which runs the same input under both scan
 * modes and demands equal output, so an expected string written once covers both. Tests of nesting
 * depth, text stability and the release hook look at properties that a plain comparison of events
 * would not show. The last two tests leave the reader out and call the number converters directly
 * on raw number text.
 */
#include "base/json_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace corvane::base {
namespace {

// Renders the whole event stream: "{", "}", "[", "]", "k:<key>", "s:<string>", "n:<number>",
// "true", "false", "null", ending in "END" or "ERROR <text>".
std::string dumpWith(std::string_view json, JsonScan scan) {
  JsonReader reader(json, scan);
  std::string out;
  // Only kEnd and kError leave the loop, so a reader that gave neither would make the test run on
  // without end.
  for (;;) {
    JsonEvent event = reader.Next();
    std::string item;
    switch (event) {
      case JsonEvent::kBeginObject:
        item = "{";
        break;
      case JsonEvent::kEndObject:
        item = "}";
        break;
      case JsonEvent::kBeginArray:
        item = "[";
        break;
      case JsonEvent::kEndArray:
        item = "]";
        break;
      case JsonEvent::kKey:
        // The text is copied at once because the next call of Next() may invalidate it.
        item = "k:" + std::string(reader.Text());
        break;
      case JsonEvent::kString:
        item = "s:" + std::string(reader.Text());
        break;
      case JsonEvent::kNumber:
        item = "n:" + std::string(reader.Text());
        break;
      case JsonEvent::kTrue:
        item = "true";
        break;
      case JsonEvent::kFalse:
        item = "false";
        break;
      case JsonEvent::kNull:
        item = "null";
        break;
      case JsonEvent::kEnd:
        return out + "END";
      case JsonEvent::kError:
        return out + "ERROR " + reader.error().Text();
    }
    // The space follows each item, so END or ERROR comes after exactly one space, and an input
    // that fails at its first byte gives "ERROR ..." with nothing before it.
    out += item + " ";
  }
}

// dumpWith for both scans, which must agree.
std::string dump(std::string_view json) {
  std::string plain = dumpWith(json, JsonScan::kPlain);
  // A disagreement is reported here with the input; the plain result is returned, so the caller's
  // own check then covers both scans.
  EXPECT_EQ(dumpWith(json, JsonScan::kVector), plain) << json;
  return plain;
}

// The input is a std::string rather than a C string so that it can hold a zero byte, as the
// 11-byte case "[1]\0garbage" does.
struct Case {
  std::string json;
  std::string events;
};

TEST(JsonReaderTest, EventsKeepDuplicateKeysRawNumbersAndDecodedStrings) {
  const Case cases[] = {
      {R"({"a":1,"a":-2.50e+3,"b":[true,false,null,{}],"c":""})",
       "{ k:a n:1 k:a n:-2.50e+3 k:b [ true false null { } ] k:c s: } END"},
      {" \t\r\n[ 0 , -0.0 ,1E5 ] \n", "[ n:0 n:-0.0 n:1E5 ] END"},
      {R"("esc \"\\\/\b\f\n\r\t \u00e9\u20AC \ud83d\ude00")",
       "s:esc \"\\/\b\f\n\r\t \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80 END"},
      {"null", "null END"},
      {R"({"k\u0041y":{"x":[[]]}})", "{ k:kAy { k:x [ [ ] ] } } END"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(c.json), c.events) << c.json;
}

TEST(JsonReaderTest, InvalidUtf8AndLoneSurrogatesReadAsReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"\"a\xFF"
       "b\"",
       "s:a" + r + "b END"},
      // Each byte of a sequence that is not well-formed is replaced on its own.
      {"\"\xE2\x82\"", "s:" + r + r + " END"},
      {"\"\xC0\x80\"", "s:" + r + r + " END"},
      {"\"\xED\xA0\x80\"", "s:" + r + r + r + " END"},
      {"\"\xF4\x90\x80\x80\"", "s:" + r + r + r + r + " END"},
      {"\"ok \xF0\x9F\x98\x80 \xC3\xA9\"", "s:ok \xF0\x9F\x98\x80 \xC3\xA9 END"},
      {R"("\ud800")", "s:" + r + " END"},
      {R"("\udc00x")", "s:" + r + "x END"},
      {R"("\ud800\u0041")", "s:" + r + "A END"},
      {R"("\ud800\ud800\udc00")", "s:" + r + "\xF0\x90\x80\x80 END"},
      {"{\"\xFF\":1}", "{ k:" + r + " n:1 } END"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(c.json), c.events) << c.json;
}

TEST(JsonReaderTest, SyntaxErrorsNameLineAndColumn) {
  const Case cases[] = {
      {"", "ERROR syntax error at line 1, column 1: unexpected end of input, expected a value"},
      {"   \n  ",
       "ERROR syntax error at line 2, column 3: unexpected end of input, expected a value"},
      {"[1]x",
       "[ n:1 ] ERROR syntax error at line 1, column 4: unexpected character 'x' after the "
       "top-level value"},
      {std::string("[1]\0garbage", 11),
       "[ n:1 ] ERROR syntax error at line 1, column 4: unexpected byte 0x00 after the top-level "
       "value"},
      {"1 2",
       "n:1 ERROR syntax error at line 1, column 3: unexpected character '2' after the "
       "top-level value"},
      {"[1,]",
       "[ n:1 ERROR syntax error at line 1, column 4: expected a value, found character ']'"},
      {"{\"a\":1,}",
       "{ k:a n:1 ERROR syntax error at line 1, column 8: expected a string key, found character "
       "'}'"},
      {"{\"a\" 1}",
       "{ ERROR syntax error at line 1, column 6: expected ':' after an object key, found "
       "character "
       "'1'"},
      {"[\n  1\n  2]",
       "[ n:1 ERROR syntax error at line 3, column 3: expected ',' or ']' after an array element, "
       "found character '2'"},
      {"[01]",
       "[ n:0 ERROR syntax error at line 1, column 3: expected ',' or ']' after an array "
       "element, found character '1'"},
      {"-", "ERROR syntax error at line 1, column 2: unexpected end of input in a number"},
      {"1.",
       "ERROR syntax error at line 1, column 3: expected a digit after the decimal point, "
       "found end of input"},
      {"1e+",
       "ERROR syntax error at line 1, column 4: expected a digit in the exponent, found end "
       "of input"},
      {"tru", "ERROR syntax error at line 1, column 4: unexpected end of input in a literal"},
      {"nul1",
       "ERROR syntax error at line 1, column 4: invalid literal (expected null), found "
       "character '1'"},
      {"\"abc", "ERROR syntax error at line 1, column 5: unexpected end of input in a string"},
      {"\"a\tb\"",
       "ERROR syntax error at line 1, column 3: control character byte 0x09 in a string"},
      {R"("\x")",
       "ERROR syntax error at line 1, column 3: invalid escape character 'x' in a string"},
      {R"("\u12G4")", "ERROR syntax error at line 1, column 2: invalid \\u escape in a string"},
      {"[", "[ ERROR syntax error at line 1, column 2: unexpected end of input, expected a value"},
      {"{",
       "{ ERROR syntax error at line 1, column 2: unexpected end of input, expected an object "
       "key"},
      {"[1", "[ n:1 ERROR syntax error at line 1, column 3: unexpected end of input in an array"},
      {"'a'", "ERROR syntax error at line 1, column 1: expected a value, found character '''"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump(c.json), c.events) << c.json;
}

TEST(JsonReaderTest, NestingIsLimitedWithoutRecursion) {
  std::size_t limit = JsonReader::kMaxDepth;
  std::string ok = std::string(limit, '[') + std::string(limit, ']');
  std::string events = dump(ok);
  // Only the tail is compared, as it alone tells whether the deepest permitted nesting was
  // accepted.
  EXPECT_EQ(events.substr(events.size() - 3), "END");

  // One bracket more than the limit: the first 10000 open normally and the one in column 10001 is
  // refused.
  std::string deep(limit + 1, '[');
  events = dump(deep);
  EXPECT_EQ(events.substr(events.find("ERROR")),
            "ERROR syntax error at line 1, column 10001: nesting deeper than 10000 levels");

  // The objects are never closed, but the depth error must come at object 10001, long before the
  // end of the input is reached.
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  events = dump(objects);
  EXPECT_NE(events.find("nesting deeper than 10000 levels"), std::string::npos);
}

TEST(JsonReaderTest, StringsWithoutEscapesPointIntoTheInput) {
  // The first string holds an escape, so its decoded text cannot be a slice of the input; the
  // second has none and can.
  std::string json = R"(["plain \u00e9", "plain"])";
  JsonReader reader(json);
  ASSERT_EQ(reader.Next(), JsonEvent::kBeginArray);
  ASSERT_EQ(reader.Next(), JsonEvent::kString);
  EXPECT_FALSE(reader.TextIsStable());
  ASSERT_EQ(reader.Next(), JsonEvent::kString);
  EXPECT_TRUE(reader.TextIsStable());
  // Offset 18 is the p of the second string: the bracket, the first string with its quotes (14
  // bytes), the comma, the space and the opening quote take bytes 0 to 17.
  EXPECT_EQ(reader.Text().data(), json.data() + 18);
}

TEST(JsonReaderTest, ReleaseHookIsCalledWhileSkippingLongWhiteSpace) {
  std::string json = std::string(1000, ' ') + "1" + std::string(1000, '\n');
  std::vector<std::size_t> plainOffsets;
  // The plain scan has to come first, since its offsets are what the vector scan is compared with.
  for (JsonScan scan : {JsonScan::kPlain, JsonScan::kVector}) {
    JsonReader reader(json, scan);
    std::vector<std::size_t> offsets;
    // The lambda captures nothing, so it converts to the plain function pointer the hook takes;
    // the vector reaches it through the context pointer.
    reader.SetReleaseHook(
        [](void* context, std::size_t offset) {
          static_cast<std::vector<std::size_t>*>(context)->push_back(offset);
        },
        &offsets, 100);
    // The first call crosses the 1000 spaces and the second the 1000 newlines, so nearly all
    // progress happens inside white space.
    EXPECT_EQ(reader.Next(), JsonEvent::kNumber);
    EXPECT_EQ(reader.Next(), JsonEvent::kEnd);
    // 2001 bytes at a step of 100 leave room for about 20 reports; 19 allows for the step being
    // approximate. ASSERT stops the test here, so back() below is not reached with an empty
    // vector.
    ASSERT_GE(offsets.size(), 19u);
    for (std::size_t i = 1; i < offsets.size(); ++i) EXPECT_LT(offsets[i - 1], offsets[i]);
    EXPECT_LE(offsets.back(), json.size());
    if (scan == JsonScan::kPlain) {
      plainOffsets = offsets;
    } else {
      EXPECT_EQ(offsets, plainOffsets);
    }
  }
}

// The vector scan works on blocks of sixteen bytes: every kind of byte that ends a string or a
// run of white space is placed at every offset across the first blocks, and an error after
// newlines at every offset must name the same line and column as the plain scan (and as
// counted here).
TEST(JsonReaderTest, VectorScanAgreesWithPlainScanAtEveryBlockOffset) {
  // The last entry is a lone backslash without a closing quote: it takes the following ] as its
  // escape character, which is an error both scans must report alike.
  const std::string stops[] = {"\"",     "\\n\"",      "\x01\"", "\x1f\"", "\x7f\"",
                               "\x80\"", "\xC3\xA9\"", "\xFF\"", " \"",    "\\"};
  // Offsets 0 to 39 span two whole sixteen-byte blocks and half of a third.
  for (std::size_t at = 0; at < 40; ++at) {
    for (const std::string& stop : stops) {
      std::string json = "[\"" + std::string(at, 'a') + stop + "]";
      // The result is dropped because the comparison of the two scans inside dump is the check.
      dump(json);
      // Cutting two bytes removes the bracket and the byte before it, which is the closing quote
      // or the lone backslash, so the string is left open for each stop.
      dump(json.substr(0, json.size() - 2));  // the input ends inside the string
    }
    std::string space;
    // Cycles through the four white space bytes; only \n starts a new line, so \r and \t count as
    // ordinary columns.
    for (std::size_t i = 0; i < at; ++i) space.push_back(" \n\t\r"[i % 4]);
    std::string json = "[1," + space + "x]";
    std::size_t lastNewline = json.rfind('\n');
    std::size_t column = json.find('x') - (lastNewline == std::string::npos ? 0 : lastNewline + 1);
    std::string want = "syntax error at line " +
                       std::to_string(1 + std::count(json.begin(), json.end(), '\n')) +
                       ", column " + std::to_string(column + 1) + ": expected a value";
    EXPECT_NE(dump(json).find(want), std::string::npos) << dump(json);
    // Moves the start of the object, the length of the key and the white space before the value
    // together, so that valid input also crosses block edges in each of these places.
    EXPECT_EQ(dump(std::string(at, ' ') + "{\"" + std::string(at, 'k') + "\":" + space + "1}"),
              "{ k:" + std::string(at, 'k') + " n:1 } END");
  }
}

TEST(JsonReaderTest, IntegerRulesRejectFractionsExponentsAndOverflow) {
  struct IntCase {
    const char* text;
    JsonIntStatus status;
    std::int64_t value;
  };
  // Each end of the 64-bit range is paired with the number one beyond it. 3.0 and 1e2 are refused
  // although their values are whole, because the written form decides.
  const IntCase cases[] = {
      {"3", JsonIntStatus::kOk, 3},
      {"-0", JsonIntStatus::kOk, 0},
      {"9223372036854775807", JsonIntStatus::kOk, std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", JsonIntStatus::kOk, std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", JsonIntStatus::kOutOfRange, 0},
      {"-9223372036854775809", JsonIntStatus::kOutOfRange, 0},
      {"3.0", JsonIntStatus::kNotInteger, 0},
      {"1e2", JsonIntStatus::kNotInteger, 0},
      {"1E2", JsonIntStatus::kNotInteger, 0},
  };
  for (const IntCase& c : cases) {
    std::int64_t value = 0;
    EXPECT_EQ(ParseJsonInt64(c.text, value), c.status) << c.text;
    // The value is compared only on success; the zeros in the failing rows are fillers.
    if (c.status == JsonIntStatus::kOk) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(JsonReaderTest, FloatRulesFailOnOverflowOnlyAndRoundCorrectly) {
  double v = 0;
  // Overflow fails for either sign, and 1.8e308 lies just above the largest finite double, about
  // 1.7977e308.
  EXPECT_FALSE(ParseJsonFloat("1e400", v));
  EXPECT_FALSE(ParseJsonFloat("-1e400", v));
  EXPECT_FALSE(ParseJsonFloat("1.8e308", v));
  ASSERT_TRUE(ParseJsonFloat("1e-400", v));
  EXPECT_EQ(v, 0.0);
  ASSERT_TRUE(ParseJsonFloat("-1e-400", v));
  // -0.0 compares equal to 0.0, so the sign bit has to be tested separately to see that the minus
  // survived.
  EXPECT_TRUE(v == 0.0 && std::signbit(v));
  ASSERT_TRUE(ParseJsonFloat("4e-320", v));  // subnormal
  EXPECT_EQ(v, 4e-320);
  ASSERT_TRUE(ParseJsonFloat("1.7976931348623157e308", v));
  EXPECT_EQ(v, std::numeric_limits<double>::max());
  ASSERT_TRUE(ParseJsonFloat("0.1", v));
  EXPECT_EQ(v, 0.1);
  // Halfway between 1 and the next float, and just above it.
  ASSERT_TRUE(ParseJsonFloat("1.00000000000000011102230246251565404236316680908203125", v));
  // The text is exactly 1 + 2^-53, a tie, which goes to the neighbour with the even last bit, 1.0.
  EXPECT_EQ(v, 1.0);
  ASSERT_TRUE(ParseJsonFloat("1.00000000000000011102230246251565404236316680908203126", v));
  // The last digit is 6 instead of 5, which breaks the tie upwards to 1 + 2^-52; a converter that
  // ignored the far digits would return 1.0.
  EXPECT_EQ(v, 1.0000000000000002);
}

}  // namespace
}  // namespace corvane::base
