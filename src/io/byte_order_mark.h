#pragma once

#include <string_view>

namespace tessivo {

// `text` without the UTF-8 byte-order mark it may begin with (Excel, and
// pandas' "utf-8-sig", write one before a CSV file's first line).
inline std::string_view without_byte_order_mark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (text.substr(0, kMark.size()) == kMark) text.remove_prefix(kMark.size());
  return text;
}

}  // namespace tessivo
