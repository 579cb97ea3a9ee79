/*
 * Checks that Fatal writes its dated line to the stream it is given and hands status 1 back to its
 * caller.
 */
#include "cli/logger.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testing/run_binary.h"

namespace corvane::cli {
namespace {

TEST(LoggerTest, WritesDatePrefixedLineAndReturnsFatalStatus) {
  std::ostringstream err;
  EXPECT_EQ(Fatal(err, "Error: something broke"), 1);
  EXPECT_TRUE(testing::IsFatalLine(err.str(), "Error: something broke")) << err.str();
}

}  // namespace
}  // namespace corvane::cli
