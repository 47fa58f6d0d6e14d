#include "platform/clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/screen.h"

namespace dov::clock {
namespace {
const auto start_time = std::chrono::steady_clock::now();
}

double tick_ms() {
  static const double ms = [] {
    if (const char* v = std::getenv("DOV_TICK_MS")) {
      char* end = nullptr;
      double d = std::strtod(v, &end);
      if (end != v && d >= 0) return d;
    }
    return 1000.0 / 18.2;
  }();
  return ms;
}

std::uint32_t ticks() {
  const double ms = tick_ms();
  if (ms <= 0) return 0;
  const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_time);
  return static_cast<std::uint32_t>(elapsed.count() / ms);
}

void wait_ticks(unsigned n) {
  screen::flush();
  const double ms = tick_ms() * n;
  if (ms > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

long time_of_day() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
}

}  // namespace dov::clock
