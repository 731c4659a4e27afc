#!/usr/bin/env bash
# The playout paths of a day log found the same way natively and under Wine: one station whose day
# logs name its songs with Czech folder and file names (Windows-1250 in the logs, UTF-8 on disk), in
# another letter case, with a trailing period on a folder, ".." at and below the root and "/" as the
# separator. Two copies of it: tq8report on one (--drive M=DIR), tq8report.exe under Wine on the
# other (drive M: of the Wine prefix). Both must leave the same bytes: report file, report store,
# song information files after the producer write-back, and the day's CSV. Exit code 1 when
# anything differs. Uses build/native and build/win as tools/test.sh leaves them.
#
# Wine reads Linux names as UTF-8 only under a UTF-8 locale that is installed: the Czech one is
# compiled into the work folder (localedef) and reached through LOCPATH, for the Wine side alone.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
native=$here/build/native
win=$here/build/win
work=$here/build/differential-paths
export WINEPREFIX=${TQ8_WINEPREFIX:-$here/build/wineprefix}
drive_m=$WINEPREFIX/dosdevices/m:
if [ -e "$drive_m" ] && [ ! -L "$drive_m" ]; then
  echo "$drive_m is not a link; move it away so that drive M: can show the station." >&2
  exit 1
fi

locales=$here/build/differential-paths-locale
if [ ! -d "$locales/cs_CZ.UTF-8" ]; then
  mkdir -p "$locales"
  localedef -i cs_CZ -f UTF-8 "$locales/cs_CZ.UTF-8"
fi
rm -rf "$work"
mkdir -p "$work/station/TQ8/Logs/2024/03" "$work/station/M"
cd "$work/station"
# Day logs and sidecars hold Windows-1250; the names on disk are UTF-8.
cp1250() { printf '%s' "$1" | iconv -f UTF-8 -t CP1250; }
sidecar() {  # native path under M, origin, artist
  mkdir -p "M/$(dirname "$1")"
  cp1250 "$(printf '[Settings]\r\nReport=1\r\nArtist=%s\r\nSong=%s\r\nProducer=Unknown\r\nOrigin=%s\r\nLength=185000\r\nCardName=Deck1\r\n' "$3" "$(basename "$1" .ini)" "$2")" >"M/$1"
}
sidecar "Hudba/Česká/Píseň.ini" "Supraphon" "Kůň"
sidecar "Hudba/Song.ini" "Arcona" "Band"
sidecar "Hudba/Drums.ini" "Panton" "Drummer"
sidecar "Hudba/Žluťoučký.ini" "Studio Jih" "Jana Nová"
sidecar "Hudba/Slash.ini" "Slash Records" "Slasher"
cp1250 "$(printf '[Cards]\r\nDeck1Name=Ranní\r\n')" >TQ8/Cards.ini
paths=(
  'M:\Hudba\Česká\Píseň.mp3'
  'M:\HUDBA\česká\PÍSEŇ.mp3'
  'M:\Hudba.\Song.mp3'
  'M:\..\..\Hudba\Song.mp3'
  'M:\Hudba\x\..\Drums.mp3'
  'm:\hudba\ŽLUŤOUČKÝ.mp3'
  'M:/Hudba/./Slash.mp3'
  'M:\Hudba\Missing.mp3'
  'M:\Hudba\CON.mp3'
)
log=$(printf '[Global]\r\nItems=%d\r\n[Data]\r\n' "${#paths[@]}")
for i in "${!paths[@]}"; do
  n=$((i + 1))
  log+=$(printf '\r\nFileName_%d=%s\r\nInterpret_%d=Log %d\r\nPlayedTime_%d=1.3.2024 8:%02d:00' \
    "$n" "${paths[$i]}" "$n" "$n" "$n" "$n")
done
cp1250 "$log"$'\r\n' >TQ8/Logs/2024/03/01.sng
cd "$here"
cp -a "$work/station" "$work/native"
cp -a "$work/station" "$work/wine"

pictures=(--short-date d.M.yyyy --long-time H:mm:ss)
run_native() {
  "$native/cli/tq8report" "$@" --base "$work/native/TQ8" --drive "M=$work/native/M" --quiet
}
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
run_wine() {
  mkdir -p "$WINEPREFIX/dosdevices"
  ln -sfn "$work/wine/M" "$drive_m"
  LOCPATH=$locales tools/wine-run.sh "$win/cli/tq8report.exe" "$@" --base "$(winpath "$work/wine/TQ8")" --quiet
}
run_native day --date 2024-03-01 "${pictures[@]}" --csv "$work/native/day.csv"
run_native osa --from 2024-03-01 --to 2024-03-01 --output "$work/native/selector.prn"
run_wine day --date 2024-03-01 "${pictures[@]}" --csv "$(winpath "$work/wine/day.csv")"
run_wine osa --from 2024-03-01 --to 2024-03-01 --output "$(winpath "$work/wine/selector.prn")"

failures=0
same() {  # file relative to each copy
  if cmp -s "$work/native/$1" "$work/wine/$1"; then
    echo "  same bytes: $1"
  else
    echo "  DIFFERENT: $1"
    diff <(iconv -f CP1250 -t UTF-8 "$work/native/$1" 2>/dev/null || cat "$work/native/$1") \
      <(iconv -f CP1250 -t UTF-8 "$work/wine/$1" 2>/dev/null || cat "$work/wine/$1") | head -20 || true
    failures=$((failures + 1))
  fi
}
echo "Playout paths natively and under Wine ($work):"
same day.csv
same selector.prn
same TQ8/Logs/report.dat
(cd "$work/native" && find M -type f | sort) >"$work/native-files.txt"
(cd "$work/wine" && find M -type f | sort) >"$work/wine-files.txt"
if cmp -s "$work/native-files.txt" "$work/wine-files.txt"; then
  while IFS= read -r f; do same "$f"; done <"$work/native-files.txt"
else
  echo "  DIFFERENT: the files under M"
  diff "$work/native-files.txt" "$work/wine-files.txt" || true
  failures=$((failures + 1))
fi
# The write-back reached every information file through the name rules.
if grep -rlq 'Producer=Unknown' "$work/native/M"; then
  echo "  a producer was not written back natively"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "  all the same" || exit 1
