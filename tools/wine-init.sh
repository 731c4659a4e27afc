#!/usr/bin/env bash
# Creates the tests' Wine prefix once, before parallel tests would race to create it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${TQ8_WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES=mscoree,mshtml=
# Wine takes its code page from the Linux locale's name but writes file names through that locale
# only when Linux has it: without it a name with Czech letters cannot be created at all. The locale
# is built into the prefix, so the host needs none installed (tools/wine-run.sh points Wine at it).
locales=$WINEPREFIX/locale
if [ ! -d "$locales/cs_CZ.UTF-8" ] && command -v localedef >/dev/null; then
  mkdir -p "$locales"
  localedef -i cs_CZ -f UTF-8 "$locales/cs_CZ.UTF-8" >/dev/null 2>&1 || rm -rf "$locales/cs_CZ.UTF-8"
fi
[ ! -d "$locales/cs_CZ.UTF-8" ] || export LOCPATH=$locales
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  LC_ALL=cs_CZ.UTF-8 wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
# The window tests run in Xvfb without a window manager, where Wine waits up to two seconds for one at
# every showing and hiding of a managed window. Their windows are made unmanaged; only win_tests.exe
# is affected, so the desktop program keeps its normal frames on a real desktop.
if ! grep -q 'AppDefaults\\\\win_tests.exe\\\\X11 Driver' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\AppDefaults\win_tests.exe\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1 || true
  wineserver -w || true
fi
# "MS Sans Serif", the windows' default font, is a bitmap font that this Wine build ships but does not
# load from its data folder; from the prefix's Fonts folder it resolves as on Windows. The same goes
# for Marlett, which draws the caption buttons' glyphs (without it the close box shows an "r").
fonts=$WINEPREFIX/drive_c/windows/Fonts
for dir in /usr/share/wine/fonts /usr/lib/wine/fonts /opt/wine/share/wine/fonts; do
  [ -f "$dir/sserife.fon" ] || continue
  mkdir -p "$fonts"
  for f in "$dir"/sserif*.fon "$dir"/marlett.ttf; do
    if [ -f "$f" ] && [ ! -f "$fonts/$(basename "$f")" ]; then cp "$f" "$fonts/"; fi
  done
  break
done
