#!/usr/bin/env bash
# The playout paths of day logs found the same way natively and under Wine. One fixed station whose
# day logs name its songs with Czech folder and file names (Windows-1250 in the logs, UTF-8 on
# disk), in another letter case, with a trailing period on a folder, ".." at and below the root and
# "/" as the separator; then a handful of random stations (a fixed seed) that mix every form a day
# log may spell a path in: those, doubled separators, "\\?\" before a drive or "UNC\", one file under
# two spellings with a producer in the day log, device names (also COM0 and LPT0, which are files),
# names with characters Windows forbids, plays on no root (relative, a leading blank, a stray quote),
# a UNC root (\\tq8diff\share) and a link in the share that leads out of it.
#
# Each station has two copies: tq8report on one (--drive M=DIR, --drive '\\tq8diff\share=DIR'),
# tq8report.exe under Wine on the other (drive M: and the share through the Wine prefix's
# dosdevices). Both must leave the same bytes and exit codes: each day's CSV, `check --lang cs
# --format csv`, the report file, the report store and every file under the station's roots after
# the producer write-back. Exit code 1 when anything differs. Uses build/native and build/win as
# tools/test.sh leaves them.
#
#   tools/differential-paths.sh [--stations N] [--seed N]
#
# Wine reads Linux names as UTF-8 only under a UTF-8 locale that is installed: the Czech one is
# compiled into the work folder (localedef) and reached through LOCPATH, for the Wine side alone.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
stations=4 seed=26
while [ $# -gt 0 ]; do
  case $1 in
    --stations) stations=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    *) echo "differential-paths.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
native=$here/build/native
win=$here/build/win
work=$here/build/differential-paths
export WINEPREFIX=${TQ8_WINEPREFIX:-$here/build/wineprefix}
drive_m=$WINEPREFIX/dosdevices/m:
share_link=$WINEPREFIX/dosdevices/unc/tq8diff/share
for link in "$drive_m" "$share_link"; do
  if [ -e "$link" ] && [ ! -L "$link" ]; then
    echo "$link is not a link; move it away so that the station can be shown through it." >&2
    exit 1
  fi
done

locales=$here/build/differential-paths-locale
if [ ! -d "$locales/cs_CZ.UTF-8" ]; then
  mkdir -p "$locales"
  localedef -i cs_CZ -f UTF-8 "$locales/cs_CZ.UTF-8"
fi
rm -rf "$work"
mkdir -p "$work"

# Day logs and sidecars hold Windows-1250; the names on disk are UTF-8.
cp1250() { printf '%s' "$1" | iconv -f UTF-8 -t CP1250; }
sidecar() {  # station folder, native path under it, then the lines of section Settings
  local station=$1 file=$2
  shift 2
  mkdir -p "$station/$(dirname "$file")"
  local text=$'[Settings]\r\n'
  for line in "$@"; do text+="$line"$'\r\n'; done
  cp1250 "$text" >"$station/$file"
}
# A day log of the plays in the array plays (path, performer and producer, each after a \x1f; the
# producer may be empty).
day_log() {  # station folder, yyyy/mm/dd
  local log i n path performer producer
  log=$(printf '[Global]\r\nItems=%d\r\n[Data]\r\n' "${#plays[@]}")
  for i in "${!plays[@]}"; do
    n=$((i + 1))
    IFS=$'\x1f' read -r path performer producer <<<"${plays[$i]}"
    log+=$(printf '\r\nFileName_%d=%s\r\nInterpret_%d=%s\r\nPlayedTime_%d=%s 8:%02d:%02d' "$n" "$path" "$n" \
      "$performer" "$n" "$3" $((n / 60)) $((n % 60)))
    [ -z "$producer" ] || log+=$(printf '\r\nProducer_%d=%s' "$n" "$producer")
  done
  mkdir -p "$1/TQ8/Logs/$(dirname "$2")"
  cp1250 "$log"$'\r\n' >"$1/TQ8/Logs/$2.sng"
}

# ---------------------------------------------------------------------------------------------
# The fixed station

fixed=$work/fixed/station
mkdir -p "$fixed/TQ8/Logs/2024/03" "$fixed/M" "$fixed/S" "$fixed/outside"
settings() { printf 'Report=1\nArtist=%s\nSong=%s\nProducer=Unknown\nOrigin=%s\nLength=185000\nCardName=Deck1' "$@"; }
mapfile -t lines < <(settings "Kůň" "Píseň" "Supraphon"); sidecar "$fixed" "M/Hudba/Česká/Píseň.ini" "${lines[@]}"
mapfile -t lines < <(settings "Band" "Song" "Arcona"); sidecar "$fixed" "M/Hudba/Song.ini" "${lines[@]}"
mapfile -t lines < <(settings "Drummer" "Drums" "Panton"); sidecar "$fixed" "M/Hudba/Drums.ini" "${lines[@]}"
mapfile -t lines < <(settings "Jana Nová" "Žluťoučký" "Studio Jih"); sidecar "$fixed" "M/Hudba/Žluťoučký.ini" "${lines[@]}"
mapfile -t lines < <(settings "Slasher" "Slash" "Slash Records"); sidecar "$fixed" "M/Hudba/Slash.ini" "${lines[@]}"
cp1250 "$(printf '[Cards]\r\nDeck1Name=Ranní\r\n')" >"$fixed/TQ8/Cards.ini"
plays=()
for p in 'M:\Hudba\Česká\Píseň.mp3' 'M:\HUDBA\česká\PÍSEŇ.mp3' 'M:\Hudba.\Song.mp3' 'M:\..\..\Hudba\Song.mp3' \
  'M:\Hudba\x\..\Drums.mp3' 'm:\hudba\ŽLUŤOUČKÝ.mp3' 'M:/Hudba/./Slash.mp3' 'M:\Hudba\Missing.mp3' 'M:\Hudba\CON.mp3'; do
  plays+=("$p"$'\x1f'"Log ${#plays[@]}"$'\x1f')
done
day_log "$fixed" 2024/03/01 1.3.2024
days_of_fixed=(2024-03-01)

# ---------------------------------------------------------------------------------------------
# Random stations: one seed gives the same stations on every machine (bash's own generator, never
# asked in a subshell, which would seed its own).

RANDOM=$seed
pick() {  # an element of the array named $1, in REPLY
  local -n from=$1
  REPLY=${from[RANDOM % ${#from[@]}]}
}
folders=("Hudba" "Česká" "Žluťoučký kůň" "Pop" "Dechovka" "Ďábel")
names=("Song" "Píseň" "Drums" "Řeka" "Noc a den" "ÚŽAS" "Čtvrtek")
origins=("Supraphon" "Panton" "Arcona Records" "Studio Jih" "")
producers=("Unknown" "Unknown" "Label" "")
# Letter case: ASCII and Czech letters, in UTF-8 before the day log is put into Windows-1250.
upper() {
  printf '%s' "$1" | tr 'a-z' 'A-Z' | sed 's/á/Á/g; s/č/Č/g; s/ď/Ď/g; s/é/É/g; s/ě/Ě/g; s/í/Í/g; s/ň/Ň/g;
    s/ó/Ó/g; s/ř/Ř/g; s/š/Š/g; s/ť/Ť/g; s/ú/Ú/g; s/ů/Ů/g; s/ý/Ý/g; s/ž/Ž/g'
}
lower() {
  printf '%s' "$1" | tr 'A-Z' 'a-z' | sed 's/Á/á/g; s/Č/č/g; s/Ď/ď/g; s/É/é/g; s/Ě/ě/g; s/Í/í/g; s/Ň/ň/g;
    s/Ó/ó/g; s/Ř/ř/g; s/Š/š/g; s/Ť/ť/g; s/Ú/ú/g; s/Ů/ů/g; s/Ý/ý/g; s/Ž/ž/g'
}
# One spelling of a song at root (M: or \\tq8diff\share), folder and name (without ".mp3"), in REPLY.
spelled() {
  REPLY=$(spelling $((RANDOM % 10)) "$@")
}
spelling() {
  local root=$2 folder=$3 name=$4
  case $1 in
    0) printf '%s\\%s\\%s.mp3' "$root" "$folder" "$name" ;;
    1) printf '%s\\%s.\\%s.mp3' "$root" "$folder" "$name" ;;
    2) printf '%s\\..\\x\\..\\%s\\%s.mp3' "$root" "$folder" "$name" ;;
    # Doubled separators; right after a share Wine refuses them (Windows takes them as one).
    3) if [ "$root" = 'M:' ]; then
         printf '%s\\\\%s\\\\%s.mp3' "$root" "$folder" "$name"
       else
         printf '%s\\%s\\\\%s.mp3' "$root" "$folder" "$name"
       fi ;;
    4) printf '%s/%s/./%s.mp3' "$root" "$folder" "$name" ;;
    5) printf '%s\\%s\\%s.mp3' "$root" "$(upper "$folder")" "$(lower "$name")" ;;
    6) printf '%s\\%s\\%s.mp3' "$root" "$(lower "$folder")" "$(upper "$name")" ;;
    7) if [ "$root" = 'M:' ]; then
         printf '\\\\?\\M:\\%s\\%s.mp3' "$folder" "$name"
       else
         printf '\\\\?\\UNC\\tq8diff\\share\\%s\\%s.mp3' "$folder" "$name"
       fi ;;
    8) printf '%s\\%s\\sub\\..\\%s.mp3' "$root" "$folder" "$name" ;;
    9) printf '%s\\%s\\%s.mp3' "$(lower "$root")" "$folder" "$name" ;;
  esac
}
# Paths whose verdict is the same on every spelling: device names (COM0 and LPT0 are files), names
# with a character Windows forbids (also on disk here), plays on no root.
odd_paths=('M:\CON.mp3' 'M:\Hudba\COM0.mp3' 'M:\LPT0.mp3' 'M:\CONIN$.mp3' 'M:\Con.x.mp3' 'M:\CON .mp3'
  '\\tq8diff\share\nul.mp3' 'M:\Hudba\a"b.mp3' 'M:\Hudba\a<b.mp3' 'M:\Hudba\a|b.mp3' 'M:\Hudba\a*b.mp3'
  'M:\Hudba\a?b.mp3' $'M:\\Hudba\\a\x01b.mp3' 'Hudba\Song.mp3' '" M:\Hudba\Song.mp3"' '"M:\Hudba\Song.mp3'
  '\\tq8diff\share\Hudba\Out.mp3')
odd_files=('M/CON.ini' 'M/Hudba/COM0.ini' 'M/LPT0.ini' 'M/CONIN$.ini' 'M/Con.x.ini' 'M/CON .ini' 'S/nul.ini'
  'M/Hudba/a"b.ini' 'M/Hudba/a<b.ini' 'M/Hudba/a|b.ini' 'M/Hudba/a*b.ini' 'M/Hudba/a?b.ini' $'M/Hudba/a\x01b.ini')

random_station() {  # folder
  local station=$1 s f n root folder name key day i
  mkdir -p "$station/M/Hudba" "$station/S/Hudba" "$station/outside"
  mkdir -p "$station/TQ8"
  cp1250 "$(printf '[Cards]\r\nDeck1Name=Ranní\r\nName=Bez karty\r\n')" >"$station/TQ8/Cards.ini"
  local -a songs=()
  declare -A made=()
  for ((i = 0; i < 8; i++)); do
    root=$(( RANDOM % 3 == 0 ))  # 1: the share
    pick folders
    folder=$REPLY
    pick names
    name=$REPLY
    key="$root/$(upper "$folder")/$(upper "$name")"  # one file per name in any letter case
    [ -z "${made[$key]:-}" ] || continue
    made[$key]=1
    local dir=M
    [ "$root" -eq 0 ] || dir=S
    local -a lines=("Report=$((RANDOM % 4 != 0))" "Artist=Umělec $i" "Song=$name" "Length=$((120000 + RANDOM))"
      "CardName=Deck1")
    local producer origin
    pick producers
    producer=$REPLY
    pick origins
    origin=$REPLY
    [ -z "$producer" ] || lines+=("Producer=$producer")
    [ -z "$origin" ] || lines+=("Origin=$origin")
    sidecar "$station" "$dir/$folder/$name.ini" "${lines[@]}"
    songs+=("$root|$folder|$name")
  done
  for f in "${odd_files[@]}"; do
    sidecar "$station" "$f" "Report=1" "Song=$(basename "$f" .ini)" "Producer=Unknown" "Origin=Odd"
  done
  # A link in the share that leads out of it: read, never written back.
  sidecar "$station" "outside/Out.ini" "Report=1" "Song=Out" "Producer=Unknown" "Origin=Outside"
  ln -s ../../outside/Out.ini "$station/S/Hudba/Out.ini"
  for day in 01 02; do
    plays=()
    for ((i = 0; i < 24; i++)); do
      pick songs
      IFS='|' read -r root folder name <<<"$REPLY"
      local rootText='M:'
      [ "$root" -eq 0 ] || rootText='\\tq8diff\share'
      local producer=''
      [ $((RANDOM % 4)) -ne 0 ] || producer='Log Prod'
      spelled "$rootText" "$folder" "$name"
      plays+=("$REPLY"$'\x1f'"Log $i"$'\x1f'"$producer")
      if [ $((RANDOM % 4)) -eq 0 ]; then
        pick odd_paths
        plays+=("$REPLY"$'\x1f'"Odd $i"$'\x1f')
      fi
    done
    day_log "$station" "2024/03/$day" "$((10#$day)).3.2024"
  done
}
names_of_stations=(fixed)
for ((k = 1; k <= stations; k++)); do
  mkdir -p "$work/random$k/station/TQ8"
  random_station "$work/random$k/station"
  names_of_stations+=("random$k")
done

# ---------------------------------------------------------------------------------------------
# Both builds on their copies

pictures=(--short-date d.M.yyyy --long-time H:mm:ss)
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
run_native() {  # copy, then the arguments
  local copy=$1
  shift
  "$native/cli/tq8report" "$@" --base "$copy/TQ8" --drive "M=$copy/M" --drive "\\\\tq8diff\\share=$copy/S" --quiet
}
run_wine() {
  local copy=$1
  shift
  ln -sfn "$copy/M" "$drive_m"
  ln -sfn "$copy/S" "$share_link"
  LOCPATH=$locales tools/wine-run.sh "$win/cli/tq8report.exe" "$@" --base "$(winpath "$copy/TQ8")" --quiet
}
mkdir -p "$WINEPREFIX/dosdevices/unc/tq8diff"
trap 'rm -f "$share_link"; rmdir "$WINEPREFIX/dosdevices/unc/tq8diff" 2>/dev/null || true' EXIT

failures=0
same() {  # file relative to each copy
  if cmp -s "$1/native/$2" "$1/wine/$2"; then
    return 0
  fi
  echo "  DIFFERENT in $(basename "$1"): $2"
  diff <(iconv -f CP1250 -t UTF-8 "$1/native/$2" 2>/dev/null || cat "$1/native/$2") \
    <(iconv -f CP1250 -t UTF-8 "$1/wine/$2" 2>/dev/null || cat "$1/wine/$2") | head -20 || true
  failures=$((failures + 1))
}
echo "Playout paths natively and under Wine ($work):"
for name in "${names_of_stations[@]}"; do
  at=$work/$name
  cp -a "$at/station" "$at/native"
  cp -a "$at/station" "$at/wine"
  days=(2024-03-01 2024-03-02)
  [ "$name" != fixed ] || days=("${days_of_fixed[@]}")
  for side in native wine; do
    copy=$at/$side
    codes=()
    run=run_native
    out() { printf '%s' "$copy/$1"; }
    if [ $side = wine ]; then
      run=run_wine
      out() { winpath "$copy/$1"; }
    fi
    for d in "${days[@]}"; do
      code=0
      $run "$copy" day --date "$d" "${pictures[@]}" --csv "$(out "day-$d.csv")" 2>"$copy/stderr-day-$d.txt" || code=$?
      codes+=("day $d: $code")
    done
    code=0
    $run "$copy" check --from "${days[0]}" --to "${days[-1]}" --lang cs --format csv >"$copy/check.csv" \
      2>"$copy/stderr-check.txt" || code=$?
    codes+=("check: $code")
    code=0
    $run "$copy" osa --from "${days[0]}" --to "${days[-1]}" --output "$(out selector.prn)" 2>"$copy/stderr-osa.txt" || code=$?
    codes+=("osa: $code")
    printf '%s\n' "${codes[@]}" >"$copy/exit-codes.txt"
  done
  before=$failures
  for d in "${days[@]}"; do same "$at" "day-$d.csv"; done
  same "$at" check.csv
  if ! cmp -s "$at/native/exit-codes.txt" "$at/wine/exit-codes.txt"; then
    # What each side said, so that a difference seen once can be read afterwards.
    for side in native wine; do
      for f in "$at/$side"/stderr-*.txt; do
        if [ -s "$f" ]; then sed "s|^|  $side $(basename "$f" .txt): |" "$f" | head -5; fi
      done
    done
  fi
  same "$at" exit-codes.txt
  same "$at" selector.prn
  same "$at" TQ8/Logs/report.dat
  (cd "$at/native" && find M S outside -type f 2>/dev/null | sort) >"$at/native-files.txt"
  (cd "$at/wine" && find M S outside -type f 2>/dev/null | sort) >"$at/wine-files.txt"
  if cmp -s "$at/native-files.txt" "$at/wine-files.txt"; then
    while IFS= read -r f; do same "$at" "$f"; done <"$at/native-files.txt"
  else
    echo "  DIFFERENT in $name: the files under the roots"
    diff "$at/native-files.txt" "$at/wine-files.txt" || true
    failures=$((failures + 1))
  fi
  # The link out of the share was never written through.
  if [ -f "$at/native/outside/Out.ini" ] && grep -q 'Producer=Outside' "$at/native/outside/Out.ini"; then
    echo "  $name: the write-back followed the link out of the share"
    failures=$((failures + 1))
  fi
  [ "$failures" -ne "$before" ] || echo "  same bytes: $name ($(grep -c '' "$at/native/check.csv") check lines, $(tr '\n' ' ' <"$at/native/exit-codes.txt"))"
done
# The write-back reached every information file of the fixed station through the name rules.
if grep -rlq 'Producer=Unknown' "$work/fixed/native/M"; then
  echo "  a producer was not written back natively"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "  all the same" || exit 1
