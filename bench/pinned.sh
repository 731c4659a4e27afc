#!/usr/bin/env bash
# The year's report run, check and range CSV beside their floors, pinned to one core, to two and to
# all of them (taskset), natively; optionally `day` over ten years and the year's report run under
# Wine. Each figure is the median and range of --runs runs (bench/run_timed: wall time, CPU time of
# the process and its threads, peak memory).
#
#   bench/pinned.sh [--runs N] [--ten-years] [--wine]
#
# The year: make_station --days 365 --plays-per-day 600 --songs 4000, written once into
# build/pinned (TQ8_PINNED_DIR moves it), its write-back done by a first run, so that every timed
# run reads only. The read-once floor: bench/read_inputs reading every file the run reads (the day
# logs of the range, every song information file, the card list) once, one after another, on the
# same cores. `day` writes its CSV to /dev/null; its floor reads the day logs and information files.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

runs=5 ten=0 wine=0
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --ten-years) ten=1; shift ;;
    --wine) wine=1; shift ;;
    *) echo "pinned.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

native=$here/build/native
work=$(mkdir -p "${TQ8_PINNED_DIR:-build/pinned}" && cd "${TQ8_PINNED_DIR:-build/pinned}" && pwd)
cmake -S . -B "$native" -G Ninja >/dev/null
cmake --build "$native" -j 6 --target make_station tq8report read_inputs run_timed >/dev/null
tool=$native/cli/tq8report
timed=$native/bench/run_timed
floor=$native/bench/read_inputs

# A station written once: folder, days, last day.
station() {
  if [ ! -f "$1/TQ8/Cards.ini" ]; then
    "$native/tools/make_station" --out "$1" --days "$2" --plays-per-day 600 --songs 4000 --end "$3" --replace >/dev/null
    (cd "$1/TQ8" && "$tool" osa --base . --drive "D=$1/D" --from 2000-01-01 --to "$3" --quiet \
      --output "$1/first.prn")
  fi
}
# Every file a run over the station reads once, native paths.
inputs() {
  find "$1/TQ8/Logs" -name '*.sng' | sort
  find "$1/D" -name '*.ini' | sort
  echo "$1/TQ8/Cards.ini"
}
# "wall cpu peak" medians of a command, pinned to the cores given.
measure() {  # cores, command...
  local cores=$1
  shift
  taskset -c "$cores" "$timed" --runs "$runs" -- "$@" |
    awk '/^wall/ { w = $3 } /^cpu/ { c = $3 } /^peak/ { p = $3 } END { print w, c, p }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }

year=$work/year
station "$year" 365 2026-12-31
inputs "$year" >"$work/year-inputs.txt"
range=(--base "$year/TQ8" --drive "D=$year/D" --from 2026-01-01 --to 2026-12-31 --quiet)
last=$(($(nproc) - 1))

echo "year: $(grep -c '\.sng$' "$work/year-inputs.txt") day logs, $(wc -l <"$work/year-inputs.txt") files read;" \
  "$runs runs each, medians; load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %-26s %-26s %-26s %-18s\n' cores "osa wall / CPU (ms)" "check wall / CPU (ms)" \
  "day wall / CPU (ms)" "floor wall / CPU"
for cores in 0 0,1 "0-$last"; do
  read -r fw fc _ < <(measure "$cores" "$floor" "$work/year-inputs.txt")
  read -r ow oc _ < <(measure "$cores" "$tool" osa "${range[@]}" --output "$work/year.prn")
  read -r cw cc _ < <(measure "$cores" "$tool" check "${range[@]}" --output "$work/year-check.txt")
  read -r dw dc _ < <(measure "$cores" "$tool" day "${range[@]}")
  printf '%-8s %-26s %-26s %-26s %-18s\n' "$cores" \
    "$ow / $oc ($(ratio "$ow" "$fw")x / $(ratio "$oc" "$fc")x)" \
    "$cw / $cc ($(ratio "$cw" "$fw")x / $(ratio "$cc" "$fc")x)" \
    "$dw / $dc ($(ratio "$dw" "$fw")x / $(ratio "$dc" "$fc")x)" "$fw / $fc"
done

# One day of the year, the CSV to standard output, against reading that day log and the information
# files its plays name once.
day=$year/TQ8/Logs/2026/12/30.sng
sed -n 's/^FileName_[0-9]*=\(.*\)....\r$/\1.ini/p' "$day" | sort -u | sed "s|^[Dd]:|$year/D|; s|\\\\|/|g" \
  >"$work/day-inputs.txt"
echo "$day" >>"$work/day-inputs.txt"
read -r fw fc _ < <(measure "0-$last" "$floor" "$work/day-inputs.txt")
read -r dw dc dp < <(measure "0-$last" "$tool" day --base "$year/TQ8" --drive "D=$year/D" --date 2026-12-30 --quiet)
echo "one day's day: $dw ms wall, $dc ms CPU, $dp KB peak; floor $fw ms, $fc ms ($(ratio "$dw" "$fw")x wall)"

if [ "$ten" = 1 ]; then
  tenyears=$work/tenyears
  station "$tenyears" 3650 2026-12-31
  inputs "$tenyears" >"$work/ten-inputs.txt"
  read -r fw fc _ < <(measure "0-$last" "$floor" "$work/ten-inputs.txt")
  read -r dw dc dp < <(measure "0-$last" "$tool" day --base "$tenyears/TQ8" --drive "D=$tenyears/D" \
    --from 2017-01-01 --to 2026-12-31 --quiet)
  echo "ten years' day: $dw ms wall, $dc ms CPU, $dp KB peak; floor $fw ms wall ($(ratio "$dw" "$fw")x)"
fi

if [ "$wine" = 1 ]; then
  win=$here/build/win
  cmake -S . -B "$win" -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
  cmake --build "$win" -j 6 --target tq8report read_inputs >/dev/null
  # A prefix of its own, so that drive D: can show the station without touching the tests' prefix.
  export TQ8_WINEPREFIX=${TQ8_WINEPREFIX:-$work/wineprefix}
  export WINEPREFIX=$TQ8_WINEPREFIX
  tools/wine-init.sh
  winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
  # The floor's list with the information files on drive D:.
  while IFS= read -r p; do
    case $p in "$year/D/"*) printf 'D:%s\r\n' "$(printf '%s' "${p#"$year/D"}" | tr / '\\')" ;; *) winpath "$p"; printf '\r\n' ;; esac
  done <"$work/year-inputs.txt" >"$work/year-inputs-win.txt"
  # Drive D: shows the station's audio folder, as the day logs name it.
  mkdir -p "$WINEPREFIX/dosdevices"
  ln -sfn "$year/D" "$WINEPREFIX/dosdevices/d:"
  # Wine's server stops a few seconds after its last program; one kept running spares each run its start.
  wineserver -p
  read -r fw fc _ < <(measure "0-$last" "$here/tools/wine-run.sh" "$win/bench/read_inputs.exe" \
    "$(winpath "$work/year-inputs-win.txt")")
  read -r ow oc _ < <(measure "0-$last" "$here/tools/wine-run.sh" "$win/cli/tq8report.exe" osa \
    --base "$(winpath "$year/TQ8")" --from 2026-01-01 --to 2026-12-31 --quiet \
    --output "$(winpath "$work/year-wine.prn")")
  wineserver -k || true
  echo "Wine, year's osa.exe: $ow ms wall; floor $fw ms ($(ratio "$ow" "$fw")x)"
fi
