#!/usr/bin/env bash
# The report run in the desktop program against tq8report.exe osa, side by side under Wine and Xvfb
# on the sample station: the same range (by default the 91 days up to the station's last day), the
# windowed run with the progress window shown and with it hidden by "Skrýt", and the CLI, taken in
# turn. A first, untimed run does the producer write-backs, so every timed run reads the same files.
# Prints the best of REPEATS for each, the ratios, and what one pass of the message pump and one check
# for waiting input cost.
#
#   tools/window-bench.sh [--days N] [--repeats N]
#
# TQ8_WB_BUILD moves every folder it uses (default: build/window-bench in the repository).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

days=91 repeats=3
while [ $# -gt 0 ]; do
  case $1 in
    --days) days=$2; shift 2 ;;
    --repeats) repeats=$2; shift 2 ;;
    *) echo "window-bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

source tools/deps.sh
tq8_install_deps

build=$(mkdir -p "${TQ8_WB_BUILD:-build/window-bench}" && cd "${TQ8_WB_BUILD:-build/window-bench}" && pwd)
native=$build/native
win=$build/win
station=$build/station
jobs=${TQ8_JOBS:-8}

cmake -S . -B "$native" -G Ninja >/dev/null
cmake -S . -B "$win" -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build "$native" -j "$jobs" --target make_station >/dev/null
cmake --build "$win" -j "$jobs" --target tq8report window_run read_inputs >/dev/null

end=$(date +%Y-%m-%d)
from=$(date -d "$end - $((days - 1)) days" +%Y-%m-%d)
"$native/tools/make_station" --out "$station" --end "$end" --replace >/dev/null

export TQ8_WINEPREFIX=$build/wineprefix
export WINEPREFIX=$TQ8_WINEPREFIX
tools/wine-init.sh
# Without a window manager Wine would wait for one at every showing: the benchmark's windows are
# unmanaged, as the window tests' are.
if ! grep -q 'AppDefaults\\\\window_run.exe\\\\X11 Driver' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\AppDefaults\window_run.exe\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1
  wineserver -w
fi
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn "$station/D" "$WINEPREFIX/dosdevices/d:"

wine_run() { "$here/tools/wine-run.sh" "$@"; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

cd "$station/TQ8"
wine_run "$win/cli/tq8report.exe" osa --from "$from" --to "$end" --output warmup.prn >/dev/null 2>&1

best() { awk -v a="${1:-1e9}" -v b="$2" 'BEGIN { print (b < a ? b : a) }'; }
# The windowed run's own clock: from pressing "Reportovat" to the closing box.
windowed() {  # shown|hidden
  local t
  t=$(xvfb-run -a -s "-screen 0 1280x1024x24" "$here/tools/wine-run.sh" "$win/bench/window_run.exe" \
    "$from" "$end" "$1" 1 2>/dev/null | tr -d '\r' | sed -n 's/^run 1: \([0-9.]*\) s,.*$/\1/p')
  [ -n "$t" ] || { echo "the windowed run ($1) did not finish" >&2; exit 1; }
  echo "$t"
}

# The three kinds in turn, so that a machine busy for a while slows each of them alike.
cli_best= shown_best= hidden_best=
for _ in $(seq "$repeats"); do
  # Wine's server stops a few seconds after its last program; start it before the clock does.
  wine_run "$win/bench/read_inputs.exe" NUL >/dev/null 2>&1 || true
  t0=$(now)
  wine_run "$win/cli/tq8report.exe" osa --from "$from" --to "$end" --output cli.prn >/dev/null 2>&1
  cli_best=$(best "$cli_best" "$(seconds "$t0" "$(now)")")
  t=$(windowed shown)
  shown_best=$(best "$shown_best" "$t")
  t=$(windowed hidden)
  hidden_best=$(best "$hidden_best" "$t")
done
if ! cmp -s cli.prn selector.prn; then
  echo "the windowed run's report differs from tq8report's" >&2
  exit 1
fi
pump=$(xvfb-run -a -s "-screen 0 1280x1024x24" "$here/tools/wine-run.sh" "$win/bench/window_run.exe" \
  "$end" "$end" shown 1 2>/dev/null | tr -d '\r' | sed -n 's/.*; \(with an empty queue.*\)$/\1/p')

echo "range $from to $end ($days days), best of $repeats"
echo "tq8report.exe osa (process start included): $cli_best s"
echo "windowed run, progress window shown: $shown_best s"
echo "windowed run, progress window hidden by Skrýt: $hidden_best s"
echo "$pump"
awk -v s="$shown_best" -v h="$hidden_best" -v c="$cli_best" \
  'BEGIN { printf "windowed / CLI: %.2fx with the progress window shown, %.2fx hidden\n", s / c, h / c }'
