/*
 * Turns an audited chart into the JSON text read by the page's script, and finds the part of it to
 * show first. chart_json() writes the frame and its drawing factors, then either the heat map's
 * cells or the encoded tasks, both as base64, and last the rectangle from violation_focus() when
 * there is one. Audit times pass through frame.at() before they meet frame.t0 or frame.t1, so that
 * both sides are in the frame's unit. The finished text is escaped in one pass at the end.
 */
#include "pages/chart_data.h"

#include <algorithm>

#include "chart/chart_scale.h"
#include "io/text_format.h"

namespace tessivo {

namespace {

// 10^-shift, a scale factor of page_scale's, as JSON.
std::string json_factor(int shift) { return shift == 0 ? "1" : "1e-" + std::to_string(shift); }

// Base64, for the heat map's cells.
std::string base64(const std::string& bytes) {
  // Three bytes make 24 bits, written as four digits of 6 bits. A missing second or third byte
  // counts as 0 and its digit becomes "=": the single byte 77 gives digits 19 and 16, so "TQ==".
  constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t k = 0; k < bytes.size(); k += 3) {
    // Through unsigned char first: a plain char may be signed, and a byte above 127 would then
    // fill the upper bits of the triple with ones.
    const std::uint32_t a = static_cast<unsigned char>(bytes[k]);
    const std::uint32_t b = k + 1 < bytes.size() ? static_cast<unsigned char>(bytes[k + 1]) : 0;
    const std::uint32_t c = k + 2 < bytes.size() ? static_cast<unsigned char>(bytes[k + 2]) : 0;
    const std::uint32_t triple = a << 16 | b << 8 | c;
    out += kDigits[triple >> 18 & 63];
    out += kDigits[triple >> 12 & 63];
    out += k + 1 < bytes.size() ? kDigits[triple >> 6 & 63] : '=';
    out += k + 2 < bytes.size() ? kDigits[triple & 63] : '=';
  }
  return out;
}

}  // namespace

std::optional<std::array<std::int64_t, 4>> violation_focus(const Audit& audit,
                                                           const ChartFrame& frame) {
  const LineViolation* v = first_drawn_violation(audit);
  if (v == nullptr) return std::nullopt;
  // A failed line may finish before it starts, so the two times are put in order here; the margins
  // and clipping below need from <= to.
  std::int64_t from = frame.at(std::min(v->start(), v->finish()));
  std::int64_t to = frame.at(std::max(v->start(), v->finish()));
  if (v->conflict() && !v->conflict_ranges.empty()) {
    from = std::min<std::int64_t>(from, frame.at(v->conflict_start));
  }
  if (v->ready()) {
    // The ready time's line is in view, whether the line started before it
    // or ended before it.
    from = std::min<std::int64_t>(from, frame.at(*v->ready()));
    to = std::max<std::int64_t>(to, frame.at(*v->ready()));
  }
  // The whole height of the chart is the fallback, kept when the violation has neither a processor
  // range nor a bound.
  std::int64_t low = frame.p0;
  std::int64_t high = frame.p1;
  if (v->lowest && v->highest) {
    low = *v->lowest;
    high = *v->highest;
  } else if (v->bound()) {
    // No processor of the line exists: the edge it crossed.
    low = high = v->kind() == Violation::Kind::kProcessorBelowZero ? 0 : *v->bound();
  }
  // The line's processors outside the window given: nothing of it to show.
  if (high < frame.p0 || low > frame.p1) return std::nullopt;
  // The test above leaves low <= p1 and high >= p0, so both clamps get ordered limits, and low <=
  // high still holds after them.
  low = std::clamp<std::int64_t>(low, frame.p0, frame.p1);
  high = std::clamp<std::int64_t>(high, low, frame.p1);
  // A quarter of the time span on either side, at least 5 units, and half of the rows, at least 2.
  // Times 100 to 140 with t0 = 0 get a margin of 10 and show 90 to 150; processors 4 to 7 with p0
  // = 0 get a margin of 2 and show rows 2 to 10, if the chart reaches that far.
  const std::int64_t time_margin = std::max<std::int64_t>((to - from) / 4, 5);
  const std::int64_t row_margin = std::max<std::int64_t>((high - low + 1) / 2, 2);
  const std::int64_t x0 = std::max<std::int64_t>(from - time_margin - frame.t0, 0);
  const std::int64_t x1 = std::min<std::int64_t>(to + time_margin - frame.t0, frame.t1 - frame.t0);
  const std::int64_t y0 = std::max<std::int64_t>(low - row_margin - frame.p0, 0);
  const std::int64_t y1 = std::min<std::int64_t>(high + 1 + row_margin - frame.p0, frame.rows());
  // Each side was clipped only at its own end of the chart, so a line wholly before or after the
  // window leaves the two ends crossed or equal.
  if (x1 <= x0) return std::nullopt;  // the line lies outside the window given
  return std::array<std::int64_t, 4>{x0, y0, std::max<std::int64_t>(x1 - x0, 1),
                                     std::max<std::int64_t>(y1 - y0, 1)};
}

// The factors sx and sy come from the same drawing_shift() as those of page_scale(), so the script
// and the shapes agree on coordinates. Optional parts are left out entirely instead of written as
// null.
std::string chart_json(const Audit& audit, const ChartBuilder& chart, const ChartFrame& frame,
                       const HeatMap* heat, const EncodedTasks& encoded, const TraceTime& clock) {
  std::string json = "{\"t0\": " + std::to_string(frame.t0) +
                     ", \"span\": " + std::to_string(frame.t1 - frame.t0) +
                     ", \"p0\": " + std::to_string(frame.p0) +
                     ", \"rows\": " + std::to_string(frame.rows()) +
                     ", \"sx\": " + json_factor(drawing_shift(frame.t1 - frame.t0)) +
                     ", \"sy\": " + json_factor(drawing_shift(frame.rows()));
  if (frame.precision != TimePrecision::kWholeSeconds) {
    json += ", \"timeScale\": " + std::to_string(frame.units_per_second());
  }
  if (clock.calendar()) {
    json += ", \"unixStart\": " + std::to_string(*clock.unix_start()) +
            ", \"zone\": " + json_string(clock.zone().name());
  }
  if (heat != nullptr) {
    std::string bytes;
    // Widened before the multiplication, so that the product of groups and buckets is not formed
    // in 32 bits.
    bytes.reserve(static_cast<std::size_t>(heat->groups()) * heat->buckets_used());
    for (std::int32_t g = 0; g < heat->groups(); ++g) {
      for (std::int32_t b = 0; b < heat->buckets_used(); ++b) {
        // One byte per cell, group after group, so cell (g, b) is at g * buckets + b. Adding 0.5
        // rounds to nearest: 0.5 becomes 128, and 1 becomes 255. A fraction must lie within 0 to 1
        // to fit the byte.
        bytes += static_cast<char>(static_cast<unsigned char>(heat->fraction(g, b) * 255 + 0.5));
      }
    }
    json += ", \"heat\": {\"x0\": " + std::to_string(frame.at(heat->origin()) - frame.t0) +
            ", \"width\": " + std::to_string(frame.at(heat->width())) +
            ", \"groups\": " + std::to_string(heat->groups()) +
            ", \"buckets\": " + std::to_string(heat->buckets_used()) +
            ", \"groupSize\": " + std::to_string(heat->group_size()) +
            ", \"cells\": \"" + base64(bytes) + "\"}";
  } else {
    // Each task drawn, compactly (task_encoding.h).
    json += std::string(", \"canvas\": ") + (chart.drawn_as_shapes() ? "false" : "true") +
            ", \"tasks\": {\"count\": " + std::to_string(encoded.tasks) +
            ", \"rectangles\": " + std::to_string(encoded.rectangles) +
            ", \"bytes\": \"" + base64(encoded.bytes) + "\"}";
    if (const LineViolation* v = first_drawn_violation(audit); v && v->conflict()) {
      json += ", \"conflict\": " + std::to_string(*v->conflict());
    }
  }
  if (const auto focus = violation_focus(audit, frame)) {
    json += ", \"focus\": [" + std::to_string((*focus)[0]) + ", " + std::to_string((*focus)[1]) +
            ", " + std::to_string((*focus)[2]) + ", " + std::to_string((*focus)[3]) + "]";
  }
  json += "}";
  std::string escaped;
  for (const char c : json) {
    if (c == '<') {
      escaped += "\\u003c";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace tessivo
