#!/usr/bin/env bash
# Builds the packages (tools/package.sh) and tests them as a station's technician would use them:
# the Debian package unpacked, its tq8report and manual page; the Windows installer under Wine in a
# prefix of its own, installed silently over a sample station (once over an older version), the
# start-menu entry started, the installed programs' version read back, an upgrade without /D, a
# second station's installation beside it, both with the program running, uninstalled silently; the zip.
# Needs the native build (build/native: make_station, tq8report) and install_probe.exe (build/win).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
# As on a fresh machine: no locale, nothing of this shell's environment but the search path.
env -i PATH="$PATH" ${TQ8_JOBS:+TQ8_JOBS="$TQ8_JOBS"} tools/package.sh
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
# The Windows packages' README carries the Czech operator's guide.
grep -qF "Návod pro obsluhu" "$out/windows/Reporter-README.txt" || fail "Reporter-README.txt lacks the operator's guide"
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
for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS "EXIT STATUS" FILES EXAMPLES; do
  grep -qx "$section" <<<"$manual" || fail "the manual page has no $section section"
done
grep -q '^[[:space:]]*0 6 1 \* \* tq8report osa .*--drive M=' <<<"$manual" || fail "the manual page has no cron example"
! grep -qE 'TEXT:|\{[a-z]+,[a-z]+\}' <<<"$manual" || fail "the manual page shows the option parser's own syntax"
# The user's README: the tool and its jobs, none of the tree's build steps or pictures.
readme=$scratch/deb/usr/share/doc/tq8report/README.md
if [ -f "$readme" ]; then
  ! grep -nE 'tools/|build/|cmake|\.png' "$readme" >&2 || fail "the .deb's README speaks of the source tree"
  for words in "## Exit codes" "crontab -u" "--drive M=/mnt/music"; do
    grep -qF -- "$words" "$readme" || fail "the .deb's README lacks \"$words\""
  done
else
  fail "no README in /usr/share/doc/tq8report"
fi
lintian --fail-on error "$deb" 2>/dev/null || fail "lintian finds errors in $deb"

# Windows, in a prefix of its own so that the tests' prefix never sees an installation.
export TQ8_WINEPREFIX=$here/build/packages-wineprefix
export WINEPREFIX=$TQ8_WINEPREFIX
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="  # no desktop entries on the host
tools/wine-init.sh
wine_run() { tools/wine-run.sh "$@"; wineserver -w; }
# The stations and the packages on drives of their own: Z: is the host's root, whose volume Wine
# cannot read, and says so.
ln -sfn "$scratch" "$WINEPREFIX/dosdevices/s:"
ln -sfn "$out" "$WINEPREFIX/dosdevices/p:"
windows_path() {
  local p
  case $1 in
    "$scratch"/*) p=${1#"$scratch"} && echo "S:${p//\//\\}" ;;
    "$out"/*) p=${1#"$out"} && echo "P:${p//\//\\}" ;;
    *) echo "Z:${1//\//\\}" ;;
  esac
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Reporter for Talvora 8'
# What an earlier run that failed half-way may have left installed.
for key in "$uninstall_key" "$uninstall_key (2)" "$uninstall_key (3)" 'HKLM\Software\Reporter for Talvora 8'; do
  tools/wine-run.sh reg delete "$key" /f /reg:64 >/dev/null 2>&1 || true
done
find "$WINEPREFIX/drive_c" -name 'Reporter for Talvora 8*.lnk' -delete
rm -rf "$WINEPREFIX/drive_c/TQ8"
reg_value() {  # key, value name: the value, empty when there is none
  tools/wine-run.sh "$probe" value "$1" "$2" 2>/dev/null | tr -d '\r' || true
}
# Silently with /D, through a command line of its own: the installer reads /D= only unquoted, and
# Wine would quote a folder with a blank.
install_into() {  # installer (Windows path), folder (Windows path)
  tools/wine-run.sh cmd /c "$1 /S /D=$2"
  wineserver -w
}
has_key() { tools/wine-run.sh reg query "$1" /reg:64 >/dev/null 2>&1; }
entry_of() {  # shortcut name: its program, empty when there is no such entry
  local link
  link=$(find "$WINEPREFIX/drive_c" -name "$1.lnk" | head -1)
  [ -n "$link" ] || return 0
  tools/wine-run.sh "$probe" link "$(windows_path "$link")" 2>/dev/null | tr -d '\r' | sed -n 's/^target=//p'
  wineserver -w
}
# In a private X server, which Wine's processes have all left before it closes (or Wine complains);
# a Wine still running without it would not show the windows started there.
in_xvfb() {
  wineserver -w
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '"$@"; status=$?; wineserver -w; exit $status' bash "$@"
}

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
setup=$(windows_path "$out/Reporter-$version-setup.exe")

# An older version first, into a folder of the station's own, then this one over it without /D, as
# an upgrade goes: it goes where the older one went.
makensis -V1 -DVERSION=0.9.0.0 -DCOPYRIGHT=old -DFILES="$out/windows" -DICON="$here/app/reporter.ico" \
  -DOUTFILE="$scratch/old-setup.exe" packaging/installer.nsi
old_setup=$(windows_path "$scratch/old-setup.exe")
wine_run "$old_setup" /S "/D=$instdir"
wine_run "$setup" /S
[ ! -e "$WINEPREFIX/drive_c/TQ8" ] || fail "the upgrade without /D went into C:\\TQ8, not where the older version is"
expect_eq "the upgraded installation's folder" "$(reg_value "$uninstall_key" InstallLocation)" "$instdir"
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
setup_name=Reporter-$version-setup.exe
tools/wine-run.sh "$probe" version "$setup" | tr -d '\r' >"$scratch/setup.version" ||
  fail "no version block read from $setup_name"
for key in FileVersion ProductVersion FileVersionNumbers ProductVersionNumbers; do
  expect_eq "$setup_name $key" "$(sed -n "s/^$key=//p" "$scratch/setup.version")" "$version"
done
expect_eq "the uninstall entry's version" "$(reg_value "$uninstall_key" DisplayVersion)" "$version"

# A second station on the same PC, in a folder with Czech letters: an installation of its own, with
# its own uninstall entry and start-menu entry, the first one's left as they were.
second="$scratch/Druhá stanice"
mkdir -p "$second/Logs"
seconddir=$(windows_path "$second")
install_into "$setup" "$seconddir"
expect_eq "the first installation's folder beside a second" "$(reg_value "$uninstall_key" InstallLocation)" "$instdir"
expect_eq "the second installation's folder" "$(reg_value "$uninstall_key (2)" InstallLocation)" "$seconddir"
expect_eq "the first start-menu entry's program" "$(entry_of "Reporter for Talvora 8")" "$instdir\\reporter.exe"
expect_eq "the second start-menu entry's program" "$(entry_of "Reporter for Talvora 8 (Druhá stanice)")" \
  "$seconddir\\reporter.exe"
cmp -s "$second/reporter.exe" "$out/windows/reporter.exe" || fail "the second installation has no reporter.exe"

# The program running from the folder: neither an install nor an uninstall changes anything there,
# and both end with a failure.
programs() { stat -c '%n %s %Y %Z' "$base"/*.exe "$base/Reporter-README.txt"; }
programs >"$scratch/programs"
while_running() {  # what, command line (Windows): run while reporter.exe runs from the first folder
  local said
  said=$(in_xvfb tools/wine-run.sh "$probe" running "$instdir\\reporter.exe" "$2" | tr -d '\r') || true
  case $said in
    exit=0) fail "$1 while the program runs ended as done" ;;
    exit=*) ;;
    *) fail "$1 while the program runs: it did not run ($said)" ;;
  esac
  programs | diff "$scratch/programs" - >&2 || fail "$1 while the program runs changed its files"
}
while_running "an install" "\"$old_setup\" /S /D=$instdir"
expect_eq "the version registered after an install refused" "$(reg_value "$uninstall_key" DisplayVersion)" "$version"
while_running "an uninstall" "\"$instdir\\Reporter-uninstall.exe\" /S _?=$instdir"
has_key "$uninstall_key" || fail "an uninstall refused while the program runs removed the uninstall entry"

# The start-menu entry starts reporter.exe in the installation folder, and it shows today's day log.
link=$(find "$WINEPREFIX/drive_c" -name 'Reporter for Talvora 8.lnk' | head -1)
if [ -z "$link" ]; then
  fail "no start-menu entry"
else
  in_xvfb tools/wine-run.sh "$probe" start "$(windows_path "$link")" | tr -d '\r' >"$scratch/start" ||
    fail "the start-menu entry did not show a day log: $(cat "$scratch/start")"
  expect_eq "the entry's program" "$(sed -n 's/^target=//p' "$scratch/start")" "$instdir\\reporter.exe"
  expect_eq "the entry's working folder" "$(sed -n 's/^folder=//p' "$scratch/start")" "$instdir"
  expect_eq "the main window's caption" "$(sed -n 's/^caption=//p' "$scratch/start")" \
    "$instdir\\Logs\\$(date +%Y\\%m\\%d).sng"
  plays=$(($(build/native/cli/tq8report day --base "$base" --drive "D=$station/D" --quiet | wc -l) - 1))
  grep -qx "text=$plays záznamů" "$scratch/start" || fail "the main window does not show today's $plays plays"
fi

# The second installation goes alone; then the first, leaving exactly the station's files.
wine_run "$second/Reporter-uninstall.exe" /S
! has_key "$uninstall_key (2)" || fail "the second installation's uninstall entry stayed"
[ -z "$(find "$WINEPREFIX/drive_c" -name 'Reporter for Talvora 8 (*.lnk')" ] || fail "the second start-menu entry stayed"
expect_eq "the first installation's folder after the second went" "$(reg_value "$uninstall_key" InstallLocation)" \
  "$instdir"
[ -n "$(find "$WINEPREFIX/drive_c" -name 'Reporter for Talvora 8.lnk')" ] ||
  fail "uninstalling the second installation removed the first one's start-menu entry"
wine_run "$base/Reporter-uninstall.exe" /S
snapshot >"$scratch/after"
diff "$scratch/before" "$scratch/after" >&2 || fail "the uninstall did not leave exactly the station's files"
[ -z "$(find "$WINEPREFIX/drive_c" -name 'Reporter for Talvora 8*.lnk')" ] || fail "a start-menu entry stayed"
! has_key "$uninstall_key" || fail "the uninstall entry stayed"
! has_key 'HKLM\Software\Reporter for Talvora 8' || fail "the remembered installation folder stayed"
rm -f "$WINEPREFIX/dosdevices/s:" "$WINEPREFIX/dosdevices/p:"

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
