#include "extract/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvane::extract {
namespace {

TEST(ProgressTest, FormatsDoneTotalElapsedAndEstimate) {
  EXPECT_EQ(FormatDuration(0), "0:00");
  EXPECT_EQ(FormatDuration(65.4), "1:05");
  EXPECT_EQ(FormatDuration(3723), "1:02:03");
  EXPECT_EQ(ProgressText(0, 4, 0.2), "0/4 units, 0:00 elapsed");
  EXPECT_EQ(ProgressText(1, 4, 10), "1/4 units, 0:10 elapsed, about 0:30 left");
  EXPECT_EQ(ProgressText(4, 4, 40), "4/4 units, 0:40 elapsed");
}

TEST(ProgressTest, TerminalLineIsRewrittenAndClearedPlainOutputStaysShort) {
  std::ostringstream terminal;
  Progress shown(terminal, 2, /*terminal=*/true, /*enabled=*/true);
  shown.UnitDone();
  shown.UnitDone();
  shown.Finish();
  EXPECT_EQ(terminal.str().substr(0, 18), "\r\x1b[K1/2 units, 0:0");
  EXPECT_NE(terminal.str().find("\r\x1b[K2/2 units, 0:0"), std::string::npos);
  EXPECT_EQ(terminal.str().substr(terminal.str().size() - 4), "\r\x1b[K");

  std::ostringstream plain, quiet;
  Progress log(plain, 2, false, true);
  Progress off(quiet, 2, true, false);
  for (Progress* p : {&log, &off}) {
    p->UnitDone();
    p->UnitDone();
    p->Finish();
  }
  EXPECT_EQ(plain.str(), "");  // a plain line only every ten seconds
  EXPECT_EQ(quiet.str(), "");
}

}  // namespace
}  // namespace corvane::extract
