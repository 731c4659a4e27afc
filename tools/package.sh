#!/usr/bin/env bash
# Builds the release packages from the tree into build/packages/: the Windows installer and zip of
# reporter.exe and tq8report.exe, and the Debian package of tq8report with its manual page. Release
# builds of their own (build/release-native, build/release-win), stripped, laid out by their install
# rules; the version is project()'s.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
source tools/deps.sh
tq8_install_deps

jobs=${TQ8_JOBS:-$(nproc)}
native=build/release-native
win=build/release-win
out=build/packages
# Optimised as the tested builds are (-O2); the warnings are the test build's to catch.
release=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
# Natively also Debian's hardening: checked buffer functions, a read-only relocation table bound at start.
cmake -S . -B "$native" "${release[@]}" "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now" >/dev/null
cmake --build "$native" -j "$jobs" --target tq8report manpage
# The tool chain counts only when a configuration is made; given again it would be warned of as unused.
cmake -S . -B "$win" "${release[@]}" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build "$win" -j "$jobs" --target reporter tq8report
version=$(cat "$native/version.txt")
copyright=$(sed -n 's/^set(TQ8_COPYRIGHT "\(.*\)")$/\1/p' CMakeLists.txt)
rm -rf "$out"
mkdir -p "$out"

# Windows: the files as they are installed, then the installer and the zip of the same files.
files=$out/windows
mkdir -p "$files"
cmake --install "$win" --prefix "$here/$files" >/dev/null
# Notepad reads the README as UTF-8 by its byte-order mark; lines end with CR LF. The Czech
# operator's guide follows it, without its pictures (they are the repository's).
{
  printf '\xef\xbb\xbf'
  sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/Reporter-README.txt
  printf '\r\n'
  sed -e '/^!\[/,+1d' -e 's/$/\r/' docs/navod.md
} >"$files/Reporter-README.txt"
# The packager converts its arguments by the locale, and without one it cannot read the "©" of the
# copyright line, nor a folder's name with Czech letters: the values go in a script file of their own,
# UTF-8 with its byte-order mark, which it reads in any locale.
defines=$out/installer-defines.nsi
{
  printf '\xef\xbb\xbf'
  printf '!define %s "%s"\n' VERSION "$version" COPYRIGHT "$copyright" FILES "$here/$files" \
    ICON "$here/app/reporter.ico" OUTFILE "$here/$out/Reporter-$version-setup.exe"
  printf '!include "%s"\n' "$here/packaging/installer.nsi"
} >"$defines"
makensis -V2 "$defines"
rm "$defines"
(cd "$files" && cmake -E tar cf "../Reporter-$version-win64.zip" --format=zip \
  reporter.exe tq8report.exe Reporter-README.txt)

# Debian: tq8report in /usr/bin, its manual page, the README, copyright and changelog.
arch=$(dpkg --print-architecture)
# The tree is laid out as dpkg-shlibdeps expects it: debian/control beside debian/PACKAGE.
deb=$out/deb
root=$deb/debian/tq8report
doc=$root/usr/share/doc/tq8report
DESTDIR=$here/$root cmake --install "$native" --prefix /usr >/dev/null
gzip -9n "$root/usr/share/man/man1/tq8report.1"
when=$(date -R -d "@$(git log -1 --format=%ct 2>/dev/null || date +%s)")
maintainer="Reporter for Talvora 8 <support@reporter.example.org>"
printf 'tq8report (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
  "$version" "$version" "$maintainer" "$when" | gzip -9n >"$doc/changelog.gz"
cat >"$doc/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tq8report

Files: *
Copyright: ${copyright#Copyright © }
License: proprietary
 All rights reserved.
COPYRIGHT
chmod 0644 "$doc/copyright" "$doc/changelog.gz" "$root/usr/share/man/man1/tq8report.1.gz"
# The shared libraries' package dependencies, as dpkg-shlibdeps reads them from the binary (it
# knows the package's folder by its DEBIAN folder).
mkdir -p "$root/DEBIAN"
printf 'Source: tq8report\n\nPackage: tq8report\nArchitecture: any\n' >"$deb/debian/control"
depends=$(cd "$deb" && dpkg-shlibdeps -O -edebian/tq8report/usr/bin/tq8report | sed -n 's/^shlibs:Depends=//p')
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<CONTROL
Package: tq8report
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Section: utils
Priority: optional
Homepage: https://reporter.example.org/
Description: reports on a Talvora 8 playout installation
 tq8report writes a day's plays as CSV, the fixed-width OSA/Intergram report
 of the plays over a range of days, and a check of that report before it goes
 out, from the playout system's own day logs and song information files.
CONTROL
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
dpkg-deb --root-owner-group -Zxz --build "$root" "$out/tq8report_${version}_$arch.deb" >/dev/null

ls -l "$out"/*.exe "$out"/*.zip "$out"/*.deb
