#!/usr/bin/env bash
# Pictures of the desktop program's three windows, the check window, the box that ends a report run
# and an error box as PNG files. Builds nothing: it runs an existing screenshots.exe (the program's windows, built
# in the Windows configuration, not shipped) under Xvfb and Wine on a station folder (STATION/TQ8 is
# the base directory, STATION/D is drive D:, as make_station writes them); it shows each window in
# turn and saves it.
#
#   tools/screenshot.sh STATION [SCREENSHOTS_EXE] [OUT_DIR]
#
# SCREENSHOTS_EXE defaults to build/win/tools/screenshots.exe, OUT_DIR to build/screenshots. The Wine
# prefix is $TQ8_SCREENSHOT_PREFIX, default build/screenshot-wineprefix: one of its own, since the
# tool's windows are made unmanaged in it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
station=$(cd "$1" && pwd)
tool=$(realpath "${2:-$here/build/win/tools/screenshots.exe}")
out=$(mkdir -p "${3:-$here/build/screenshots}" && cd "${3:-$here/build/screenshots}" && pwd)
[ -d "$station/TQ8" ] || { echo "$station/TQ8 does not exist: not a station folder" >&2; exit 1; }
[ -f "$tool" ] || { echo "$tool does not exist: build the Windows configuration first" >&2; exit 1; }

export TQ8_WINEPREFIX=${TQ8_SCREENSHOT_PREFIX:-$here/build/screenshot-wineprefix}
export WINEPREFIX=$TQ8_WINEPREFIX
"$here/tools/wine-init.sh"
# Xvfb has no window manager to draw the frames (and Wine would wait for one at every showing):
# unmanaged windows get their frames drawn by Wine itself.
if ! grep -q 'AppDefaults\\\\screenshots.exe\\\\X11 Driver' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\AppDefaults\screenshots.exe\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1
  wineserver -w
fi
drive_d=$WINEPREFIX/dosdevices/d:
if [ -e "$drive_d" ] && [ ! -L "$drive_d" ]; then
  echo "$drive_d is not a link; move it away so that drive D: can show the station." >&2
  exit 1
fi
if [ -d "$station/D" ]; then
  ln -sfn "$station/D" "$drive_d"
fi

pictures="form1 search form2 form3 check message error"
for n in $pictures; do rm -f "$out/$n.bmp"; done
status=0
# Wine's drive Z: is the Linux root.
(cd "$station/TQ8" && xvfb-run -a -s "-screen 0 1280x1024x24" "$here/tools/wine-run.sh" "$tool" \
  "Z:${out//\//\\}") || status=$?
for n in $pictures; do
  if [ -f "$out/$n.bmp" ]; then
    # A palette of 64 colours keeps the pictures small enough for the repository.
    convert "$out/$n.bmp" -colors 64 "PNG8:$out/$n.png"
    rm -f "$out/$n.bmp"
    echo "$out/$n.png"
  else
    echo "$n: no picture was saved" >&2
    status=1
  fi
done
exit $status
