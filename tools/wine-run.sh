#!/usr/bin/env bash
# Runs a Windows executable under Wine the way the tests expect: a private prefix in the build
# folder, no debug chatter, code page 1250 and Czech regional settings.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-${TQ8_WINEPREFIX:-$here/build/wineprefix}}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The Czech locale tools/wine-init.sh built into the prefix, for file names with Czech letters.
[ -n "${LOCPATH:-}" ] || [ ! -d "$WINEPREFIX/locale/cs_CZ.UTF-8" ] || export LOCPATH=$WINEPREFIX/locale
# The locale goes to Wine alone: Linux need not have it installed, and this shell would warn.
exec env LC_ALL="${TQ8_WINE_LOCALE:-cs_CZ.UTF-8}" wine "$@"
