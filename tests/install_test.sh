#!/usr/bin/env bash
# usage: install_test.sh BUILD_DIR SOURCE_DIR
#
# Installs the build into a temporary prefix and checks what lands there: the
# binary runs the bundled example and prints its usage text, and the manual
# page renders cleanly. The man/groff checks are skipped, with a note, only
# when those commands are missing.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SOURCE_DIR" >&2
  exit 2
fi
build=$1
source=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$(mktemp -d) || fail "cannot make a temporary directory"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  fail "cmake --install $build --prefix $prefix: $(cat "$prefix/install.log")"

# The binary.
tessivo=$prefix/bin/tessivo
[ -f "$tessivo" ] || fail "$tessivo was not installed"
[ -x "$tessivo" ] || fail "$tessivo is not executable"

example_swf=$source/examples/example.swf
example_schedule=$source/examples/example.schedule
out=$("$tessivo" "$example_swf" "$example_schedule")
status=$?
[ "$status" -eq 0 ] || fail "tessivo on the bundled example exited $status, not 0:"$'\n'"$out"
# $(...) drops the final line end; the verdict keeps its trailing space.
last=${out##*$'\n'}
[ "$last" = "found no problem " ] ||
  fail "last line on the bundled example is '$last', not 'found no problem ' (with its trailing space)"

# The usage text: two lines, no line end after the second, status 0.
"$tessivo" >"$prefix/usage.out"
status=$?
[ "$status" -eq 0 ] || fail "tessivo with no argument exited $status, not 0"
printf 'usage: tessivo task-file schedule-file\nver.4 2011' >"$prefix/usage.expected"
cmp -s "$prefix/usage.out" "$prefix/usage.expected" ||
  fail "usage text differs: got '$(cat -A "$prefix/usage.out")'"

# The manual page.
page=$prefix/share/man/man1/tessivo.1
[ -f "$page" ] || fail "$page was not installed"

if command -v man >/dev/null 2>&1; then
  rendered=$(MANWIDTH=80 man -l "$page" 2>"$prefix/man.err") ||
    fail "man -l $page failed: $(cat "$prefix/man.err")"
  [ -n "$rendered" ] || fail "man -l $page printed nothing"
  grep -q 'NAME' <<<"$rendered" || fail "man -l $page: no NAME section"
  grep -q 'EXIT STATUS' <<<"$rendered" || fail "man -l $page: no EXIT STATUS section"
else
  echo "man not found: skipped rendering the manual page with man -l"
fi

if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff -man -ww -z $page failed: $warnings"
  [ -z "$warnings" ] || fail "groff -man -ww -z $page warns:"$'\n'"$warnings"
else
  echo "groff not found: skipped checking the manual page for warnings"
fi

echo "install test passed"
