/*
 * Checks the three float formatters by exact text. One table runs each value through both
 * shortest-digit forms, so their different layout limits show side by side, and a separate test
 * covers fixed precision with its rounding and special values.
 */
#include "base/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::base {
namespace {

struct FloatCase {
  double value;
  const char* json;
  const char* goV;
};

class NumberFormatTest : public testing::TestWithParam<FloatCase> {};

TEST_P(NumberFormatTest, JSONAndPercentVForms) {
  EXPECT_EQ(FormatJSONFloat(GetParam().value), GetParam().json);
  EXPECT_EQ(FormatGoFloat(GetParam().value), GetParam().goV);
}

// 1e6 and 1e20 are positional in JSON but exponential in the other form, which switches at
// exponent 6; 123456, with exponent 5, is the same in both. 1e-7 shows the exponent widths, one
// digit against two.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormatTest,
    testing::Values(FloatCase{0.0, "0", "0"}, FloatCase{-0.0, "-0", "-0"},
                    FloatCase{0.85, "0.85", "0.85"}, FloatCase{100, "100", "100"},
                    FloatCase{0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
                    FloatCase{1e-6, "0.000001", "1e-06"}, FloatCase{1e-7, "1e-7", "1e-07"},
                    FloatCase{1.5e-7, "1.5e-7", "1.5e-07"}, FloatCase{1e-10, "1e-10", "1e-10"},
                    FloatCase{1e21, "1e+21", "1e+21"}, FloatCase{2.5e300, "2.5e+300", "2.5e+300"},
                    FloatCase{1e20, "100000000000000000000", "1e+20"},
                    FloatCase{1e6, "1000000", "1e+06"}, FloatCase{123456, "123456", "123456"},
                    FloatCase{0.0001, "0.0001", "0.0001"}, FloatCase{0.00001, "0.00001", "1e-05"},
                    FloatCase{-1.25, "-1.25", "-1.25"}));

TEST(FormatFixedTest, RoundsExactBinaryValueHalfToEven) {
  EXPECT_EQ(FormatFixed(0.5, 0), "0");
  EXPECT_EQ(FormatFixed(1.5, 0), "2");
  EXPECT_EQ(FormatFixed(0.00005, 4), "0.0001");  // 0.00005 is slightly above the tie in binary
  EXPECT_EQ(FormatFixed(0.125, 2), "0.12");
  EXPECT_EQ(FormatFixed(1.0, 4), "1.0000");
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 1), "+Inf");
  EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 1), "-Inf");
  EXPECT_EQ(FormatFixed(std::nan(""), 3), "NaN");
}

}  // namespace
}  // namespace corvane::base
