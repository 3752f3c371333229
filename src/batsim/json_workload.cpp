/*
 * Reads a Batsim JSON workload into a TaskFile when the build has nlohmann-json; without it,
 * reading fails with a message. The parser drives WorkloadSax, which keeps the few needed fields
 * as text and judges none of them. read_json_workload then validates nb_res, the profiles and the
 * jobs, in that order, and stops at the first fault with its place in `error`. Each job is entered
 * twice: in whole seconds in the task table, and in exact microseconds in the ExactTimes held by
 * TaskFile::exact.
 */
#include "batsim/json_workload.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "io/fixed_point.h"

#if TESSIVO_HAVE_NLOHMANN_JSON
#include <nlohmann/json.hpp>
#endif

namespace tessivo {

// Looks past leading blanks for the brace of an object; a line of blanks alone gives false.
bool opens_json_workload(std::string_view first_line) {
  const std::size_t first = first_line.find_first_not_of(" \t\r\f\v");
  return first != std::string_view::npos && first_line[first] == '{';
}

#if !TESSIVO_HAVE_NLOHMANN_JSON

bool reads_json_workloads() { return false; }

std::optional<TaskFile> read_json_workload(std::string_view, std::string& error) {
  error = "the task file is a JSON workload, which this build of tessivo cannot read "
          "(it was built without nlohmann-json)";
  return std::nullopt;
}

#else

bool reads_json_workloads() { return true; }

namespace {

constexpr std::int64_t kLargestId = INT32_MAX;

// A JSON number or string as it was written, for the fields the workload
// needs; kind kNone where the field is absent.
struct Value {
  // kOther keeps a value of the wrong type apart from an absent one: "res": null is reported as
  // not a whole number, while a job without res is reported as missing it.
  enum class Kind : std::uint8_t { kNone, kNumber, kString, kOther };
  Kind kind = Kind::kNone;
  std::string text;  // a number's digits as written, or the string
};

struct RawJob {
  Value id;
  Value subtime;
  Value res;
  Value walltime;
  Value profile;
};

struct RawProfile {
  Value type;
  Value delay;
};

// Where the parser is: the containers it is in, outermost first.
enum class Place : std::uint8_t { kTop, kJobs, kJob, kProfiles, kProfile, kIgnored };

// Collects the fields a workload needs as the parser goes, and ignores the
// rest (any other key, at any depth, as Batsim does).
class WorkloadSax final : public nlohmann::json_sax<nlohmann::json> {
 public:
  using json = nlohmann::json;

  Value nb_res;
  bool has_jobs = false;
  std::vector<RawJob> jobs;
  std::vector<std::pair<std::string, RawProfile>> profiles;
  std::size_t error_byte = 0;
  bool failed = false;

  bool null() override { return scalar(Value::Kind::kOther, "null"); }
  bool boolean(bool value) override { return scalar(Value::Kind::kOther, value ? "true" : "false"); }
  bool number_integer(number_integer_t value) override {
    return scalar(Value::Kind::kNumber, std::to_string(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    return scalar(Value::Kind::kNumber, std::to_string(value));
  }
  // Keeps the digits as written and not the double, since a decimal such as 0.1 has no exact
  // double.
  bool number_float(number_float_t, const string_t& text) override {
    return scalar(Value::Kind::kNumber, text);
  }
  bool string(string_t& value) override { return scalar(Value::Kind::kString, value); }
  bool binary(binary_t&) override { return scalar(Value::Kind::kOther, ""); }

  bool start_object(std::size_t) override {
    // Asked while places_ still ends at the enclosing container, since the new object would be the
    // value of that container's field.
    Value* slot = field();
    if (slot != nullptr) slot->kind = Value::Kind::kOther;  // an object where a value belongs
    // Each container pushes one place, needed or not, so the pops at its end match. Whatever opens
    // inside kIgnored is kIgnored too, so an "id" nested deeper in a job does not overwrite the
    // job's own.
    Place place = Place::kIgnored;
    if (places_.empty()) {
      place = Place::kTop;
    } else if (places_.back() == Place::kJobs) {
      jobs.emplace_back();
      place = Place::kJob;
    } else if (places_.back() == Place::kTop && key_ == "profiles") {
      place = Place::kProfiles;
    } else if (places_.back() == Place::kProfiles) {
      // key_ is the profile's name at this point, so it must be used before it is cleared below.
      profiles.emplace_back(key_, RawProfile{});
      place = Place::kProfile;
    }
    places_.push_back(place);
    key_.clear();
    return true;
  }
  bool end_object() override {
    places_.pop_back();
    key_.clear();
    return true;
  }
  bool start_array(std::size_t) override {
    Value* slot = field();
    if (slot != nullptr) slot->kind = Value::Kind::kOther;
    Place place = Place::kIgnored;
    if (!places_.empty() && places_.back() == Place::kTop && key_ == "jobs") {
      place = Place::kJobs;
      // Kept apart from the list itself, so that "jobs": [] is accepted as a workload of no jobs
      // while a file without the key is refused.
      has_jobs = true;
    }
    places_.push_back(place);
    key_.clear();
    return true;
  }
  bool end_array() override {
    places_.pop_back();
    key_.clear();
    return true;
  }
  bool key(string_t& name) override {
    key_ = name;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    failed = true;
    error_byte = position;
    // Returning false stops the parser, and sax_parse then returns false as well.
    return false;
  }

 private:
  // The field a value at this place and key fills, if the workload needs it.
  Value* field() {
    if (places_.empty()) return nullptr;
    switch (places_.back()) {
      case Place::kTop:
        return key_ == "nb_res" ? &nb_res : nullptr;
      case Place::kJob: {
        // jobs is not empty here, as kJob is pushed only after emplace_back. The pointer returned
        // is good until the next job is added, since growth moves the elements, so callers use it
        // at once.
        RawJob& job = jobs.back();
        if (key_ == "id") return &job.id;
        if (key_ == "subtime") return &job.subtime;
        if (key_ == "res") return &job.res;
        if (key_ == "walltime") return &job.walltime;
        if (key_ == "profile") return &job.profile;
        return nullptr;
      }
      case Place::kProfile: {
        RawProfile& profile = profiles.back().second;
        if (key_ == "type") return &profile.type;
        if (key_ == "delay") return &profile.delay;
        return nullptr;
      }
      default:
        return nullptr;
    }
  }

  bool scalar(Value::Kind kind, std::string text) {
    if (Value* slot = field()) {
      // A key repeated in one object overwrites the earlier value, so the last one counts.
      slot->kind = kind;
      slot->text = std::move(text);
    }
    return true;
  }

  std::vector<Place> places_;
  std::string key_;
};

// Line and column (from 1) of byte `position` (from 1, as the parser counts) of `text`.
std::string where(std::string_view text, std::size_t position) {
  const std::size_t end = std::min(position == 0 ? 0 : position - 1, text.size());
  std::int64_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t k = 0; k < end; ++k) {
    if (text[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(end - line_start + 1);
}

// A whole number from `low` to `high`, written as a JSON number (8, 8.0,
// 8e0) or, where `strings` allows it, as a string of digits.
std::optional<std::int64_t> whole_number(const Value& value, std::int64_t low, std::int64_t high,
                                         bool strings) {
  if (value.kind == Value::Kind::kString && strings) {
    const std::string& text = value.text;
    // With at most 12 digits stoll stays within 64 bits and cannot throw; the range is tested
    // after it. A sign or a blank fails the digit test.
    if (text.empty() || text.size() > 12 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    const std::int64_t number = std::stoll(text);
    if (number < low || number > high) return std::nullopt;
    return number;
  }
  if (value.kind != Value::Kind::kNumber) return std::nullopt;
  // Read as if it were seconds, so a whole number leaves no remainder: 8.0 gives 8, while 8.5
  // leaves half a second and is refused.
  const FixedPoint read = parse_seconds(value.text, true);
  if (read.status != FixedPointStatus::kOk || read.microseconds % kMicroseconds != 0) return std::nullopt;
  const std::int64_t number = read.microseconds / kMicroseconds;
  if (number < low || number > high) return std::nullopt;
  return number;
}

// A number of seconds, in microseconds: none where it is not a number.
std::optional<std::int64_t> seconds(const Value& value) {
  if (value.kind != Value::Kind::kNumber) return std::nullopt;
  const FixedPoint read = parse_seconds(value.text, true);
  if (read.status != FixedPointStatus::kOk) return std::nullopt;
  return read.microseconds;
}

// The whole seconds of a time, as the task table holds them: the largest
// 32-bit second for a later one, whose exact time is in the ExactTimes (see
// TaskFile::exact).
std::int32_t table_seconds(std::int64_t microseconds) {
  // The minimum is taken before the cast, as a later time does not fit: 3000000000 s becomes
  // 2147483647. Fractions are cut, so 1.5 s becomes 1.
  return static_cast<std::int32_t>(std::min<std::int64_t>(microseconds / kMicroseconds, INT32_MAX));
}

// For any other type the delay is not looked at, and the jobs of that profile get the duration -1
// in the table.
bool fixes_duration(const std::string& type) { return type == "delay" || type == "DelayProfile"; }

}  // namespace

std::optional<TaskFile> read_json_workload(std::string_view text, std::string& error) {
  WorkloadSax sax;
  const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
  if (!parsed || sax.failed) {
    error = where(text, sax.error_byte) + " of the workload file: not valid JSON";
    return std::nullopt;
  }
  const auto refuse = [&](std::string message) {
    error = std::move(message);
    return std::nullopt;
  };

  const std::optional<std::int64_t> nb_res = whole_number(sax.nb_res, 1, INT32_MAX, false);
  // whole_number gives nothing for an absent value too, so the kind is tested first to choose the
  // right message.
  if (sax.nb_res.kind == Value::Kind::kNone) return refuse("the workload file has no nb_res");
  if (!nb_res) return refuse("the workload file: nb_res is not a whole number from 1 to 2147483647");
  if (!sax.has_jobs) return refuse("the workload file has no jobs");

  // A profile's duration: its delay for the types that fix one.
  struct Profile {
    bool fixed = false;
    std::int64_t delay = 0;
  };
  std::unordered_map<std::string, Profile> profiles;
  for (const auto& [name, raw] : sax.profiles) {
    const std::string place = "profiles." + name + " of the workload file: ";
    // Each profile is checked, even one that no job names.
    if (raw.type.kind != Value::Kind::kString) {
      return refuse(place + (raw.type.kind == Value::Kind::kNone ? "type is missing" : "type is not a string"));
    }
    Profile profile;
    if (fixes_duration(raw.type.text)) {
      const std::optional<std::int64_t> delay = seconds(raw.delay);
      if (raw.delay.kind == Value::Kind::kNone) return refuse(place + "delay is missing");
      if (!delay || *delay < 0) return refuse(place + "delay is not a number of seconds from 0 to 10^12");
      profile = {true, *delay};
    }
    // Of two profiles with one name the later replaces the earlier.
    profiles[name] = profile;
  }

  TaskFile tasks;
  tasks.m = static_cast<std::int32_t>(*nb_res);
  auto exact = std::make_shared<ExactTimes>();
  exact->resources = tasks.m;
  exact->jobs.reserve(sax.jobs.size());
  std::int64_t largest_id = 0;
  for (std::size_t k = 0; k < sax.jobs.size(); ++k) {
    const RawJob& raw = sax.jobs[k];
    const std::string place = "jobs[" + std::to_string(k) + "] of the workload file: ";
    const auto missing = [&](const char* name) { return refuse(place + name + " is missing"); };
    if (raw.id.kind == Value::Kind::kNone) return missing("id");
    // Only the id may be a string, so "12" and 12 are the same id; res and nb_res must be JSON
    // numbers.
    const std::optional<std::int64_t> id = whole_number(raw.id, 0, kLargestId, true);
    if (!id) return refuse(place + "id is not a whole number from 0 to 2147483647");
    if (raw.subtime.kind == Value::Kind::kNone) return missing("subtime");
    const std::optional<std::int64_t> subtime = seconds(raw.subtime);
    if (!subtime || *subtime < 0) return refuse(place + "subtime is not a number of seconds from 0 to 10^12");
    if (raw.res.kind == Value::Kind::kNone) return missing("res");
    const std::optional<std::int64_t> res = whole_number(raw.res, 0, INT32_MAX, false);
    if (!res) return refuse(place + "res is not a whole number from 0 to 2147483647");
    std::int64_t walltime = ExactJob::kNone;
    if (raw.walltime.kind != Value::Kind::kNone) {
      const std::optional<std::int64_t> given = seconds(raw.walltime);
      // A walltime is held to 10^12 seconds, as every time the readers take
      // (a user's "unlimited" request is far beyond 32 bits).
      if (!given || (*given != -kMicroseconds && *given < 0)) {
        return refuse(place + "walltime is not -1 nor a number of seconds from 0 to 10^12");
      }
      if (*given >= 0) walltime = *given;
    }
    if (raw.profile.kind == Value::Kind::kNone) return missing("profile");
    if (raw.profile.kind != Value::Kind::kString) return refuse(place + "profile is not a string");
    // The profiles were all read beforehand, so the file may list its jobs before them.
    const auto profile = profiles.find(raw.profile.text);
    if (profile == profiles.end()) {
      return refuse(place + "profile " + raw.profile.text + " is not among the profiles");
    }
    ExactJob job;
    job.submit = *subtime;
    job.walltime = walltime;
    if (profile->second.fixed) {
      job.duration = profile->second.delay;
    } else {
      ++exact->unfixed;
    }
    // Pushed for each job in file order, so exact->jobs[k] is jobs[k] of the file.
    exact->jobs.push_back(job);
    const std::int32_t duration = job.duration == ExactJob::kNone ? -1 : table_seconds(job.duration);
    const TaskRecord record{static_cast<std::int32_t>(*id), table_seconds(job.submit), duration,
                            static_cast<std::int32_t>(*res)};
    const RecordDetails details{walltime == ExactJob::kNone ? -1 : walltime / kMicroseconds, -1};
    tasks.table.accept(record, &details);
    ++tasks.counts.accepted;
    // Tests the exact time and not the table's seconds: a delay of 0.4 s stands as 0 in the table
    // but is not counted here.
    if (job.duration == 0) ++tasks.counts.zero_time;
    largest_id = std::max(largest_id, *id);
  }
  // The index is built once all records are in, as the search for repeated ids below depends on
  // it.
  tasks.table.build_index();
  // Two jobs of one id: the index holds the later one.
  for (std::int32_t k = 0; k < tasks.table.size(); ++k) {
    const std::int32_t holder = tasks.table.find(tasks.table[k].id);
    // With ids 5, 7, 5 the index gives 2 for id 5, so k = 0 finds a holder other than itself and
    // the message names jobs[2] and jobs[0].
    if (holder != k) {
      return refuse("jobs[" + std::to_string(holder) + "] of the workload file: id " +
                    std::to_string(tasks.table[k].id) + " is that of jobs[" + std::to_string(k) +
                    "] too");
    }
  }
  // n is the largest id and not the number of jobs: ids 3 and 9 give 9, and an empty list gives 0.
  tasks.n = static_cast<std::int32_t>(largest_id);
  tasks.exact = std::move(exact);
  return tasks;
}

#endif

}  // namespace tessivo
