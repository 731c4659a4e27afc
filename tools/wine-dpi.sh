#!/usr/bin/env bash
# Runs a Windows executable as tools/wine-run.sh does, in a Wine prefix of its own whose system dpi
# is DPI (made on first use, as tools/wine-init.sh makes the tests' prefix), on a large screen of its
# own.
#
#   tools/wine-dpi.sh DPI PROGRAM [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -lt 2 ]; then
  sed -n '6p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
dpi=$1
shift
screen=${TQ8_SCREEN:-3840x2400}
suffix=-dpi$dpi display=$dpi
if [ "$screen" != 3840x2400 ]; then suffix=$suffix-$screen display=$((dpi + 1000)); fi
export TQ8_WINEPREFIX=${TQ8_WINEPREFIX_BASE:-$here/build/wineprefix}$suffix
export WINEPREFIX=$TQ8_WINEPREFIX
export WINEDEBUG=-all
"$here/tools/wine-init.sh"
hex=$(printf 'dword:%08x' "$dpi")
if ! grep -q "\"LogPixels\"=$hex" "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w
fi
# A screen of its own, by default large enough for the main window at 200%: the system keeps a window
# within the screen, which would cut a larger layout short. TQ8_SCREEN (WIDTHxHEIGHT) gives another,
# in a prefix of its own. The search for a free display starts at a number of each dpi and screen, so
# that the prefixes' runs side by side do not race for the same one.
exec xvfb-run -n "$display" -a -s "-screen 0 ${screen}x24" "$here/tools/wine-run.sh" "$@"
