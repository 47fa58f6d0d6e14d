// The PC timer. With DOV_TICK_MS=0 time stands still for the program:
// waits return at once and the tick count moves only by what the program
// waits or asks, so loops that wait for a tick still end.
#include "platform/clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/screen.h"

namespace dov::clock {
namespace {

constexpr double pc_tick_ms = 1000.0 / 18.2;

const auto start_time = std::chrono::steady_clock::now();
std::uint32_t still_ticks = 0;  // the count while a tick lasts 0 ms

}  // namespace

double tick_ms() {
  static const double ms = [] {
    if (const char* v = std::getenv("DOV_TICK_MS"); v && *v) {
      char* end = nullptr;
      const double d = std::strtod(v, &end);
      if (*end == '\0' && d >= 0 && d <= 60000) return d;
    }
    return pc_tick_ms;
  }();
  return ms;
}

std::uint32_t ticks() {
  const double ms = tick_ms();
  if (ms <= 0) return still_ticks++;
  const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_time);
  return static_cast<std::uint32_t>(elapsed.count() / ms);
}

void wait_ticks(unsigned n) {
  screen::flush();
  const double ms = tick_ms() * n;
  // Without a screen there is nothing to look at while waiting.
  if (ms <= 0 || !screen::has_output()) {
    still_ticks += n;
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

long time_of_day() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
}

}  // namespace dov::clock
