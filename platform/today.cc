/*
 * Turns the system clock into local calendar fields, giving a default value when the conversion
 * fails.
 */
#include <ctime>

#include "platform/clock.h"

namespace dov::clock {

date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  // tm counts years from 1900 and months from zero: 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

date_time now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
          static_cast<std::int64_t>(t)};
}

}  // namespace dov::clock
