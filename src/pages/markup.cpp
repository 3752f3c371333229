/*
 * Appends markup to the caller's string piece by piece, with each call returning the writer so
 * that calls chain. Texts and attribute values pass through append_escaped() and doubles through
 * append_coordinate(), while names, digits and raw() text go in unchanged. No record of open
 * elements is kept, so the caller must finish a start tag before adding content and give close()
 * the matching name.
 */
#include "pages/markup.h"

#include <algorithm>
#include <cstdio>

#include "io/text_format.h"

namespace tessivo {

namespace {

void append_coordinate(std::string& out, double value, int decimals) {
  char text[64];
  // A value too long for the buffer keeps its first 63 characters.
  const int written = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // snprintf gives a negative number on failure, which leaves the text empty, and otherwise the
  // length before any cut, hence the second bound.
  const auto length = static_cast<std::size_t>(std::max(written, 0));
  std::string_view s(text, std::min(length, sizeof text - 1));
  // Zeros are dropped only after a point: 100 printed without decimals would otherwise shrink to
  // 1.
  if (s.find('.') != std::string_view::npos) {
    while (s.back() == '0') s.remove_suffix(1);
    if (s.back() == '.') s.remove_suffix(1);
  }
  // With two decimals, -0.001 prints as -0.00 and is trimmed to -0 before it gets here.
  if (s == "-0") s = "0";
  out += s;
}

// `text` as xml_escape() writes it. Most texts and values need no escape
// at all, and are copied as they are.
void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Nothing has been appended when a byte matches, so handing over the whole text writes no part
    // of it twice.
    if (byte < 0x20 || byte >= 0x7f || c == '&' || c == '<' || c == '>' || c == '"' ||
        c == '\'') {
      out += xml_escape(text);
      return;
    }
  }
  out += text;
}

}  // namespace

std::string coordinate(double value, int decimals) {
  std::string out;
  append_coordinate(out, value, decimals);
  return out;
}

Markup& Markup::open(std::string_view name) {
  out_ += '<';
  out_ += name;
  return *this;
}

Markup& Markup::attribute(std::string_view name, std::string_view value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  append_escaped(out_, value);
  out_ += '"';
  return *this;
}

Markup& Markup::attribute(std::string_view name, double value, int decimals) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  append_coordinate(out_, value, decimals);
  out_ += '"';
  return *this;
}

Markup& Markup::attribute_digits(std::string_view name, const std::string& digits) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  out_ += digits;
  out_ += '"';
  return *this;
}

Markup& Markup::flag(std::string_view name) {
  out_ += ' ';
  out_ += name;
  return *this;
}

Markup& Markup::end() {
  out_ += '>';
  return *this;
}

Markup& Markup::end_empty() {
  out_ += "/>";
  return *this;
}

Markup& Markup::close(std::string_view name) {
  out_ += "</";
  out_ += name;
  out_ += '>';
  return *this;
}

Markup& Markup::text(std::string_view text) {
  append_escaped(out_, text);
  return *this;
}

Markup& Markup::number(double value, int decimals) {
  append_coordinate(out_, value, decimals);
  return *this;
}

Markup& Markup::element(std::string_view name, std::string_view text) {
  return open(name).end().text(text).close(name);
}

Markup& Markup::raw(std::string_view markup) {
  out_ += markup;
  return *this;
}

}  // namespace tessivo
