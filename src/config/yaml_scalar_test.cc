/*
 * Table-driven checks that pin down how unquoted scalar text is classified and converted to
 * integers and doubles. Each table row pairs a text with its expected result, and a loop passes it
 * to the resolver or parser, printing the text when a check fails. The parsers return a status and
 * write their result through a reference, so the numeric tests compare the value only after a kOk
 * status. The quoting and literal-block rules are not exercised here.
 */
#include "config/yaml_scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::config::internal {
namespace {

// Timestamp, base-60 and "1_000.5" texts resolve to strings here; only NeedsQuotes treats them
// specially. "-.nan" is a string because a sign is accepted before .inf but not before .nan.
TEST(YamlScalarTest, ResolvesPlainScalars) {
  struct Case {
    const char* text;
    ScalarKind kind;
  };
  // clang-format off
  const Case cases[] = {
      {"", ScalarKind::kNull}, {"~", ScalarKind::kNull}, {"Null", ScalarKind::kNull},
      {"nULL", ScalarKind::kString}, {"TRUE", ScalarKind::kBool}, {"tRUE", ScalarKind::kString},
      {"y", ScalarKind::kBool}, {"NO", ScalarKind::kBool}, {"oN", ScalarKind::kString},
      {"yES", ScalarKind::kString}, {"-12", ScalarKind::kInt}, {"+0x1F", ScalarKind::kInt},
      {"0o17", ScalarKind::kInt}, {"0b1_0", ScalarKind::kInt}, {"010", ScalarKind::kInt},
      {"1__0", ScalarKind::kString}, {"_1", ScalarKind::kString}, {"1_", ScalarKind::kString},
      {"0x", ScalarKind::kString}, {"0xg", ScalarKind::kString}, {"0b2", ScalarKind::kString},
      {"1.5", ScalarKind::kFloat}, {"-.5", ScalarKind::kFloat}, {"1.", ScalarKind::kFloat},
      {"1e3", ScalarKind::kFloat}, {"1e", ScalarKind::kString}, {"1.5.2", ScalarKind::kString},
      {".", ScalarKind::kString}, {"-.INF", ScalarKind::kFloat}, {".NaN", ScalarKind::kFloat},
      {"-.nan", ScalarKind::kString}, {".Nan", ScalarKind::kString},
      {"1_000.5", ScalarKind::kString}, {"1:20", ScalarKind::kString},
      {"2001-12-14", ScalarKind::kString}, {"inf", ScalarKind::kString},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(ResolvePlain(c.text), c.kind) << c.text;
}

TEST(YamlScalarTest, ParsesIntegers) {
  struct Case {
    const char* text;
    NumberStatus status;
    std::int64_t value;
  };
  // The limits are asymmetric: magnitude 9223372036854775808 fits only with a minus sign. The
  // 23-digit row overflows even the unsigned 64-bit magnitude, yet must report kOutOfRange, not
  // kNotNumber.
  const Case cases[] = {
      {"0", NumberStatus::kOk, 0},
      {"-0b101", NumberStatus::kOk, -5},
      {"0x7fffffffffffffff", NumberStatus::kOk, std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", NumberStatus::kOk, std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", NumberStatus::kOutOfRange, 0},
      {"-9223372036854775809", NumberStatus::kOutOfRange, 0},
      {"99999999999999999999999", NumberStatus::kOutOfRange, 0},
      {"1_000_000", NumberStatus::kOk, 1000000},
      {"010", NumberStatus::kOk, 10},
      {"0o777", NumberStatus::kOk, 511},
      {"1.0", NumberStatus::kNotNumber, 0},
      {"", NumberStatus::kNotNumber, 0},
      {"-", NumberStatus::kNotNumber, 0},
  };
  for (const Case& c : cases) {
    std::int64_t value = 0;
    EXPECT_EQ(ParseInt(c.text, value), c.status) << c.text;
    // Failing rows carry a placeholder 0, since ParseInt leaves its output untouched on failure.
    if (c.status == NumberStatus::kOk) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(YamlScalarTest, ParsesFloats) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    NumberStatus status;
    double value;
  };
  // Twenty nines exceed 64 bits but still parse, because decimal integers are converted as
  // floating-point text. For "0.0000001e-320", six zeros after the point give position -6, and -6
  // - 320 is not positive, so it underflows to 0; "1e400" gives 1 + 400 and is out of range.
  const Case cases[] = {
      {"0.85", NumberStatus::kOk, 0.85},
      {"1e-06", NumberStatus::kOk, 1e-6},
      {"+1E+3", NumberStatus::kOk, 1000.0},
      {"-.5", NumberStatus::kOk, -0.5},
      {"7", NumberStatus::kOk, 7.0},
      {"0x10", NumberStatus::kOk, 16.0},
      {"-1_0", NumberStatus::kOk, -10.0},
      {"99999999999999999999", NumberStatus::kOk, 1e20},
      {".inf", NumberStatus::kOk, kInf},
      {"-.Inf", NumberStatus::kOk, -kInf},
      {"1e400", NumberStatus::kOutOfRange, 0},
      {"-1e400", NumberStatus::kOutOfRange, 0},
      {"1e-400", NumberStatus::kOk, 0.0},
      {"0.0000001e-320", NumberStatus::kOk, 0.0},
      {"4.9406564584124654e-324", NumberStatus::kOk, std::numeric_limits<double>::denorm_min()},
      {"abc", NumberStatus::kNotNumber, 0},
      {"1_0.5", NumberStatus::kNotNumber, 0},
  };
  for (const Case& c : cases) {
    // No successful row expects -1, so a kOk that forgot to store its result would be caught.
    double value = -1;
    EXPECT_EQ(ParseFloat(c.text, value), c.status) << c.text;
    if (c.status == NumberStatus::kOk) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // NaN compares unequal to itself, so it cannot be a table row checked with EXPECT_EQ.
  double nan = 0;
  EXPECT_EQ(ParseFloat(".NAN", nan), NumberStatus::kOk);
  EXPECT_TRUE(std::isnan(nan));
}

}  // namespace
}  // namespace corvane::config::internal
