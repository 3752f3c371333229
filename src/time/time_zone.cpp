/*
 * Turns a zone name, the bytes of a TZif file or a POSIX rule into a table that gives the offset
 * from UTC at an instant. Loading by name checks the name, reads the file into memory and passes
 * the bytes on to the parser. The parser checks sizes, types and order before it hands out a zone,
 * and a failed check gives nothing rather than a partial zone. Lookup needs no checks of its own:
 * it relies on ascending transitions with one offset beside each, and leaves later instants to the
 * rule when there is one.
 */
#include "time/time_zone.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tessivo {

namespace {

// A TZif file is a few kilobytes; past this it is no zone file.
constexpr std::size_t kLargestFile = 1 << 20;

// Whether `name` names a file below the zone folder, and nothing outside
// it: a relative path with no part "." or "..", and no NUL byte, which
// would end the path early.
bool within_zone_folder(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) {
    return false;
  }
  std::size_t at = 0;
  // `at <= size` lets the part after a final '/' be looked at too, as an empty one. For
  // "Europe/Stockholm" the parts start at 0 and 7, then `at` is 17, past the size of 16, and the
  // loop ends.
  while (at <= name.size()) {
    const std::size_t slash = std::min(name.find('/', at), name.size());
    const std::string_view part = name.substr(at, slash - at);
    if (part == "." || part == "..") return false;
    at = slash + 1;
  }
  return true;
}

}  // namespace

TimeZone TimeZone::utc() { return TimeZone("UTC"); }

std::optional<TimeZone> TimeZone::load(std::string_view name) {
  if (!within_zone_folder(name)) return std::nullopt;
  const char* folder = std::getenv("TZDIR");
  // A TZDIR that is set but empty counts as unset.
  std::string path = folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
  path += '/';
  path += name;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char block[4096];
  // The last, short read fails but still has a gcount above 0, so its bytes are kept. The loop
  // stops at most one block past the limit, which is enough for the check below to see it.
  while (bytes.size() <= kLargestFile && in.read(block, sizeof block).gcount() > 0) {
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
  }
  if (bytes.size() > kLargestFile) return std::nullopt;
  return from_tzif(std::string(name), bytes);
}

std::optional<TimeZone> TimeZone::from_tzif(std::string name, std::string_view bytes) {
  struct Counts {
    std::uint64_t utc_flags, standard_flags, leaps, times, types, characters;
  };
  const auto u32 = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    }
    return value;
  };
  const auto i64 = [&](std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 8; ++k) {
      value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    }
    return static_cast<std::int64_t>(value);
  };
  // A header: "TZif", the version, 15 bytes unused, six counts.
  const auto header = [&](std::size_t at, Counts& counts) {
    if (bytes.size() < at + 44 || bytes.substr(at, 4) != "TZif") return false;
    counts = {u32(at + 20), u32(at + 24), u32(at + 28), u32(at + 32), u32(at + 36), u32(at + 40)};
    return true;
  };
  // The counts are 32-bit values widened to 64 bits, so these products and sums can't overflow.
  // With 2 times, 2 types and 8 characters at 4-byte times: 2 * 5 + 2 * 6 + 8 = 30 bytes.
  const auto block_size = [](const Counts& c, std::uint64_t time_size) {
    return c.times * (time_size + 1) + c.types * 6 + c.characters + c.leaps * (time_size + 4) +
           c.standard_flags + c.utc_flags;
  };

  Counts counts{};
  if (!header(0, counts)) return std::nullopt;
  const char version = bytes[4];
  std::size_t at = 44;
  std::uint64_t time_size = 4;
  if (version != '\0') {
    // Version 2 on: the same data again with 64-bit times, then the footer.
    if (version < '2' || version > '4') return std::nullopt;
    const std::uint64_t skip = block_size(counts, 4);
    // header() has made sure of 44 bytes, so the subtraction can't wrap; comparing this way also
    // avoids adding a huge count to `at`.
    if (skip > bytes.size() - at) return std::nullopt;
    at += static_cast<std::size_t>(skip);
    if (!header(at, counts)) return std::nullopt;
    at += 44;
    time_size = 8;
  }
  const std::uint64_t size = block_size(counts, time_size);
  // Type 0 gives the offset before the first transition, so there must be one. Leap seconds are
  // refused because offset() takes times that don't count them.
  if (size > bytes.size() - at || counts.types == 0 || counts.leaps != 0) return std::nullopt;

  TimeZone zone(std::move(name));
  const std::size_t times = static_cast<std::size_t>(counts.times);
  // The times come first, then one type index byte per time, then the types of 6 bytes, whose
  // first 4 are the offset.
  const std::size_t indices = at + times * time_size;
  const std::size_t types = indices + times;
  auto type_offset = [&](std::size_t type) -> std::optional<std::int32_t> {
    const auto offset = static_cast<std::int32_t>(u32(types + 6 * type));
    if (!zone_offset_in_range(offset)) return std::nullopt;
    return offset;
  };
  // Checked here for every type, even one no transition uses, so that the dereferences below can't
  // meet an empty optional.
  for (std::size_t k = 0; k < counts.types; ++k) {
    if (!type_offset(k)) return std::nullopt;
  }
  zone.first_offset_ = *type_offset(0);
  zone.transitions_.reserve(times);
  zone.offsets_.reserve(times);
  for (std::size_t k = 0; k < times; ++k) {
    // The cast to a signed 32-bit value keeps times before 1970 negative: 0xFFFFFFFF is -1.
    const std::int64_t time =
        time_size == 8 ? i64(at + 8 * k) : static_cast<std::int32_t>(u32(at + 4 * k));
    const auto type = static_cast<unsigned char>(bytes[indices + k]);
    if (type >= counts.types) return std::nullopt;
    // Equal times are refused as well as falling ones: the binary search in offset() needs a
    // strict order.
    if (!zone.transitions_.empty() && time <= zone.transitions_.back()) return std::nullopt;
    zone.transitions_.push_back(time);
    zone.offsets_.push_back(*type_offset(type));
  }

  if (time_size == 8) {
    // The footer: a line of its own holding the rule, which may be empty.
    const std::string_view footer = bytes.substr(at + static_cast<std::size_t>(size));
    if (footer.empty() || footer.front() != '\n') return std::nullopt;
    const std::size_t end = footer.find('\n', 1);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view rule = footer.substr(1, end - 1);
    // With an empty rule, the last transition's offset holds from then on.
    if (!rule.empty()) {
      zone.rule_ = PosixZoneRule::parse(rule);
      if (!zone.rule_) return std::nullopt;
    }
  }
  return zone;
}

std::optional<TimeZone> TimeZone::from_rule(std::string name, std::string_view rule) {
  const auto parsed = PosixZoneRule::parse(rule);
  if (!parsed) return std::nullopt;
  TimeZone zone(std::move(name));
  zone.first_offset_ = parsed->standard;
  zone.rule_ = parsed;
  return zone;
}

// With transitions 100 and 200, offsets 3600 and 7200: 99 gets first_offset_, 150 finds 200 as the
// next transition and takes the offset before it, 3600. At 200 itself the rule already decides, or
// 7200 without one.
std::int32_t TimeZone::offset(std::int64_t unix_time) const {
  if (transitions_.empty() || unix_time >= transitions_.back()) {
    if (rule_) return rule_->offset(unix_time);
    return transitions_.empty() ? first_offset_ : offsets_.back();
  }
  const auto after = std::upper_bound(transitions_.begin(), transitions_.end(), unix_time);
  if (after == transitions_.begin()) return first_offset_;
  return offsets_[static_cast<std::size_t>(after - transitions_.begin() - 1)];
}

}  // namespace tessivo
