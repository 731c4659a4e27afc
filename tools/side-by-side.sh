#!/usr/bin/env bash
# Side by side with the system's own profile functions, under Wine: a generated station, two copies
# of it, the plain reference program on one and tq8report.exe on the other, the same range. Checks
# that both leave the same bytes (report file, report store, song sidecars after the producer
# write-back; the day's CSV) and prints both times, their ratio and the floors (every input file read
# once; that and one metadata call for every play's sidecar, the checked floor). Exit code 1 when
# anything differs.
#
#   tools/side-by-side.sh [--days N] [--plays-per-day N] [--songs N] [--day-plays N] [--seed N]
#                         [--odd-share X]
#
# Defaults: 31 days of 400 plays of 1,500 songs for the report, one day of 2,000 plays for the day
# load; a twentieth of the sidecars spelt oddly (make_station --odd-share: quoted texts with blanks
# or quotes inside, other blanks, UTF-8 files, a Report line without "="). TQ8_SBS_BUILD moves every folder it uses (default: build/side-by-side in the repository).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

days=31 plays=400 songs=1500 day_plays=2000 seed=1 odd=0.05
while [ $# -gt 0 ]; do
  case $1 in
    --days) days=$2; shift 2 ;;
    --plays-per-day) plays=$2; shift 2 ;;
    --songs) songs=$2; shift 2 ;;
    --day-plays) day_plays=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --odd-share) odd=$2; shift 2 ;;
    *) echo "side-by-side.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

source tools/deps.sh
tq8_install_deps

build=$(mkdir -p "${TQ8_SBS_BUILD:-build/side-by-side}" && cd "${TQ8_SBS_BUILD:-build/side-by-side}" && pwd)
native=$build/native
win=$build/win
work=$build/work
jobs=${TQ8_JOBS:-8}

cmake -S . -B "$native" -G Ninja >/dev/null
cmake -S . -B "$win" -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build "$native" -j "$jobs" --target make_station tq8report read_inputs >/dev/null
cmake --build "$win" -j "$jobs" --target tq8report reference_report reference_day read_inputs >/dev/null

export TQ8_WINEPREFIX=$build/wineprefix
export WINEPREFIX=$TQ8_WINEPREFIX
tools/wine-init.sh
mkdir -p "$WINEPREFIX/dosdevices"
drive_d=$WINEPREFIX/dosdevices/d:
if [ -e "$drive_d" ] && [ ! -L "$drive_d" ]; then
  echo "$drive_d is not a link; move it away so that drive D: can show the station copies." >&2
  exit 1
fi
wine_run() { "$here/tools/wine-run.sh" "$@"; }
# The Windows name of a native path: Wine shows / as drive Z:.
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }

# Runs a program with drive D: on the given copy, in the copy's base folder; prints its wall time.
timed() {  # copy, command...
  local copy=$1
  shift
  ln -sfn "$copy/D" "$drive_d"
  # Wine's server stops a few seconds after its last program; start it before the clock does.
  wine_run "$win/bench/read_inputs.exe" NUL >/dev/null 2>&1 || true
  local t0 t1
  t0=$(now)
  (cd "$copy/TQ8" && "$@" >"$copy/stdout.txt" 2>"$copy/stderr.txt") || {
    echo "failed: $*" >&2
    cat "$copy/stderr.txt" >&2
    exit 1
  }
  t1=$(now)
  seconds "$t0" "$t1"
}

failures=0
same() {  # what, file a, file b
  if cmp -s "$2" "$3"; then
    echo "  same bytes: $1"
  else
    echo "  DIFFERENT: $1 ($2 vs $3)"
    failures=$((failures + 1))
  fi
}

# Every file a run reads once: the day logs of the range, every song sidecar, the card list.
input_list() {  # copy, first day, last day, list file (Windows paths), list file (native paths)
  local copy=$1 from=$2 to=$3
  : >"$4"
  : >"$5"
  local d=$from
  while [ "$(date -d "$d" +%s)" -le "$(date -d "$to" +%s)" ]; do
    local log=$copy/TQ8/Logs/$(date -d "$d" +%Y/%m/%d).sng
    if [ -f "$log" ]; then
      echo "$log" >>"$5"
    fi
    d=$(date -d "$d + 1 day" +%Y-%m-%d)
  done
  find "$copy/D" -name '*.ini' | sort >>"$5"
  echo "$copy/TQ8/Cards.ini" >>"$5"
  while IFS= read -r p; do winpath "$p"; printf '\r\n'; done <"$5" >"$4"
}

# What a run cannot avoid beyond that: the sidecar of every play, in play order, looked at once for
# each play (D: paths for Wine; the copy's D folder natively).
play_list() {  # copy, first day, last day, list file (Windows paths), list file (native paths)
  local copy=$1 from=$2 to=$3
  : >"$4"
  local d=$from
  while [ "$(date -d "$d" +%s)" -le "$(date -d "$to" +%s)" ]; do
    local log=$copy/TQ8/Logs/$(date -d "$d" +%Y/%m/%d).sng
    if [ -f "$log" ]; then
      sed -n 's/^FileName_[0-9]*=\(.*\)....\r$/\1.ini\r/p' "$log" >>"$4"
    fi
    d=$(date -d "$d + 1 day" +%Y-%m-%d)
  done
  tr -d '\r' <"$4" | sed "s|^[Dd]:|$copy/D|; s|\\\\|/|g" >"$5"
}

floor() {  # copy, windows list, native list [windows plays, native plays] -> "wine_ms native_ms files"
  if [ $# -eq 5 ]; then
    wine_run "$win/bench/read_inputs.exe" "$(winpath "$2")" --stat-plays "$(winpath "$4")" >"$1/floor-wine.txt"
    "$native/bench/read_inputs" "$3" --stat-plays "$5" >"$1/floor-native.txt"
  else
    wine_run "$win/bench/read_inputs.exe" "$(winpath "$2")" >"$1/floor-wine.txt"
    "$native/bench/read_inputs" "$3" >"$1/floor-native.txt"
  fi
  local w n f
  w=$(sed -n 's/.*, \([0-9.]*\) ms.*/\1/p' "$1/floor-wine.txt")
  n=$(sed -n 's/.*, \([0-9.]*\) ms.*/\1/p' "$1/floor-native.txt")
  f=$(sed -n 's/^\([0-9]*\) files.*/\1/p' "$1/floor-native.txt")
  echo "$w $n $f"
}

# ---------------------------------------------------------------- report run
end=2025-03-31
from=$(date -d "$end - $((days - 1)) days" +%Y-%m-%d)
rm -rf "$work"
mkdir -p "$work"
"$native/tools/make_station" --out "$work/station" --days "$days" --plays-per-day "$plays" --songs "$songs" \
  --end "$end" --seed "$seed" --odd-share "$odd" >/dev/null
cp -a "$work/station" "$work/reference"
cp -a "$work/station" "$work/ours"

startup=$(timed "$work/ours" wine_run "$win/cli/tq8report.exe" --help)

echo "Report run: $days days × $plays plays, $songs songs, $from..$end"
t_ref=$(timed "$work/reference" wine_run "$win/bench/reference_report.exe" "$(winpath "$work/reference/TQ8")\\" \
  "$from" "$end" selector.prn)
t_ours=$(timed "$work/ours" wine_run "$win/cli/tq8report.exe" osa --base "$(winpath "$work/ours/TQ8")" \
  --from "$from" --to "$end" --output selector.prn)
echo "  reference (GetPrivateProfileStringA / WritePrivateProfileStringA): ${t_ref} s — $(cat "$work/reference/stdout.txt")"
echo "  tq8report.exe osa:                                                 ${t_ours} s — $(tr -d '\r' <"$work/ours/stderr.txt")"
echo "  ratio: $(ratio "$t_ref" "$t_ours")× (both under Wine, wall time of the whole process; Wine start-up alone ${startup} s)"
same "report file" "$work/reference/TQ8/selector.prn" "$work/ours/TQ8/selector.prn"
same "report store" "$work/reference/TQ8/Logs/report.dat" "$work/ours/TQ8/Logs/report.dat"
if diff -r -q "$work/reference/D" "$work/ours/D" >/dev/null; then
  changed=$( (diff -r -q "$work/station/D" "$work/ours/D" || true) | wc -l)
  echo "  same bytes: every song sidecar ($changed of them rewritten by the producer write-back)"
else
  echo "  DIFFERENT: song sidecars:"
  (diff -r -q "$work/reference/D" "$work/ours/D" || true) | head -5
  failures=$((failures + 1))
fi
input_list "$work/ours" "$from" "$end" "$work/inputs-win.txt" "$work/inputs.txt"
read -r f_wine f_native f_files < <(floor "$work/ours" "$work/inputs-win.txt" "$work/inputs.txt")
echo "  floor, every input file read once ($f_files files): ${f_wine} ms under Wine, ${f_native} ms natively"
play_list "$work/ours" "$from" "$end" "$work/plays-win.txt" "$work/plays.txt"
ln -sfn "$work/ours/D" "$drive_d"
read -r f_wine f_native f_files < <(floor "$work/ours" "$work/inputs-win.txt" "$work/inputs.txt" \
  "$work/plays-win.txt" "$work/plays.txt")
echo "  checked floor, that and one metadata call for every play's sidecar: ${f_wine} ms under Wine, ${f_native} ms natively"
t0=$(now)
"$native/cli/tq8report" osa --base "$work/ours/TQ8" --drive "D=$work/ours/D" --from "$from" --to "$end" \
  --output "$work/ours/native.prn" 2>/dev/null
t1=$(now)
echo "  tq8report osa natively: $(seconds "$t0" "$t1") s"

# ---------------------------------------------------------------- day load
day=2025-03-31
"$native/tools/make_station" --out "$work/daystation" --days 1 --plays-per-day "$day_plays" --songs "$songs" \
  --end "$day" --seed "$seed" --odd-share "$odd" >/dev/null
cp -a "$work/daystation" "$work/day-reference"
cp -a "$work/daystation" "$work/day-ours"
echo "Day load: $day_plays plays on $day, $songs songs"
t_ref=$(timed "$work/day-reference" wine_run "$win/bench/reference_day.exe" \
  "$(winpath "$work/day-reference/TQ8")\\" "$day" day.csv)
t_ours=$(timed "$work/day-ours" wine_run "$win/cli/tq8report.exe" day --base "$(winpath "$work/day-ours/TQ8")" \
  --date "$day" --csv day.csv)
echo "  reference: ${t_ref} s — $(cat "$work/day-reference/stdout.txt")"
echo "  tq8report.exe day: ${t_ours} s — $(tr -d '\r' <"$work/day-ours/stderr.txt")"
echo "  ratio: $(ratio "$t_ref" "$t_ours")× (Wine start-up alone ${startup} s)"
same "CSV" "$work/day-reference/TQ8/day.csv" "$work/day-ours/TQ8/day.csv"
input_list "$work/day-ours" "$day" "$day" "$work/day-inputs-win.txt" "$work/day-inputs.txt"
read -r f_wine f_native f_files < <(floor "$work/day-ours" "$work/day-inputs-win.txt" "$work/day-inputs.txt")
echo "  floor, every input file read once ($f_files files): ${f_wine} ms under Wine, ${f_native} ms natively"
play_list "$work/day-ours" "$day" "$day" "$work/day-plays-win.txt" "$work/day-plays.txt"
ln -sfn "$work/day-ours/D" "$drive_d"
read -r f_wine f_native f_files < <(floor "$work/day-ours" "$work/day-inputs-win.txt" "$work/day-inputs.txt" \
  "$work/day-plays-win.txt" "$work/day-plays.txt")
echo "  checked floor, that and one metadata call for every play's sidecar: ${f_wine} ms under Wine, ${f_native} ms natively"

if [ "$failures" -ne 0 ]; then
  echo "$failures comparison(s) failed"
  exit 1
fi
echo "All outputs byte-identical."
