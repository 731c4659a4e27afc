#!/usr/bin/env bash
# Installs what is missing, builds the native configuration with GCC and with Clang and the Windows
# configuration, and runs every test; the last lines name every step that failed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
source tools/deps.sh
tq8_install_deps

jobs=$(nproc)
status=0
failed=()
step() {  # name, command...: a failure is remembered and named at the end, and the run goes on
  local name=$1
  shift
  if ! "$@"; then
    failed+=("$name")
    status=1
  fi
}
build_native() {
  cmake -S . -B build/native -G Ninja -DTQ8_WERROR=ON >/dev/null && cmake --build build/native -j "$jobs"
}
# The Clang build also builds the fuzz targets, whose tests run each briefly from its seeds.
build_clang() {
  CC=clang CXX=clang++ cmake -S . -B build/clang -G Ninja -DTQ8_WERROR=ON -DTQ8_FUZZ=ON >/dev/null &&
    cmake --build build/clang -j "$jobs"
}
build_win() {
  # The tool chain counts only when a configuration is made; given again it would be warned of as unused.
  cmake -S . -B build/win -G Ninja -DTQ8_WERROR=ON --no-warn-unused-cli \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null && cmake --build build/win -j "$jobs"
}
test_in() {  # build folder, ctest arguments...
  local folder=$1
  shift
  (cd "$folder" && ctest --output-on-failure "$@")
}
# Window tests need a display; one private Xvfb serves the whole Windows test run.
test_win() { (cd build/win && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j 4); }
# Without a display the run command says so and ends, instead of a window that shows nowhere.
run_without_display() {
  local said
  said=$(env -u DISPLAY tools/run.sh 2>&1) && return 1
  [ $? -eq 2 ] && grep -q "No display" <<<"$said"
}
# The release packages, built and tested as a station installs them; their own failures are repeated
# at the end, since the packager's last words may be all a log viewer shows of them.
test_packages() {
  tools/test-packages.sh 2>&1 | tee build/test-packages.log
  return "${PIPESTATUS[0]}"
}

step "native build (GCC)" build_native
step "native build (Clang)" build_clang
step "Windows build" build_win
tools/wine-init.sh
step "native tests (GCC)" test_in build/native -j "$jobs"
step "native tests (Clang)" test_in build/clang -j "$jobs"
step "Windows tests (under Wine)" test_win
# Playout paths found alike by both builds, on one station.
step "the same paths in both builds (tools/differential-paths.sh)" tools/differential-paths.sh
step "the run command without a display (tools/run.sh)" run_without_display
step "the packages (tools/package.sh, tools/test-packages.sh)" test_packages

# The Windows suites run as one CTest entry each, whose long output a log viewer may cut: the failed
# cases and their first lines of failure come again last, and then every failed step.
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
  if [[ " ${failed[*]} " == *"the packages"* ]] && [ -f build/test-packages.log ]; then
    echo "== the packages:"
    grep -E 'FAILED|FATAL|[Ee]rror' build/test-packages.log | tail -n 20 || tail -n 5 build/test-packages.log
  fi
  echo "== failed steps:"
  printf '   %s\n' "${failed[@]}"
fi
exit $status
