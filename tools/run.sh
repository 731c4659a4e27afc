#!/usr/bin/env bash
# Opens the desktop program on the sample station: installs what is missing, builds what is out of
# date, writes the station if it is missing or has no plays today, maps drive D: and starts
# reporter.exe under Wine. Without a display it says so and exits with 2, unless --headless asks for
# a private X server where the window runs unseen until it is closed or killed.
# TQ8_RUN_BUILD moves every folder it uses (default: build/ in the repository).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
headless=0
for arg in "$@"; do
  case $arg in
    --headless) headless=1 ;;
    *)
      echo "usage: tools/run.sh [--headless]" >&2
      exit 2
      ;;
  esac
done
if [ -z "${DISPLAY:-}" ] && [ $headless -eq 0 ]; then
  echo "No display (DISPLAY is not set): the window of reporter.exe would show nowhere. Run this on a" \
    "desktop, or with --headless to run it unseen in a private X server until it is closed or killed." >&2
  exit 2
fi
source tools/deps.sh
tq8_install_deps

build=$(mkdir -p "${TQ8_RUN_BUILD:-build}" && cd "${TQ8_RUN_BUILD:-build}" && pwd)
native=$build/native
win=$build/win
station=$build/station
jobs=${TQ8_JOBS:-$(nproc)}

has_target() {  # build folder, target name; grep reads to the end, or pipefail sees ninja's SIGPIPE
  ninja -C "$1" -t targets all 2>/dev/null | grep "^$2:" >/dev/null
}

# Configured every time: a program whose sources have just arrived becomes a target only then.
cmake -S . -B "$native" -G Ninja >/dev/null
cmake -S . -B "$win" -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
native_targets=(make_station)
has_target "$native" tq8report && native_targets+=(tq8report)
cmake --build "$native" -j "$jobs" --target "${native_targets[@]}"
reporter=$win/app/reporter.exe
if has_target "$win" reporter; then
  cmake --build "$win" -j "$jobs" --target reporter
fi

# The station's last day is the day it was written; after midnight, or after the generator
# changed, it is written again (which also undoes the producer write-backs of earlier runs).
marker=$station/.tq8-sample-station
today_log=$station/TQ8/Logs/$(date +%Y/%m/%d).sng
if [ ! -f "$marker" ] || [ ! -f "$today_log" ] || [ "$native/tools/make_station" -nt "$marker" ]; then
  "$native/tools/make_station" --out "$station" --replace
fi

export TQ8_WINEPREFIX=$build/wineprefix
export WINEPREFIX=$TQ8_WINEPREFIX
tools/wine-init.sh
drive_d=$WINEPREFIX/dosdevices/d:
if [ -e "$drive_d" ] && [ ! -L "$drive_d" ]; then
  echo "$drive_d is not a link; move it away so that drive D: can show the sample station." >&2
  exit 1
fi
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn "$station/D" "$drive_d"

if [ ! -f "$reporter" ]; then
  echo "The desktop program is not built yet ($reporter is missing): nothing to open."
  tq8report=$native/cli/tq8report
  if [ -x "$tq8report" ]; then
    echo "Today's plays on the sample station from the command-line tool instead (CSV, shown in UTF-8):"
    "$tq8report" day --base "$station/TQ8" --drive "D=$station/D" --short-date d.M.yyyy --long-time H:mm:ss |
      iconv -f CP1250 -t UTF-8
  fi
  exit 0
fi

cd "$station/TQ8"
if [ $headless -eq 1 ]; then
  echo "Headless: reporter.exe runs unseen in a private X server until it is closed or killed (Ctrl+C)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$here/tools/wine-run.sh" "$reporter"
fi
exec "$here/tools/wine-run.sh" "$reporter"
