#include "base/git_process.h"

#include <gtest/gtest.h>

namespace corvane::base {
namespace {

TEST(GitComplaintTest, PicksTheFatalLine) {
  EXPECT_EQ(GitComplaint("warning: x\nfatal: bad revision 'HEAD'\n"), "bad revision 'HEAD'");
  EXPECT_EQ(GitComplaint("error: one\nhint: two\n"), "one");
  EXPECT_EQ(GitComplaint("something odd\n\n"), "something odd");
  EXPECT_EQ(GitComplaint(""), "");
}

}  // namespace
}  // namespace corvane::base
