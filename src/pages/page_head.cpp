/*
 * Builds the top of a page in one string, with the fixed fragments appended raw and the title
 * escaped.
 */
#include "pages/page_head.h"

#include "pages/markup.h"

namespace tessivo {

std::string page_head(const std::string& title, std::string_view style) {
  std::string out;
  Markup m(out);
  m.raw("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n");
  m.open("title").end().text("tessivo-report: ").text(title).close("title").line();
  // The style goes in unescaped, so it must not contain the closing tag of its own element.
  m.open("style").end().line().raw(style).close("style").line();
  m.raw("</head>\n");
  return out;
}

}  // namespace tessivo
