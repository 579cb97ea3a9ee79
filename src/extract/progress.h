// The progress line of a run: units done of the total, time elapsed, an estimate of the time
// left. On a terminal one line is rewritten in place; elsewhere a plain line is written now and
// then, so a log stays short.
#ifndef CORVANE_EXTRACT_PROGRESS_H_
#define CORVANE_EXTRACT_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace corvane::extract {

// "1:05" (minutes and seconds), "1:02:03" from an hour on.
std::string FormatDuration(double seconds);

// "12/39 units, 0:05 elapsed, about 0:11 left" (no estimate before the first unit is done).
std::string ProgressText(std::size_t done, std::size_t total, double elapsed);

class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  // `terminal`: rewrite one line in place. `enabled` false writes nothing.
  Progress(std::ostream& err, std::size_t total, bool terminal, bool enabled);

  void UnitDone();
  // Clears the line on a terminal.
  void Finish();
  double Elapsed() const;

 private:
  std::ostream& err_;
  std::size_t total_;
  std::size_t done_ = 0;
  bool terminal_;
  bool enabled_;
  bool lineShown_ = false;
  Clock::time_point start_;
  Clock::time_point lastShown_;
};

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_PROGRESS_H_
