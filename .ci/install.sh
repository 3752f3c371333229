#!/usr/bin/env bash
# Installs, on a Debian machine, every package that tessivo's build and its
# whole test suite need: the compilers and CMake, the libraries (GoogleTest,
# Google Benchmark, zlib, ISA-L, libzstd, nlohmann-json), the tools some tests drive
# (Chromium, node, pdflatex with booktabs, man and groff, the time zones),
# the Python module's (pybind11, numpy, pandas, pytest, venv), the sweeps'
# (scipy, tqdm, Dask's distributed) and ccache.
# A package already installed is passed over, so that a machine that has
# them all installs nothing and needs no network. The README's test command
# and continuous integration (.ci/run) both call it: this is the one list.
# Runs apt-get as root, through sudo when it is not.
set -euo pipefail

packages=(
  # building
  cmake g++ make ccache clang libclang-rt-14-dev
  # libraries
  zlib1g-dev libisal-dev libzstd-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev
  # the tools of the end-to-end tests
  chromium nodejs texlive-latex-base texlive-latex-recommended man-db groff-base tzdata
  # the Python module and its tests, and the sweeps' statistics, progress
  # bar and Dask cluster
  python3-dev python3-pybind11 pybind11-dev python3-numpy python3-pandas python3-pytest
  python3-venv python3-setuptools python3-wheel python3-scipy python3-tqdm python3-distributed
)

missing=()
for package in "${packages[@]}"; do
  # Installed, not merely known to dpkg (a package removed keeps its
  # configuration files and a status of its own).
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "== every package the tests need is installed"
  exit 0
fi
echo "== installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
