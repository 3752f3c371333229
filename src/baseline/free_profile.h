#pragma once

#include <cstdint>
#include <vector>

namespace tessivo {

// How many processors are free from `now` on, as a step function of time,
// for one conservative backfilling pass: the running jobs free theirs at
// their estimated ends, and each reservation given in the pass takes some
// for a while. A flat array of steps: a pass's profile holds a step per
// running job's end and two per reservation, and is walked front to back.
class FreeProfile {
 public:
  // Starts a profile at `now` with `free` processors free.
  void reset(std::int64_t now, std::int64_t free);
  // `count` more processors come free at `time`; times come in
  // nondecreasing order, all after now, before any reservation.
  void add_release(std::int64_t time, std::int64_t count);

  // Moves the start of the profile on to `now` (not before it): the steps
  // before are dropped.
  void advance(std::int64_t now);

  // The earliest time t >= now at which at least `width` processors are free
  // during [t, t + length). The profile must end with at least `width`.
  std::int64_t earliest_fit(std::int64_t width, std::int64_t length) const;
  // Takes `width` processors during [start, start + length), start >= now.
  void reserve(std::int64_t start, std::int64_t width, std::int64_t length);

 private:
  struct Step {
    std::int64_t time;  // from this time until the next step's
    std::int64_t free;
  };
  std::vector<Step> steps_;  // by increasing time; the first at now
};

}  // namespace tessivo
