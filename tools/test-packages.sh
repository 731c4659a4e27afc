#!/usr/bin/env bash
# Builds the packages (tools/package.sh) and tests them as a station's technician would use them:
# the Debian package unpacked, its tq8report and manual page; the Windows installer under Wine in a
# prefix of its own, installed silently over a sample station (once over an older version), the
# start-menu entry started, the installed programs' version read back, uninstalled silently; the zip.
# Needs the native build (build/native: make_station, tq8report) and install_probe.exe (build/win).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
tools/package.sh
version=$(cat build/release-native/version.txt)
out=$here/build/packages
probe=$here/build/win/tools/install_probe.exe
failures=0
fail() {
  echo "package test FAILED: $*" >&2
  failures=$((failures + 1))
}
expect_eq() {  # what, got, expected
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Every download name the README gives is one this build makes.
for name in "Reporter-$version-setup.exe" "Reporter-$version-win64.zip" "tq8report_${version}_$(dpkg --print-architecture).deb"; do
  [ -f "$out/$name" ] || fail "$name was not built"
  grep -qF "$name" README.md || fail "the README does not name $name"
done
for exe in reporter.exe tq8report.exe; do
  size=$(stat -c %s "$out/windows/$exe")
  [ "$size" -lt 3000000 ] || fail "$exe is $size bytes, not under 3 MB"
done

# Debian: the package's own tq8report and manual page, and lintian.
deb=$out/tq8report_${version}_$(dpkg --print-architecture).deb
dpkg-deb -x "$deb" "$scratch/deb"
expect_eq "the .deb's package and version" "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" \
  "Package: tq8report Version: $version "
expect_eq "tq8report --version from the .deb" "$("$scratch/deb/usr/bin/tq8report" --version)" "tq8report $version"
manual=$(MANWIDTH=200 man -l "$scratch/deb/usr/share/man/man1/tq8report.1.gz" 2>"$scratch/man.err" | col -b) ||
  fail "man -l does not render the manual page"
[ ! -s "$scratch/man.err" ] || fail "man -l warns: $(cat "$scratch/man.err")"
# The page lists every option that --help prints, for every command.
for command in day osa check; do
  grep -q "^ *$command$" <<<"$manual" || fail "the manual page has no section for $command"
  for option in $("$scratch/deb/usr/bin/tq8report" "$command" --help | grep -o '^  --[a-z-]*'); do
    grep -q -- "$option" <<<"$manual" || fail "the manual page lacks $command's $option"
  done
done
[ -f "$scratch/deb/usr/share/doc/tq8report/README.md" ] || fail "no README in /usr/share/doc/tq8report"
lintian --fail-on error "$deb" 2>/dev/null || fail "lintian finds errors in $deb"

# Windows, in a prefix of its own so that the tests' prefix never sees an installation.
export TQ8_WINEPREFIX=$here/build/packages-wineprefix
export WINEPREFIX=$TQ8_WINEPREFIX
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="  # no desktop entries on the host
tools/wine-init.sh
wine_run() { tools/wine-run.sh "$@"; wineserver -w; }
windows_path() { echo "Z:${1//\//\\}"; }

station=$scratch/station
build/native/tools/make_station --out "$station" --days 3 --songs 80 >/dev/null
base=$station/TQ8
# A station that has reported: the report store and lock in Logs, a report and a CSV in the folder.
today=$(date +%F)
build/native/cli/tq8report osa --base "$base" --drive "D=$station/D" --from "$today" --to "$today" \
  --output "$base/selector.prn" --quiet
build/native/cli/tq8report day --base "$base" --drive "D=$station/D" --csv "$base/$(date +%Y.%m.%d).csv" --quiet
for file in Logs/report.dat Logs/report.lck selector.prn "$(date +%Y.%m.%d).csv"; do
  [ -f "$base/$file" ] || fail "the sample station has no $file"
done
snapshot() { (cd "$base" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
snapshot >"$scratch/before"
instdir=$(windows_path "$base")

# An older version first, then this one over it, as an upgrade goes.
makensis -V1 -DVERSION=0.9.0.0 -DCOPYRIGHT=old -DFILES="$out/windows" -DICON="$here/app/reporter.ico" \
  -DOUTFILE="$scratch/old-setup.exe" packaging/installer.nsi
wine_run "$scratch/old-setup.exe" /S "/D=$instdir"
wine_run "$out/Reporter-$version-setup.exe" /S "/D=$instdir"
for file in reporter.exe tq8report.exe Reporter-README.txt Reporter-uninstall.exe; do
  [ -f "$base/$file" ] || fail "the installer did not put $file into the folder"
done
for file in reporter.exe tq8report.exe Reporter-README.txt; do
  cmp -s "$base/$file" "$out/windows/$file" || fail "the installed $file is not this version's"
done
installed=$(tools/wine-run.sh "$base/tq8report.exe" --version | tr -d '\r') || true
expect_eq "installed tq8report.exe --version" "$installed" "tq8report $version"
for exe in reporter.exe tq8report.exe; do
  tools/wine-run.sh "$probe" version "$(windows_path "$base/$exe")" | tr -d '\r' >"$scratch/$exe.version" ||
    fail "no version block read from the installed $exe"
  for key in FileVersion ProductVersion FileVersionNumbers ProductVersionNumbers; do
    expect_eq "$exe $key" "$(sed -n "s/^$key=//p" "$scratch/$exe.version")" "$version"
  done
  expect_eq "$exe ProductName" "$(sed -n 's/^ProductName=//p' "$scratch/$exe.version")" "Reporter for Talvora 8"
  expect_eq "$exe icon sizes" "$(sed -n 's/^IconSizes=//p' "$scratch/$exe.version")" "16,32,48,256"
  expect_eq "$exe manifest" "$(sed -n 's/^Manifest=//p' "$scratch/$exe.version")" "yes"
done
setup=Reporter-$version-setup.exe
tools/wine-run.sh "$probe" version "$(windows_path "$out/$setup")" | tr -d '\r' >"$scratch/setup.version" ||
  fail "no version block read from $setup"
for key in FileVersion ProductVersion FileVersionNumbers ProductVersionNumbers; do
  expect_eq "$setup $key" "$(sed -n "s/^$key=//p" "$scratch/setup.version")" "$version"
done
tools/wine-run.sh reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Reporter for Talvora 8' \
  /v DisplayVersion /reg:64 2>/dev/null | grep -q "$version" || fail "no uninstall entry of version $version"

# The start-menu entry starts reporter.exe in the installation folder, and it shows today's day log.
link=$(find "$WINEPREFIX/drive_c" -name 'Reporter for Talvora 8.lnk' | head -1)
if [ -z "$link" ]; then
  fail "no start-menu entry"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" tools/wine-run.sh "$probe" start "$(windows_path "$link")" |
    tr -d '\r' >"$scratch/start" || fail "the start-menu entry did not show a day log: $(cat "$scratch/start")"
  wineserver -w
  expect_eq "the entry's program" "$(sed -n 's/^target=//p' "$scratch/start")" "$instdir\\reporter.exe"
  expect_eq "the entry's working folder" "$(sed -n 's/^folder=//p' "$scratch/start")" "$instdir"
  expect_eq "the main window's caption" "$(sed -n 's/^caption=//p' "$scratch/start")" \
    "$instdir\\Logs\\$(date +%Y\\%m\\%d).sng"
  plays=$(($(build/native/cli/tq8report day --base "$base" --drive "D=$station/D" --quiet | wc -l) - 1))
  grep -qx "text=$plays záznamů" "$scratch/start" || fail "the main window does not show today's $plays plays"
fi

wine_run "$base/Reporter-uninstall.exe" /S
snapshot >"$scratch/after"
diff "$scratch/before" "$scratch/after" >&2 || fail "the uninstall did not leave exactly the station's files"
[ -z "$(find "$WINEPREFIX/drive_c" -name 'Reporter for Talvora 8.lnk')" ] || fail "the start-menu entry stayed"
if tools/wine-run.sh reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Reporter for Talvora 8' \
  /reg:64 >/dev/null 2>&1; then
  fail "the uninstall entry stayed"
fi

# The zip holds the installer's files, byte for byte.
mkdir "$scratch/zip"
(cd "$scratch/zip" && cmake -E tar xf "$out/Reporter-$version-win64.zip")
expect_eq "the zip's files" "$(cd "$scratch/zip" && ls | tr '\n' ' ')" "Reporter-README.txt reporter.exe tq8report.exe "
for file in reporter.exe tq8report.exe Reporter-README.txt; do
  cmp -s "$scratch/zip/$file" "$out/windows/$file" || fail "the zip's $file differs from the installer's"
done

if [ "$failures" -gt 0 ]; then
  echo "package tests: $failures failed" >&2
  exit 1
fi
echo "package tests: passed (version $version)"
