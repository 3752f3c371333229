# Writes a page's style sheet and script into a C++ source and its header,
# so that the page's writer puts them into every page without reading a file
# at run time. The build runs it whenever the style sheet, the script or this
# file change:
#
#   cmake -DSTYLE=page.css -DSCRIPT=page.js -DOUTPUT_DIR=DIR -P embed_page_assets.cmake
#
# writes DIR/page_assets.h and DIR/page_assets.cpp, declaring kPageStyle and
# kPageScript (html_page.cpp's). With -DPRELUDE=time_axis.js the script is
# that file followed by SCRIPT, each without its opening comment: the two
# pages' scripts share the time axis so. With -DNAME=comparison it writes
# DIR/comparison_assets.h and .cpp, declaring kComparisonStyle and
# kComparisonScript (comparison_page.cpp's). Every byte becomes a \xNN
# escape of a string literal, so no text in the files can end the literal or
# be read as anything but itself. The block comment that opens the script
# describes what the C++ side writes for it; it is for the code's readers and
# stays out of the pages.

foreach(variable STYLE SCRIPT OUTPUT_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "embed_page_assets.cmake needs -D${variable}=...")
  endif()
endforeach()

# The bytes of `file` from byte `offset` on, as adjacent string literals of
# 32 bytes each, one a line, in `result`.
function(string_literals file offset result)
  file(READ "${file}" hex OFFSET ${offset} HEX)
  string(LENGTH "${hex}" length)
  set(lines "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 64 chunk)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" chunk "${chunk}")
    string(APPEND lines "\n    \"${chunk}\"")
    math(EXPR at "${at} + 64")
  endwhile()
  if(lines STREQUAL "")
    set(lines "\n    \"\"")
  endif()
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()

# Where a script's text begins, in `result`: past a block comment at the
# very start of the file and the line breaks after it.
function(script_offset file result)
  file(READ "${file}" script_text)
  set(offset 0)
  string(FIND "${script_text}" "/*" comment_start)
  if(comment_start EQUAL 0)
    string(FIND "${script_text}" "*/" comment_end)
    if(comment_end EQUAL -1)
      message(FATAL_ERROR "${file}: the opening comment does not end")
    endif()
    math(EXPR offset "${comment_end} + 2")
    string(LENGTH "${script_text}" script_length)
    while(offset LESS script_length)
      string(SUBSTRING "${script_text}" ${offset} 1 next)
      if(NOT next STREQUAL "\n")
        break()
      endif()
      math(EXPR offset "${offset} + 1")
    endwhile()
  endif()
  set(${result} ${offset} PARENT_SCOPE)
endfunction()

if(NOT DEFINED NAME)
  set(NAME page)
endif()
# "page" -> "Page": the identifiers' stem.
string(SUBSTRING "${NAME}" 0 1 initial)
string(TOUPPER "${initial}" initial)
string(SUBSTRING "${NAME}" 1 -1 rest)
set(stem "${initial}${rest}")
get_filename_component(style_name "${STYLE}" NAME)
get_filename_component(script_name "${SCRIPT}" NAME)

string_literals("${STYLE}" 0 style_literals)
script_offset("${SCRIPT}" offset)
string_literals("${SCRIPT}" ${offset} script_literals)
set(script_names "src/pages/${script_name}")
if(DEFINED PRELUDE)
  script_offset("${PRELUDE}" offset)
  string_literals("${PRELUDE}" ${offset} prelude_literals)
  string(PREPEND script_literals "${prelude_literals}")
  get_filename_component(prelude_name "${PRELUDE}" NAME)
  set(script_names "src/time/${prelude_name} and src/pages/${script_name}")
endif()

file(WRITE "${OUTPUT_DIR}/${NAME}_assets.h"
"// Written by src/pages/embed_page_assets.cmake: do not edit.
#pragma once

#include <string_view>

namespace tessivo {

// src/pages/${style_name}, the ${NAME} page's style sheet.
extern const std::string_view k${stem}Style;
// ${script_names} without their opening comments, the ${NAME} page's script.
extern const std::string_view k${stem}Script;

}  // namespace tessivo
")

file(WRITE "${OUTPUT_DIR}/${NAME}_assets.cpp"
"// Written by src/pages/embed_page_assets.cmake from src/pages/${style_name},
// ${script_names}: do not edit.
#include \"${NAME}_assets.h\"

namespace tessivo {

namespace {

constexpr char kStyleBytes[] =${style_literals};

constexpr char kScriptBytes[] =${script_literals};

}  // namespace

const std::string_view k${stem}Style(kStyleBytes, sizeof kStyleBytes - 1);
const std::string_view k${stem}Script(kScriptBytes, sizeof kScriptBytes - 1);

}  // namespace tessivo
")
