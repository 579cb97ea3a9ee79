#include "gitfreq/gitfreq_main.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>

#include "testing/run_binary.h"

namespace corvane::gitfreq {
namespace {

// With nothing on PATH, git cannot be found; the message says so instead of "not a repository".
TEST(GitFreqMainTest, ReportsMissingGit) {
  testing::TempDir empty;
  const char* old = std::getenv("PATH");
  std::string saved = old != nullptr ? old : "";
  ::setenv("PATH", empty.path().c_str(), 1);
  std::ostringstream out;
  std::ostringstream err;
  int status = Main({"corvane-gitfreq", "-repo", empty.path()}, out, err);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(testing::IsFatalLine(err.str(), "Error: git is not installed or not on PATH"))
      << err.str();
}

}  // namespace
}  // namespace corvane::gitfreq
