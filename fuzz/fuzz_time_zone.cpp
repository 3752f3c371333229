// A time zone from any bytes: a TZif file when they begin "TZif", else a
// POSIX TZ rule (a TZif file's footer). A zone that reads gives an offset
// within 25 hours at any instant, and the charts' ticks over spans of its
// local time ascend within the span, a bounded number of them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "time/time_ticks.h"
#include "time/time_zone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto zone = input.substr(0, 4) == "TZif" ? tessivo::TimeZone::from_tzif("fuzz", input)
                                                 : tessivo::TimeZone::from_rule("fuzz", input);
  if (!zone) return 0;
  constexpr std::int64_t kInstants[] = {INT64_MIN, -(std::int64_t{1} << 62), -8640000000000,
                                        -2147483649, 0, 843480031, 2147483648, 2531606400,
                                        8640000000000, INT64_MAX};
  for (const std::int64_t t : kInstants) {
    const std::int32_t offset = zone->offset(t);
    if (offset < -89999 || offset > 93599) __builtin_trap();
  }
  const tessivo::TraceTime clock(0, *zone);
  for (const double low : {-8.7e12, -2.2e9, 0.0, 843480031.5, 2.5e9, 8.6e12}) {
    for (const double span : {0.004, 59.0, 7200.0, 200000.0, 4e6, 4e7, 3e9}) {
      for (const bool whole : {false, true}) {
        const auto ticks = tessivo::time_ticks(clock, low, low + span, 8, whole);
        if (ticks.size() > 10 * 8 + 100) __builtin_trap();
        for (std::size_t k = 0; k < ticks.size(); ++k) {
          const double time = ticks[k].time;
          if (!(time >= low - 1e-3 && time <= low + span + 1e-3)) __builtin_trap();
          if (k > 0 && !(ticks[k].time > ticks[k - 1].time)) __builtin_trap();
          if (ticks[k].label.empty()) __builtin_trap();
        }
      }
      if (clock.instant(static_cast<std::int64_t>(low)).empty()) __builtin_trap();
    }
  }
  return 0;
}
