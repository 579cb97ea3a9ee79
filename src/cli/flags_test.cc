/*
 * Checks the command line from outside: arguments go through ParseFlags into a Flags, and the
 * tests look at the returned status, the exact error line or the members that were written. Three
 * parameterized suites feed tables of cases for errors, integers and floats, with -top and
 * -git-weight standing in for their kinds in the two value suites. Plain tests then cover
 * defaults, repeated flags, stopping and help. The last tests compare Quote and UsageText with
 * exact text, so a change of a single space or escape in user-visible output shows up here.
 */
#include "cli/flags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::cli {
namespace {

// Taking a vector lets the tests write the arguments as a braced list. ParseFlags sees it through
// a span that is valid only during the call, which is enough because the outcome holds its error
// line as its own string.
ParseOutcome parse(const std::vector<std::string>& args, Flags& flags) {
  return ParseFlags(args, flags);
}

// ---- Syntax errors: the exact line ------------------------------------------------------------

struct ErrorCase {
  // Both fields are filled by position in the table below: first the arguments as the shell would
  // split them, then the line without a newline.
  std::vector<std::string> args;
  std::string line;
};

// The fixture adds no state; it only ties the case type to the suite, so each row of the table
// runs as a test of its own.
class FlagErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Both checks are EXPECT, so a wrong status does not hide the line that came with it.
TEST_P(FlagErrorTest, ReportsExactLine) {
  Flags flags;
  ParseOutcome outcome = parse(GetParam().args, flags);
  EXPECT_EQ(outcome.status, ParseStatus::kError);
  EXPECT_EQ(outcome.errorLine, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FlagErrorTest,
    ::testing::Values(
        ErrorCase{{"---x"}, "bad flag syntax: ---x"}, ErrorCase{{"-=x"}, "bad flag syntax: -=x"},
        ErrorCase{{"--=x"}, "bad flag syntax: --=x"}, ErrorCase{{"-="}, "bad flag syntax: -="},
        ErrorCase{{"-x"}, "flag provided but not defined: -x"},
        ErrorCase{{"--x=1"}, "flag provided but not defined: -x"},
        ErrorCase{{"-Nodes", "a"}, "flag provided but not defined: -Nodes"},
        ErrorCase{{"-nodes"}, "flag needs an argument: -nodes"},
        ErrorCase{{"-top"}, "flag needs an argument: -top"},
        ErrorCase{{"--damping"}, "flag needs an argument: -damping"},
        ErrorCase{{"-top", "abc"}, "invalid value \"abc\" for flag -top: parse error"},
        ErrorCase{{"-top="}, "invalid value \"\" for flag -top: parse error"},
        ErrorCase{{"-top", "1.5"}, "invalid value \"1.5\" for flag -top: parse error"},
        ErrorCase{{"-top", "08"}, "invalid value \"08\" for flag -top: parse error"},
        ErrorCase{{"-top", "0x"}, "invalid value \"0x\" for flag -top: parse error"},
        ErrorCase{{"-top", "0b102"}, "invalid value \"0b102\" for flag -top: parse error"},
        ErrorCase{{"-top", "1_000"}, "invalid value \"1_000\" for flag -top: parse error"},
        ErrorCase{{"-top", "+-5"}, "invalid value \"+-5\" for flag -top: parse error"},
        ErrorCase{{"-top", " 5"}, "invalid value \" 5\" for flag -top: parse error"},
        ErrorCase{{"-top", "-"}, "invalid value \"-\" for flag -top: parse error"},
        ErrorCase{{"-max-iter", "9223372036854775808"},
                  "invalid value \"9223372036854775808\" for flag -max-iter: value out of range"},
        ErrorCase{{"-top", "-9223372036854775809"},
                  "invalid value \"-9223372036854775809\" for flag -top: value out of range"},
        ErrorCase{{"-top", "0x10000000000000000"},
                  "invalid value \"0x10000000000000000\" for flag -top: value out of range"},
        // The overflow is met before the bad character.
        ErrorCase{{"-top", "99999999999999999999x"},
                  "invalid value \"99999999999999999999x\" for flag -top: value out of range"},
        ErrorCase{{"-damping", "abc"}, "invalid value \"abc\" for flag -damping: parse error"},
        ErrorCase{{"-damping", "1e400"},
                  "invalid value \"1e400\" for flag -damping: value out of range"},
        ErrorCase{{"-damping", "-1e400"},
                  "invalid value \"-1e400\" for flag -damping: value out of range"},
        ErrorCase{{"-damping", "0x1p3"}, "invalid value \"0x1p3\" for flag -damping: parse error"},
        ErrorCase{{"-damping", "1_0"}, "invalid value \"1_0\" for flag -damping: parse error"},
        ErrorCase{{"-damping", "nan(1)"},
                  "invalid value \"nan(1)\" for flag -damping: parse error"},
        ErrorCase{{"-damping", "-nan"}, "invalid value \"-nan\" for flag -damping: parse error"},
        ErrorCase{{"-damping", "+NaN"}, "invalid value \"+NaN\" for flag -damping: parse error"},
        ErrorCase{{"-damping", "infinit"},
                  "invalid value \"infinit\" for flag -damping: parse error"},
        ErrorCase{{"-damping", "++1"}, "invalid value \"++1\" for flag -damping: parse error"},
        ErrorCase{{"-damping", "1e"}, "invalid value \"1e\" for flag -damping: parse error"},
        ErrorCase{{"-damping", "."}, "invalid value \".\" for flag -damping: parse error"},
        ErrorCase{{"-damping", ""}, "invalid value \"\" for flag -damping: parse error"},
        ErrorCase{{"-damping", "0.5 "}, "invalid value \"0.5 \" for flag -damping: parse error"},
        ErrorCase{{"-verbose=yes"}, "invalid boolean value \"yes\" for -verbose: parse error"},
        ErrorCase{{"--list="}, "invalid boolean value \"\" for -list: parse error"},
        ErrorCase{{"-use-git=tRUE"}, "invalid boolean value \"tRUE\" for -use-git: parse error"},
        // Values are quoted with escapes.
        ErrorCase{{"-top", "a\"b\\c"}, "invalid value \"a\\\"b\\\\c\" for flag -top: parse error"},
        ErrorCase{{"-top", "\t\n\x01\x7f"},
                  "invalid value \"\\t\\n\\x01\\x7f\" for flag -top: parse error"},
        ErrorCase{{"-top", "\xff\xc3"}, "invalid value \"\\xff\\xc3\" for flag -top: parse error"},
        ErrorCase{{"-top", "\xc3\xa9\xc2\xa0"},
                  "invalid value \"\xc3\xa9\\u00a0\" for flag -top: parse error"},
        // An error ends parsing: the later flag is never looked at.
        ErrorCase{{"-top", "x", "-bogus"}, "invalid value \"x\" for flag -top: parse error"}));

// ---- Values that parse -------------------------------------------------------------------------

struct IntCase {
  // Passed as a separate argument after -top, so the negative cases also show that a value may
  // begin with a dash.
  std::string text;
  std::int64_t value;
};

class IntFlagTest : public ::testing::TestWithParam<IntCase> {};

// The status is asserted first, because after a failed parse topK could still hold its default and
// the comparison would only mislead.
TEST_P(IntFlagTest, ParsesBasesAndSigns) {
  Flags flags;
  ASSERT_EQ(parse({"-top", GetParam().text}, flags).status, ParseStatus::kOk);
  EXPECT_EQ(flags.topK, GetParam().value);
}

// The prefix sets the base after any sign: 010 is octal 8, 0o17 is 1*8+7 = 15, 0XfF is 15*16+15 =
// 255 and 0b101 is 4+1 = 5. The last two rows reach the minimum, whose magnitude
// 9223372036854775808 fits only with the minus sign; the error table rejects the same digits
// without it.
INSTANTIATE_TEST_SUITE_P(
    Bases, IntFlagTest,
    ::testing::Values(IntCase{"0", 0}, IntCase{"00", 0}, IntCase{"7", 7}, IntCase{"+7", 7},
                      IntCase{"-7", -7}, IntCase{"0x10", 16}, IntCase{"0XfF", 255},
                      IntCase{"-0x10", -16}, IntCase{"010", 8}, IntCase{"0o17", 15},
                      IntCase{"0O17", 15}, IntCase{"0b101", 5}, IntCase{"0B11", 3},
                      IntCase{"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                      IntCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                      IntCase{"-0x8000000000000000", std::numeric_limits<std::int64_t>::min()}));

// The expected value is compared exactly, with no tolerance, so parsing has to give the same
// double as the compiler does for the literal.
struct FloatCase {
  std::string text;
  double value;
};

class FloatFlagTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatFlagTest, ParsesDecimalAndSpecialWords) {
  Flags flags;
  ASSERT_EQ(parse({"-git-weight", GetParam().text}, flags).status, ParseStatus::kOk);
  // NaN compares unequal to everything, itself included, so it needs its own check.
  if (std::isnan(GetParam().value)) {
    EXPECT_TRUE(std::isnan(flags.gitWeight));
  } else {
    EXPECT_EQ(flags.gitWeight, GetParam().value);
    // Negative and positive zero compare equal; only the sign bit shows that "-0" kept its sign.
    EXPECT_EQ(std::signbit(flags.gitWeight), std::signbit(GetParam().value));
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Too small is not an error although too large is: 1e-400 becomes 0, while the error table rejects
// 1e400. 4e-320 is below the normal range of a double but must survive as a subnormal number
// instead of turning into zero. Infinity may carry a sign and any letter case; NaN may vary in
// case, but its signed forms are in the error table.
INSTANTIATE_TEST_SUITE_P(
    Forms, FloatFlagTest,
    ::testing::Values(FloatCase{"0.5", 0.5}, FloatCase{"+0.5", 0.5}, FloatCase{"-0.5", -0.5},
                      FloatCase{".5", 0.5}, FloatCase{"5.", 5.0}, FloatCase{"7", 7.0},
                      FloatCase{"1e-6", 1e-6}, FloatCase{"1E+2", 100.0}, FloatCase{"-0", -0.0},
                      FloatCase{"0.1", 0.1}, FloatCase{"1e-400", 0.0}, FloatCase{"4e-320", 4e-320},
                      FloatCase{"Inf", kInf}, FloatCase{"+inf", kInf}, FloatCase{"-INF", -kInf},
                      FloatCase{"Infinity", kInf}, FloatCase{"-iNfInItY", -kInf},
                      FloatCase{"NaN", kNaN}, FloatCase{"nan", kNaN}, FloatCase{"NAN", kNaN}));

// The expected values are written out instead of taken from the kDefault constants, so changing a
// constant makes this test fail too.
TEST(FlagsTest, DefaultsWithoutArguments) {
  Flags flags;
  ASSERT_EQ(parse({}, flags).status, ParseStatus::kOk);
  EXPECT_EQ(flags.algorithm, "degree");
  EXPECT_EQ(flags.topK, 50);
  EXPECT_EQ(flags.dampingFactor, 0.85);
  EXPECT_EQ(flags.maxIter, 100);
  EXPECT_EQ(flags.tolerance, 1e-6);
  EXPECT_EQ(flags.gitWeight, 0.3);
  EXPECT_FALSE(flags.verbose || flags.useGit || flags.showVersion || flags.showInfo ||
               flags.listAlgos || flags.generateConfig);
  EXPECT_TRUE(flags.nodesFile.empty() && flags.edgesFile.empty() && flags.gitFile.empty() &&
              flags.configFile.empty());
}

// One command line gives all sixteen flags, mixing one and two dashes and both ways of passing a
// value. Every value differs from its default, so a flag that is accepted but does not reach its
// member is noticed. "PageRank" comes back with its capitals: parsing stores the name without
// normalizing it.
TEST(FlagsTest, SetsEveryFlagInBothSpellings) {
  Flags flags;
  ASSERT_EQ(parse({"-nodes",     "n.json",    "--edges=e.json",      "-git",        "g.json",
                   "--config",   "c.yaml",    "-algorithm=PageRank", "-top",        "5",
                   "-verbose",   "--version", "-damping=0.5",        "-max-iter",   "7",
                   "-tolerance", "1e-3",      "--use-git",           "-git-weight", "0.25",
                   "-info",      "-list",     "-generate-config"},
                  flags)
                .status,
            ParseStatus::kOk);
  EXPECT_EQ(flags.nodesFile, "n.json");
  EXPECT_EQ(flags.edgesFile, "e.json");
  EXPECT_EQ(flags.gitFile, "g.json");
  EXPECT_EQ(flags.configFile, "c.yaml");
  EXPECT_EQ(flags.algorithm, "PageRank");
  EXPECT_EQ(flags.topK, 5);
  EXPECT_EQ(flags.dampingFactor, 0.5);
  EXPECT_EQ(flags.maxIter, 7);
  EXPECT_EQ(flags.tolerance, 1e-3);
  EXPECT_EQ(flags.gitWeight, 0.25);
  EXPECT_TRUE(flags.verbose && flags.showVersion && flags.useGit && flags.showInfo &&
              flags.listAlgos && flags.generateConfig);
}

// -nodes takes the next argument whatever it looks like, so "-edges" becomes its value and
// edgesFile stays empty. Only the first equals sign separates name from value: -config=a=b yields
// "a=b". An empty value after the sign, as in -git=, is accepted for a string flag.
TEST(FlagsTest, ValueMayStartWithDashOrBeEmptyOrHoldEquals) {
  Flags flags;
  ASSERT_EQ(parse({"-nodes", "-edges", "-top", "-5", "-git=", "-config=a=b"}, flags).status,
            ParseStatus::kOk);
  EXPECT_EQ(flags.nodesFile, "-edges");
  EXPECT_EQ(flags.edgesFile, "");
  EXPECT_EQ(flags.topK, -5);
  EXPECT_EQ(flags.gitFile, "");
  EXPECT_EQ(flags.configFile, "a=b");
}

TEST(FlagsTest, BooleanTakesTwelveSpellings) {
  // Each word gets a new Flags, so a true left by the previous word cannot hide one that was not
  // stored.
  for (const char* word : {"1", "t", "T", "TRUE", "true", "True"}) {
    Flags flags;
    ASSERT_EQ(parse({std::string("-verbose=") + word}, flags).status, ParseStatus::kOk) << word;
    EXPECT_TRUE(flags.verbose) << word;
  }
  for (const char* word : {"0", "f", "F", "FALSE", "false", "False"}) {
    Flags flags;
    // Starting from true, and setting it again with a bare -verbose, means the final false can
    // only come from the word under test.
    flags.verbose = true;
    ASSERT_EQ(parse({"-verbose", std::string("--verbose=") + word}, flags).status, ParseStatus::kOk)
        << word;
    EXPECT_FALSE(flags.verbose) << word;
  }
}

// The two spellings are mixed on purpose: repeats count as the same flag whether the value follows
// "=" or comes as the next argument, and with one dash or two.
TEST(FlagsTest, LastValueWins) {
  Flags flags;
  ASSERT_EQ(parse({"-top", "5", "-top=6", "-algorithm", "a", "--algorithm", "b"}, flags).status,
            ParseStatus::kOk);
  EXPECT_EQ(flags.topK, 6);
  EXPECT_EQ(flags.algorithm, "b");
}

// A lone dash and an empty string count as operands, not as flags. In the last list -verbose does
// not take "false" as its value, since a boolean reads one only after "=", so "false" is the
// operand that ends parsing.
TEST(FlagsTest, StopsAtFirstNonFlag) {
  // Each list sets -nodes, then stops before "-top 5".
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-nodes", "n", "extra", "-top", "5"},
           {"-nodes", "n", "-", "-top", "5"},
           {"-nodes", "n", "--", "-top", "5"},
           {"-nodes", "n", "", "-top", "5"},
           {"-nodes", "n", "-verbose", "false", "-top", "5"},
       }) {
    Flags flags;
    ASSERT_EQ(parse(args, flags).status, ParseStatus::kOk) << args[2];
    EXPECT_EQ(flags.nodesFile, "n");
    // topK still at its default of 50 proves that the trailing -top 5 was not read.
    EXPECT_EQ(flags.topK, 50) << args[2];
  }
  // "--" is consumed, so a following "--" is not a flag either, and nothing after it is a
  // syntax error.
  Flags flags;
  EXPECT_EQ(parse({"--", "---x", "-bogus"}, flags).status, ParseStatus::kOk);
}

// The unknown flag after each spelling would be an error if it were reached, so kHelp shows that
// parsing ends at the help request. The value in -help=1 makes no difference.
TEST(FlagsTest, HelpInFourSpellingsAndWithValue) {
  for (const char* arg : {"-h", "-help", "--h", "--help", "-help=1"}) {
    Flags flags;
    EXPECT_EQ(parse({arg, "-bogus"}, flags).status, ParseStatus::kHelp) << arg;
  }
  // An error before the help request wins; a help request after a non-flag is never seen.
  Flags flags;
  EXPECT_EQ(parse({"-bogus", "-h"}, flags).status, ParseStatus::kError);
  EXPECT_EQ(parse({"x", "-h"}, flags).status, ParseStatus::kOk);
}

// The cases go from plain text to characters that are valid but not printable, then to bytes that
// are not valid UTF-8. The first kind of escape shows a code point, the second shows each byte by
// itself.
TEST(QuoteTest, EscapesLikeTheErrorLinesShowValues) {
  EXPECT_EQ(Quote(""), "\"\"");
  EXPECT_EQ(Quote("plain text"), "\"plain text\"");
  EXPECT_EQ(Quote("\a\b\f\n\r\t\v"), "\"\\a\\b\\f\\n\\r\\t\\v\"");
  // The length is given explicitly because a string built from the literal alone would end before
  // the zero byte and be empty.
  EXPECT_EQ(Quote(std::string("\0", 1)), "\"\\x00\"");
  // Printable characters of two, three and four bytes pass through unescaped.
  EXPECT_EQ(Quote("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"),
            "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"");
  // The two bytes are decoded before escaping: c2 gives 2 and 85 gives 5, so 2*64+5 = 133, which
  // is 0x85.
  EXPECT_EQ(Quote("\xc2\x85"), "\"\\u0085\"");                       // C1 control
  EXPECT_EQ(Quote("\xe2\x80\x8b"), "\"\\u200b\"");                   // zero-width space
  EXPECT_EQ(Quote("\xef\xbb\xbf"), "\"\\ufeff\"");                   // byte order mark
  // Code points above ffff do not fit in four digits and take the eight-digit form.
  EXPECT_EQ(Quote("\xf3\xb0\x80\x80"), "\"\\U000f0000\"");           // private use, plane 15
  EXPECT_EQ(Quote("\xef\xbf\xbd"), "\"\xef\xbf\xbd\"");              // U+FFFD is printable
  EXPECT_EQ(Quote("\xed\xa0\x80"), "\"\\xed\\xa0\\x80\"");           // encoded surrogate
  EXPECT_EQ(Quote("\xc0\xaf"), "\"\\xc0\\xaf\"");                    // overlong form
  EXPECT_EQ(Quote("\xe2\x82"), "\"\\xe2\\x82\"");                    // truncated sequence
  EXPECT_EQ(Quote("\xf4\x90\x80\x80"), "\"\\xf4\\x90\\x80\\x80\"");  // beyond U+10FFFF
}

// ---- Usage text ------------------------------------------------------------------------------

std::string readFile(const std::string& path) {
  // Binary mode keeps line endings as stored. A file that cannot be opened yields an empty string,
  // which the caller has to check for.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(UsageTest, MatchesReferenceTextWithNameInFourPlaces) {
  // The reference file marks each place for the program name with %s; CORVANE_SOURCE_DIR must be
  // defined by the build for the path to resolve.
  std::string reference =
      readFile(std::string(CORVANE_SOURCE_DIR) + "/tests/testdata/cli/usage.txt");
  // Stops here when the file is missing, before the comparison could fail with a less helpful
  // message.
  ASSERT_FALSE(reference.empty());
  std::string expected;
  std::size_t count = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    // On the last character compare looks at just the one that is left, so it does not match and
    // does not read past the end.
    if (reference.compare(i, 2, "%s") == 0) {
      expected += "./my corvane";
      // Skips the "s"; the loop's own increment has then moved past both characters of the marker.
      ++i;
      ++count;
    } else {
      expected += reference[i];
    }
  }
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(UsageText("./my corvane"), expected);
}

TEST(UsageTest, GapsBetweenFlagAndDescription) {
  // The gap after each flag line's name and kind word, -nodes to -version.
  const std::vector<std::size_t> gaps{4, 4, 4, 12, 9, 11, 2, 5, 6, 3, 10, 13, 13, 10};
  // The one-letter name keeps the usage and example lines from starting with two spaces and a
  // dash, which is how flag lines are recognized below.
  std::istringstream lines(UsageText("x"));
  std::vector<std::size_t> found;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) continue;
    // The search starts after the two spaces and the dash. For "  -nodes string    Path" it finds
    // index 8; the next character is not a space, so nameEnd moves on to 15, the text starts at 19
    // and the gap is 4. For "  -use-git" the name ends at 10 with another space behind it, so no
    // kind word is skipped and the gap is 11.
    std::size_t nameEnd = line.find(' ', 3);
    // Skip the kind word when there is one (a single space after the name).
    if (line[nameEnd + 1] != ' ') nameEnd = line.find(' ', nameEnd + 1);
    std::size_t textStart = line.find_first_not_of(' ', nameEnd);
    found.push_back(textStart - nameEnd);
  }
  // Comparing whole lists also fixes the number of flag lines and their order.
  EXPECT_EQ(found, gaps);
}

}  // namespace
}  // namespace corvane::cli
