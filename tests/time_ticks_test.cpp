// The charts' times in C++ (time/time_ticks.h, time/trace_time.h,
// time/time_zone.h). The table of cases, tests/time_ticks_cases.txt, is
// shared with the pages' script, which tests/time_axis_test.js runs on it
// with node: both implementations must give every case's ticks and texts.
#include "time/time_ticks.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "missing_package.h"

namespace tessivo {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string trim(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// "a | b | c" as its trimmed parts.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1) {
    parts.push_back(trim(line.substr(at, bar - at)));
  }
  parts.push_back(trim(line.substr(at)));
  return parts;
}

bool system_has_zones() { return TimeZone::load("Europe/Stockholm").has_value(); }
const std::string kNoZones =
    testing_support::missing_package("The tz database (/usr/share/zoneinfo or TZDIR)", "tzdata");

// Runs the cases of tests/time_ticks_cases.txt (its opening comment
// describes the format).
TEST(TimeTicks, SharedCases) {
  if (!system_has_zones()) GTEST_FAIL() << kNoZones;
  std::istringstream in(read_file(TESSIVO_SOURCE_DIR "/tests/time_ticks_cases.txt"));
  std::string line;
  std::string name;
  TraceTime clock;
  std::vector<TimeTick> got;  // the ticks of the case's last "ticks" line
  std::size_t next = 0;       // the next of them to compare
  int cases = 0;
  int line_number = 0;
  auto finish_ticks = [&] {
    EXPECT_EQ(next, got.size()) << name << ": more ticks than the table has, the next at "
                                << (next < got.size() ? got[next].time : 0) << " "
                                << (next < got.size() ? got[next].label : "");
    got.clear();
    next = 0;
  };
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    const std::string where = name + " (line " + std::to_string(line_number) + ")";
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "=") {
      finish_ticks();
      name = trim(line.substr(1));
      clock = TraceTime();
      ++cases;
    } else if (word == "clock") {
      std::string start;
      std::string zone;
      words >> start >> zone;
      std::optional<std::int64_t> unix_start;
      if (start != "none") unix_start = std::stoll(start);
      clock = TraceTime::of(unix_start, zone);
    } else if (word == "ticks") {
      finish_ticks();
      double low = 0;
      double high = 0;
      int count = 0;
      std::string kind;
      words >> low >> high >> count >> kind;
      got = time_ticks(clock, low, high, count, kind == "whole");
    } else if (word == "instant" || word == "moment" || word == "span") {
      const std::vector<std::string> parts = fields(line.substr(word.size()));
      ASSERT_EQ(parts.size(), 2u) << where;
      std::istringstream times(parts[0]);
      std::int64_t a = 0;
      std::int64_t b = 0;
      times >> a >> b;
      const std::string text = word == "instant" ? clock.instant(a)
                               : word == "moment" ? clock.moment(a)
                                                  : clock.span(a, b);
      EXPECT_EQ(text, parts[1]) << where;
    } else {
      const std::vector<std::string> parts = fields(line);
      ASSERT_EQ(parts.size(), 3u) << where << ": " << line;
      if (next >= got.size()) {
        ADD_FAILURE() << where << ": no tick for " << line;
        continue;
      }
      const TimeTick& tick = got[next++];
      EXPECT_NEAR(tick.time, std::stod(parts[0]), 1e-6) << where;
      EXPECT_EQ(tick.label, parts[1]) << where;
      EXPECT_EQ(tick.context, parts[2]) << where;
    }
  }
  finish_ticks();
  EXPECT_GT(cases, 20);
}

// The offset of `zone` at `t` as glibc's localtime_r has it under TZ.
long c_library_offset(const std::string& tz, std::int64_t t) {
  setenv("TZ", tz.c_str(), 1);
  tzset();
  const std::time_t time = static_cast<std::time_t>(t);
  std::tm fields{};
  localtime_r(&time, &fields);
  return fields.tm_gmtoff;
}

class RestoreTz {
 public:
  RestoreTz() {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  ~RestoreTz() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// Instants from `first` to 2120: every 3 days and 7 hours, and a second
// either side of each change of the C library's offset found so.
std::vector<std::int64_t> probe_times(const std::string& tz, std::int64_t first) {
  std::vector<std::int64_t> times;
  long previous = c_library_offset(tz, first);
  for (std::int64_t t = first; t < 4733510400LL; t += 3 * 86400 + 7 * 3600) {
    times.push_back(t);
    const long now = c_library_offset(tz, t);
    if (now != previous) {
      // Halve to the change, and look either side of it.
      std::int64_t low = t - (3 * 86400 + 7 * 3600);
      std::int64_t high = t;
      while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (c_library_offset(tz, middle) == previous ? low : high) = middle;
      }
      for (const std::int64_t near : {high - 1, high, high + 1}) times.push_back(near);
      previous = now;
    }
  }
  return times;
}

TEST(TimeZone, AgreesWithTheCLibraryOnTheSystemsZones) {
  if (!system_has_zones()) GTEST_FAIL() << kNoZones;
  RestoreTz restore;
  unsetenv("TZDIR");
  for (const std::string name :
       {"Europe/Stockholm", "America/Los_Angeles", "Asia/Kolkata", "America/Sao_Paulo",
        "Australia/Lord_Howe", "America/St_Johns", "Africa/Casablanca", "Pacific/Apia",
        "Europe/Dublin", "UTC", "Etc/GMT+5", "Asia/Kathmandu"}) {
    const auto zone = TimeZone::load(name);
    ASSERT_TRUE(zone.has_value()) << name;
    int differences = 0;
    // From 1901 (the 32-bit times of version 1 files) on.
    for (const std::int64_t t : probe_times(":" + name, -2147483648LL)) {
      const long expected = c_library_offset(":" + name, t);
      if (zone->offset(t) != expected && ++differences < 5) {
        ADD_FAILURE() << name << " at " << t << ": " << zone->offset(t) << " against " << expected;
      }
    }
  }
}

TEST(TimeZone, PosixRulesAgreeWithTheCLibrary) {
  RestoreTz restore;
  for (const std::string rule :
       {"CET-1CEST,M3.5.0,M10.5.0/3", "PST8PDT,M3.2.0,M11.1.0", "<-03>3", "IST-5:30",
        "AEST-10AEDT,M10.1.0,M4.1.0/3", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
        "XXX3YYY,J60/2,300/-1", "ABC-2DEF-3:30:15,M4.5.6/1:02:03,M9.1.0",
        "NZST-12NZDT,M9.5.0,M4.1.0/3"}) {
    const auto zone = TimeZone::from_rule("rule", rule);
    ASSERT_TRUE(zone.has_value()) << rule;
    int differences = 0;
    // From 1971 on: glibc applies a rule's dates to the years after 1970 only.
    for (const std::int64_t t : probe_times(rule, 31536000)) {
      const long expected = c_library_offset(rule, t);
      if (zone->offset(t) != expected && ++differences < 5) {
        ADD_FAILURE() << rule << " at " << t << ": " << zone->offset(t) << " against " << expected;
      }
    }
  }
}

TEST(TimeZone, ASlimFileAgreesWithItsFatOne) {
  // The fuzz seeds north_* and south_*: one zone each written by zic twice,
  // "slim" (the transitions up to the rule, then the footer's rule) and
  // "fat" (the transitions to 2037): the footer's rule gives what the
  // transitions give. (Before its one transition, in 2000, the slim south
  // has its only type, summer time, as glibc reads it too: zic leaves the
  // earlier standard time out of that file.)
  const std::pair<std::string, std::int64_t> zones[] = {{"north", -2300000000LL},
                                                        {"south", 970329600LL}};
  for (const auto& [zone, from] : zones) {
    const std::string folder = TESSIVO_SOURCE_DIR "/fuzz/corpus/time_zone/";
    const auto slim = TimeZone::from_tzif(zone, read_file(folder + zone + "_slim"));
    const auto fat = TimeZone::from_tzif(zone, read_file(folder + zone + "_fat"));
    ASSERT_TRUE(slim && fat) << zone;
    for (std::int64_t t = from; t < 2140000000LL; t += 3 * 86400 + 7 * 3600) {
      ASSERT_EQ(slim->offset(t), fat->offset(t)) << zone << " at " << t;
    }
  }
}

TEST(TimeZone, SummerTimeWithoutDatesHasTheUnitedStatesRule) {
  // As POSIX leaves it to the system; glibc takes a file's (posixrules)
  // where there is one. TZif footers always give the dates.
  const auto bare = TimeZone::from_rule("x", "ABC5DEF");
  const auto dated = TimeZone::from_rule("x", "ABC5DEF,M3.2.0,M11.1.0");
  ASSERT_TRUE(bare && dated);
  for (std::int64_t t = 0; t < 4733510400LL; t += 86400 + 3607) {
    ASSERT_EQ(bare->offset(t), dated->offset(t)) << t;
  }
}

TEST(TimeZone, SummerTimeAllYear) {
  // RFC 8536's way of writing it, which glibc reads as a change at the turn
  // of the year in UTC: summer time at every instant.
  const auto zone = TimeZone::from_rule("x", "EST5EDT,0/0,J365/25");
  ASSERT_TRUE(zone.has_value());
  for (std::int64_t t = -2147483648LL; t < 4733510400LL; t += 86400 * 5 + 3607) {
    ASSERT_EQ(zone->offset(t), -4 * 3600) << t;
  }
  for (const std::int64_t new_year : {31536000LL, 1704067200LL}) {
    for (std::int64_t t = new_year - 86400; t < new_year + 86400; t += 600) {
      ASSERT_EQ(zone->offset(t), -4 * 3600) << t;
    }
  }
}

TEST(TimeZone, RefusesWhatIsNoZone) {
  for (const char* name : {"", "../../etc/passwd", "/etc/localtime", "Europe/..", "No/Such_Zone",
                           "Europe"}) {
    EXPECT_FALSE(TimeZone::load(name).has_value()) << name;
  }
  // A NUL byte would end the file's path early, at a zone that exists.
  EXPECT_FALSE(TimeZone::load(std::string("UTC\0x", 5)).has_value());
  for (const char* rule : {"", "CE", "CET", "CET-1CEST,M3.5.0", "CET-1CEST,M13.5.0,M10.5.0",
                           "CET-26", "CET-1CEST,M3.5.0,M10.5.0/168", "CET-1 ", "<AB>1",
                           "CET-1CEST,J0,J365", "CET-1CEST,366,0"}) {
    EXPECT_FALSE(TimeZone::from_rule("x", rule).has_value()) << rule;
  }
  for (const std::string& bytes :
       {std::string(), std::string("TZif"), std::string("TZif2") + std::string(39, '\0'),
        std::string("NotTZif") + std::string(60, '\0')}) {
    EXPECT_FALSE(TimeZone::from_tzif("x", bytes).has_value()) << bytes.size();
  }
  if (!system_has_zones()) return;
  // A zone file cut short, or with a transition out of order, is no zone.
  const std::string stockholm = read_file("/usr/share/zoneinfo/Europe/Stockholm");
  ASSERT_TRUE(TimeZone::from_tzif("x", stockholm).has_value());
  for (std::size_t cut : {std::size_t{10}, std::size_t{44}, stockholm.size() / 2,
                          stockholm.size() - 1}) {
    EXPECT_FALSE(TimeZone::from_tzif("x", stockholm.substr(0, cut)).has_value()) << cut;
  }
  // Leap seconds (the "right/" zones) are not counted in Unix time.
  if (const std::string right = read_file("/usr/share/zoneinfo/right/UTC"); !right.empty()) {
    EXPECT_FALSE(TimeZone::from_tzif("right/UTC", right).has_value());
  }
}

TEST(TimeZone, FromTheFolderTzdir) {
  RestoreTz restore;
  const char* saved = std::getenv("TZDIR");
  const std::optional<std::string> before =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tessivo_tzdir_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "Test");
  // A TZif file of version 1: no transitions, one type of offset +05:45.
  std::string tzif = std::string("TZif") + std::string(16, '\0');
  for (const std::uint32_t count : {0u, 0u, 0u, 0u, 1u, 4u}) {
    for (int shift = 24; shift >= 0; shift -= 8) tzif += static_cast<char>(count >> shift & 0xff);
  }
  tzif += std::string("\0\0\x50\xdc\0\0", 6) + std::string("ABC\0", 4);
  std::ofstream(folder / "Test" / "Zone", std::ios::binary) << tzif;
  setenv("TZDIR", folder.c_str(), 1);
  const auto zone = TimeZone::load("Test/Zone");
  EXPECT_FALSE(TimeZone::load("Europe/Stockholm").has_value());
  if (before) {
    setenv("TZDIR", before->c_str(), 1);
  } else {
    unsetenv("TZDIR");
  }
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(zone.has_value());
  EXPECT_EQ(zone->name(), "Test/Zone");
  EXPECT_EQ(zone->offset(0), 5 * 3600 + 45 * 60);
  EXPECT_EQ(zone->offset(-4000000000LL), 5 * 3600 + 45 * 60);
}

TEST(TraceTime, NotesAndAxisNames) {
  const TraceTime durations;
  EXPECT_EQ(durations.note(),
            "Times are durations from the trace's time 0: its header gives no UnixStartTime "
            "above 0.");
  EXPECT_EQ(durations.axis_name(), "time from 0");
  const TraceTime utc = TraceTime::of(843480031, "");
  EXPECT_EQ(utc.note(), "Times are in UTC, from the trace's UnixStartTime (843480031 at time 0).");
  EXPECT_EQ(utc.axis_name(), "time (UTC)");
  const TraceTime unknown = TraceTime::of(843480031, "Nowhere/Land");
  EXPECT_EQ(unknown.zone().name(), "UTC");
  EXPECT_EQ(unknown.note(),
            "Times are in UTC, from the trace's UnixStartTime (843480031 at time 0); the trace's "
            "time zone, Nowhere/Land, is not one this system knows.");
  if (!system_has_zones()) return;
  const TraceTime stockholm = TraceTime::of(843480031, "Europe/Stockholm");
  EXPECT_EQ(stockholm.note(), "Times are Europe/Stockholm local time, from the trace's "
                              "UnixStartTime (843480031 at time 0).");
  EXPECT_EQ(stockholm.axis_name(), "time (Europe/Stockholm)");
}

TEST(TimeTicks, NoTicksOverNoSpan) {
  EXPECT_TRUE(time_ticks(TraceTime(), 5, 5, 8, true).empty());
  EXPECT_TRUE(time_ticks(TraceTime(), 5, 4, 8, true).empty());
  EXPECT_TRUE(time_ticks(TraceTime(), 0, NAN, 8, true).empty());
  EXPECT_TRUE(time_ticks(TraceTime(843480031, TimeZone::utc()), 0, 10, 0, true).empty());
}

TEST(TimeTicks, EveryTickLiesInTheSpanInOrder) {
  // Spans of many lengths and places, in a zone with changes of offset: the
  // ticks ascend within the span, and there are about as many as asked.
  const auto zone = TimeZone::load("Europe/Stockholm");
  if (!zone) GTEST_FAIL() << kNoZones;
  for (const bool calendar : {false, true}) {
    const TraceTime clock = calendar ? TraceTime(843480031, *zone) : TraceTime();
    for (double span = 0.003; span < 1e12; span *= 3.7) {
      for (const double low : {-1e9, -12345.6, 0.0, 7.25, 31e6, 1e9}) {
        const auto ticks = time_ticks(clock, low, low + span, 8, false);
        ASSERT_FALSE(ticks.empty()) << span << " " << low;
        EXPECT_LE(ticks.size(), 10u) << span << " " << low;
        for (std::size_t k = 0; k < ticks.size(); ++k) {
          EXPECT_GE(ticks[k].time, low - 1e-6);
          EXPECT_LE(ticks[k].time, low + span + 1e-6);
          if (k > 0) {
            EXPECT_GT(ticks[k].time, ticks[k - 1].time);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessivo
