#!/usr/bin/env bash
# Installs what is missing, builds the native configuration with GCC and with Clang and the Windows
# configuration, and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
source tools/deps.sh
tq8_install_deps

jobs=$(nproc)
cmake -S . -B build/native -G Ninja -DTQ8_WERROR=ON >/dev/null
cmake --build build/native -j "$jobs"
# The Clang build also builds the fuzz targets, whose tests run each briefly from its seeds.
CC=clang CXX=clang++ cmake -S . -B build/clang -G Ninja -DTQ8_WERROR=ON -DTQ8_FUZZ=ON >/dev/null
cmake --build build/clang -j "$jobs"
cmake -S . -B build/win -G Ninja -DTQ8_WERROR=ON -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build/win -j "$jobs"

tools/wine-init.sh

status=0
(cd build/native && ctest --output-on-failure -j "$jobs") || status=1
(cd build/clang && ctest --output-on-failure -j "$jobs") || status=1
# Window tests need a display; one private Xvfb serves the whole Windows test run.
(cd build/win && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j 4) || status=1
# Playout paths found alike by both builds, on one station.
tools/differential-paths.sh || status=1
# The release packages, built and tested as a station installs them.
tools/test-packages.sh || status=1
# The Windows suites run as one CTest entry each, whose long output a log viewer may cut: the failed
# cases and their first lines of failure come again last.
if [ $status -ne 0 ]; then
  for log in build/native build/clang build/win; do
    log=$log/Testing/Temporary/LastTest.log
    [ -f "$log" ] || continue
    found=$(
      grep -A 6 ': Failure$' "$log" | head -n 80 || true
      grep '^\[  FAILED  \]' "$log" | sort -u || true
      # A case that started and never ended took its suite down with it.
      awk '/^\[ RUN      \]/ { if (open != "") print "ended while running: " open; open = $4; next }
           /^\[ *(OK|FAILED|SKIPPED) *\]/ { open = "" }
           /^<end of output>/ { if (open != "") print "ended while running: " open; open = "" }' "$log"
    )
    [ -z "$found" ] || printf '== in %s:\n%s\n' "$log" "$found"
  done
fi
exit $status
