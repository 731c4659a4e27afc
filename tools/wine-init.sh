#!/usr/bin/env bash
# Creates the tests' Wine prefix once, before parallel tests would race to create it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${TQ8_WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES=mscoree,mshtml=
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  LC_ALL=cs_CZ.UTF-8 wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
