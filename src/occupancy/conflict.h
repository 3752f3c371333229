#pragma once

#include <cstdint>

namespace tessivo {

// What an insertion into a processor's occupancy answers: kNoConflict when
// the interval was entered, otherwise the owner (a task id) of a recorded
// interval that conflicts with it. kNoConflict lies outside the 32-bit range,
// so no task id can take it, not even 0.
using Conflict = std::int64_t;
inline constexpr Conflict kNoConflict = std::int64_t{INT32_MIN} - 1;

}  // namespace tessivo
