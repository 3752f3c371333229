#pragma once

#include <string>
#include <string_view>

namespace tessivo {

// The start of a self-contained page, up to and including </head>: its
// title "tessivo-report: TITLE", a Content-Security-Policy that allows
// inline style and script and data: images only, and `style` inline.
std::string page_head(const std::string& title, std::string_view style);

}  // namespace tessivo
