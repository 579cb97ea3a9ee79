// Progress reporting. The estimate assumes the remaining units take as long on average as the
// finished ones. A terminal line is redrawn at most ten times a second; plain lines come every
// ten seconds, so a short run writes none.
#include "extract/progress.h"

#include <cmath>
#include <cstdio>

#include "cli/logger.h"

namespace corvane::extract {
namespace {

constexpr double kTerminalInterval = 0.1;
constexpr double kPlainInterval = 10.0;

}  // namespace

std::string FormatDuration(double seconds) {
  auto total = static_cast<long long>(std::isfinite(seconds) && seconds > 0 ? seconds + 0.5 : 0);
  char buffer[48];
  if (total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
  }
  return buffer;
}

std::string ProgressText(std::size_t done, std::size_t total, double elapsed) {
  std::string text = std::to_string(done) + "/" + std::to_string(total) + " units, " +
                     FormatDuration(elapsed) + " elapsed";
  if (done > 0 && done < total) {
    double left = elapsed / static_cast<double>(done) * static_cast<double>(total - done);
    text += ", about " + FormatDuration(left) + " left";
  }
  return text;
}

Progress::Progress(std::ostream& err, std::size_t total, bool terminal, bool enabled)
    : err_(err),
      total_(total),
      terminal_(terminal),
      enabled_(enabled),
      start_(Clock::now()),
      lastShown_(start_) {}

double Progress::Elapsed() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

void Progress::UnitDone() {
  ++done_;
  if (!enabled_) return;
  Clock::time_point now = Clock::now();
  double sinceShown = std::chrono::duration<double>(now - lastShown_).count();
  bool last = done_ == total_;
  if (terminal_) {
    if (sinceShown < kTerminalInterval && !last && lineShown_) return;
    cli::WriteText(err_, "\r\x1b[K" + ProgressText(done_, total_, Elapsed()));
    lineShown_ = true;
  } else {
    if (sinceShown < kPlainInterval) return;
    cli::WriteText(err_, ProgressText(done_, total_, Elapsed()) + "\n");
  }
  lastShown_ = now;
}

void Progress::Finish() {
  if (enabled_ && terminal_ && lineShown_) cli::WriteText(err_, "\r\x1b[K");
  lineShown_ = false;
}

}  // namespace corvane::extract
