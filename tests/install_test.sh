#!/usr/bin/env bash
# usage: install_test.sh BUILD_DIR SOURCE_DIR
#
# Installs the build into a temporary prefix and checks what lands there: the
# binaries run the bundled example and print their usage text, and the manual
# pages render cleanly. Then makes the Debian package with cpack, checks its
# contents and runs the binary unpacked from it. Fails, naming the package,
# where man, groff or dpkg-deb is not installed.
set -uo pipefail
source "$(dirname "$0")/missing_package.sh"
need man man-db
need groff groff-base
need dpkg-deb dpkg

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

# The binaries in folder $1 run the bundled example, and print their usage
# text and version.
check_binaries() {
  check_binary "$1/tessivo"
  local report=$1/tessivo-report out status
  [ -x "$report" ] || fail "$report was not installed"
  out=$("$report" "$source/examples/example.swf" "$source/examples/example.schedule")
  status=$?
  [ "$status" -eq 0 ] || fail "$report on the bundled example exited $status, not 0:"$'\n'"$out"
  [ "${out%%$'\n'*}" = "verdict: passed" ] || fail "$report on the bundled example: $out"
  [ "$("$report" --version)" = "tessivo-report 1.0" ] || fail "$report --version"
  local baseline=$1/tessivo-schedule policy
  [ -x "$baseline" ] || fail "$baseline was not installed"
  for policy in fcfs easy; do
    "$baseline" --policy "$policy" -o "$prefix/baseline.schedule" "$source/examples/example.swf" ||
      fail "$baseline --policy $policy on the bundled example failed"
    out=$("$1/tessivo" "$source/examples/example.swf" "$prefix/baseline.schedule")
    [ "${out##*$'\n'}" = "found no problem " ] ||
      fail "tessivo on $baseline's $policy schedule of the bundled example:"$'\n'"$out"
  done
  [ "$("$baseline" --version)" = "tessivo-schedule 1.0" ] || fail "$baseline --version"
}

# A binary runs the bundled example, and prints its usage text.
check_binary() {
  local tessivo=$1 out status last
  [ -f "$tessivo" ] || fail "$tessivo was not installed"
  [ -x "$tessivo" ] || fail "$tessivo is not executable"
  out=$("$tessivo" "$source/examples/example.swf" "$source/examples/example.schedule")
  status=$?
  [ "$status" -eq 0 ] || fail "$tessivo on the bundled example exited $status, not 0:"$'\n'"$out"
  # $(...) drops the final line end; the verdict keeps its trailing space.
  last=${out##*$'\n'}
  [ "$last" = "found no problem " ] ||
    fail "last line on the bundled example is '$last', not 'found no problem ' (with its trailing space)"

  # The usage text: two lines, no line end after the second, status 0.
  "$tessivo" >"$prefix/usage.out"
  status=$?
  [ "$status" -eq 0 ] || fail "$tessivo with no argument exited $status, not 0"
  printf 'usage: tessivo task-file schedule-file\nver.4 2011' >"$prefix/usage.expected"
  cmp -s "$prefix/usage.out" "$prefix/usage.expected" ||
    fail "usage text differs: got '$(cat -A "$prefix/usage.out")'"
}

check_binaries "$prefix/bin"

# The manual pages.
for name in tessivo tessivo-report tessivo-schedule; do
  page=$prefix/share/man/man1/$name.1
  [ -f "$page" ] || fail "$page was not installed"

  rendered=$(MANWIDTH=80 man -l "$page" 2>"$prefix/man.err") ||
    fail "man -l $page failed: $(cat "$prefix/man.err")"
  [ -n "$rendered" ] || fail "man -l $page printed nothing"
  grep -q 'NAME' <<<"$rendered" || fail "man -l $page: no NAME section"
  grep -q 'EXIT STATUS' <<<"$rendered" || fail "man -l $page: no EXIT STATUS section"

  warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff -man -ww -z $page failed: $warnings"
  [ -z "$warnings" ] || fail "groff -man -ww -z $page warns:"$'\n'"$warnings"
done

# The Debian package: the binaries and the manual pages, and the binaries run
# unpacked from it.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$prefix/deb" >"$prefix/cpack.log" 2>&1 ||
  fail "cpack -G DEB failed: $(cat "$prefix/cpack.log")"
debs=("$prefix"/deb/*.deb)
[ -f "${debs[0]}" ] || fail "cpack -G DEB made no .deb: $(cat "$prefix/cpack.log")"
contents=$(dpkg-deb -c "${debs[0]}") || fail "dpkg-deb -c ${debs[0]} failed"
for file in ./usr/bin/tessivo ./usr/share/man/man1/tessivo.1 ./usr/bin/tessivo-report \
            ./usr/share/man/man1/tessivo-report.1 ./usr/bin/tessivo-schedule \
            ./usr/share/man/man1/tessivo-schedule.1; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file:"$'\n'"$contents"
done
dpkg-deb -x "${debs[0]}" "$prefix/unpacked" || fail "dpkg-deb -x ${debs[0]} failed"
check_binaries "$prefix/unpacked/usr/bin"

echo "install test passed"
