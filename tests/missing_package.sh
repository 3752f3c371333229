#!/usr/bin/env bash
# usage: missing_package.sh WHAT PACKAGE
#    or: source missing_package.sh, then: need COMMAND PACKAGE
#
# What a test says when a tool it needs is not installed: it fails (status
# 1), naming the Debian package that has the tool, rather than skipping, so
# that a run of the whole suite never passes with a part of it left out.

# Says that WHAT is missing and fails.
missing_package() {
  echo "FAIL: $1 is not installed: the Debian package $2 has it" \
       "(bash .ci/install.sh installs every package the tests need)"
  exit 1
}

# Fails naming PACKAGE unless COMMAND is on PATH.
need() {
  command -v "$1" >/dev/null 2>&1 || missing_package "$1" "$2"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  missing_package "$1" "$2"
fi
