#pragma once
// What the window benches measure: times on the monotonic clock, memory of
// the process, and how long the window went without answering.

#include <sys/resource.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace windowbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The peak resident size so far, in megabytes.
inline double PeakMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The resident size now, in megabytes.
inline double ResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// The ticks of a timer tell how long the window went without answering.
class LStallMeter {
public:
  LStallMeter() {
    ticks_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      const auto now = Clock::now();
      if (measuring_) longest_ = std::max(longest_, Seconds(last_, now));
      last_ = now;
    });
    ticks_.Start(10);
  }
  void Begin() {
    last_ = Clock::now();
    longest_ = 0;
    measuring_ = true;
  }
  // The longest gap until `at`, the one that ends there included.
  double End(Clock::time_point at = Clock::now()) {
    measuring_ = false;
    return std::max(longest_, Seconds(last_, at));
  }

private:
  wxTimer ticks_;
  Clock::time_point last_;
  double longest_ = 0;
  bool measuring_ = false;
};

}  // namespace windowbench
