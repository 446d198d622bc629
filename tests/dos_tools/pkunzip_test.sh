#!/usr/bin/env bash
# PKUNZIP.EXE for DOS in DOSBox: a course in every method the DOS archivers
# wrote (the tests' own course archives, tests/course_zip), unpacked byte
# for byte; the methods DOS does not read refused naming them; choosing by
# name and wildcard, folders in names, padding after the end record, and
# every refusal leaving the directory as it was. Fixtures also from
# Python's zipfile; each course archive of a method Info-ZIP unzip reads
# was checked with it by the fixtures' own test.
source "$(dirname "$0")/lib.sh" "$@"
dos_setup
fixture=$build/tests/course-zip
zip_fixtures

# Every method: folders M01 to M13 in the order course-zip lists them.
mapfile -t methods < <("$fixture" --methods | cut -d' ' -f1)
for i in "${!methods[@]}"; do
  c=M$(printf %02d $((i + 1)))
  case_dir "$c"
  "$fixture" "${methods[$i]}" "$d/$c/ABBEY.ZIP" "$orig/ABBEY.FWY" "$orig/ABBEY.HOF" || fail "no fixture ${methods[$i]}"
  rc "u$c" PKUNZIP.EXE abbey ABBEY.FWY ABBEY.HOF
done
case_dir FOLDER; "$fixture" imploded-8k3 "$d/FOLDER/ABBEY.ZIP" "$orig/ABBEY.FWY" "$orig/ABBEY.HOF" --folder SUB
rc ufolder PKUNZIP.EXE abbey ABBEY.FWY ABBEY.HOF
case_dir PADDED; "$fixture" shrunk "$d/PADDED/ABBEY.ZIP" "$orig/ABBEY.FWY" "$orig/ABBEY.HOF" --padded
rc upadded PKUNZIP.EXE ABBEY

case_dir ALL; pyzip "$d/ALL/ABBEY.ZIP" "ABBEY.FWY=$orig/ABBEY.FWY" "ABBEY.HOF=$orig/NEW.HOF" "SUB/=/dev/null"
cp "$orig/ABBEY.HOF" "$d/ALL/ABBEY.HOF"
rc uall PKUNZIP.EXE ABBEY
case_dir PICK; pyzip "$d/PICK/ABBEY.ZIP" "ABBEY.FWY=$orig/ABBEY.FWY" "abbey.hof=$orig/ABBEY.HOF" \
  "BIRCH.HOF=$orig/BIRCH.HOF" "BIRCH.FWY=$orig/ABBEY.FWY:deflate"
rc upick PKUNZIP.EXE abbey ABBEY.FWY ABBEY.HOF NOPE.HOF
case_dir WILD; cp "$d/PICK/ABBEY.ZIP" "$d/WILD/"
rc uwild PKUNZIP.EXE ABBEY.ZIP '*.HOF'
case_dir TWICE; pyzip "$d/TWICE/ABBEY.ZIP" "ABBEY.HOF=$orig/ABBEY.HOF" "abbey.hof=$orig/NEW.HOF" 2>/dev/null
rc utwice PKUNZIP.EXE ABBEY ABBEY.FWY
case_dir CRC; pyzip "$d/CRC/ABBEY.ZIP" "ABBEY.FWY=$orig/ABBEY.FWY" "ABBEY.HOF=$orig/NEW.HOF"
python3 -c "
import sys; p='$d/CRC/ABBEY.ZIP'; b=bytearray(open(p,'rb').read()); b[200]^=1; open(p,'wb').write(b)"
echo old > "$d/CRC/ABBEY.HOF"
rc ucrc PKUNZIP.EXE ABBEY
case_dir PATH; pyzip "$d/PATH/ABBEY.ZIP" "ABBEY.FWY=$orig/ABBEY.FWY" "../X.HOF=$orig/ABBEY.HOF"
rc upath PKUNZIP.EXE ABBEY
case_dir SUB; pyzip "$d/SUB/ABBEY.ZIP" "COURSES/ABBEY.FWY=$orig/ABBEY.FWY" 'C\ABBEY.HOF='"$orig/ABBEY.HOF"
rc usub PKUNZIP.EXE ABBEY
rc unomatch PKUNZIP.EXE ABBEY NOPE.HOF '*.TXT'
case_dir ARCNAME; pyzip "$d/ARCNAME/ABBEY.ZIP" "ABBEY.FWY=$orig/ABBEY.FWY" "BIRCH.ZIP=$orig/ABBEY.HOF"
rc uarcname PKUNZIP.EXE ABBEY
case_dir PROGNAME; pyzip "$d/PROGNAME/ABBEY.ZIP" "ABBEY.FWY=$orig/ABBEY.FWY" "golf.exe=$orig/ABBEY.HOF"
rc uprog PKUNZIP.EXE ABBEY
case_dir LEFT; pyzip "$d/LEFT/ABBEY.ZIP" "ABBEY.FWY=$orig/ABBEY.FWY"
echo "a killed run's" > "$d/LEFT/PKUNZIP.\$00"
rc uleft PKUNZIP.EXE ABBEY
# A stored path longer than the DOS tool's name buffer (256 bytes): on
# Linux it unpacks; here its path can't be checked, and it is refused.
case_dir LONG; pyzip "$d/LONG/ABBEY.ZIP" "ABBEY.FWY=$orig/ABBEY.FWY" "$(printf 'FOLDER%02d/' $(seq 30))ABBEY.HOF=$orig/ABBEY.HOF"
rc ulong PKUNZIP.EXE ABBEY
rc umissing PKUNZIP.EXE NOSUCH
case_dir NOTZIP; echo "not a zip" > "$d/NOTZIP/ABBEY.ZIP"
rc unotzip PKUNZIP.EXE ABBEY
dos_run

same() { cmp -s "$1" "$2" || fail "$2 differs from $1"; }
nothing_left() {  # CASE: only the archive is there
  local left
  left=$(cd "$d/$1" && ls | grep -v '^ABBEY.ZIP$' | tr '\n' ' ')
  [ -z "$left" ] || fail "$1: a refused archive left files: $left"
}
for i in "${!methods[@]}"; do
  c=M$(printf %02d $((i + 1)))
  m=${methods[$i]}
  case $m in
    deflate64|bzip2)
      expect_rc "u$c" 1
      number=9; [ "$m" = bzip2 ] && number=12
      expect_out "u$c" "PKUNZIP: ABBEY.FWY is packed by $m (method $number), which this PKUNZIP cannot read"
      expect_out "u$c" "PKUNZIP: ABBEY.ZIP refused, nothing unpacked"
      nothing_left "$c" ;;
    *)
      expect_rc "u$c" 0
      same "$orig/ABBEY.FWY" "$d/$c/ABBEY.FWY"
      same "$orig/ABBEY.HOF" "$d/$c/ABBEY.HOF"
      check '[ -z "$(ls "$d/$c" | grep -F "\$")" ]' "$m: no temporary left" ;;
  esac
done
expect_out uM02 "Unshrinking: ABBEY.FWY"
expect_out uM03 " Unreducing: ABBEY.FWY"
expect_out uM07 "  Exploding: ABBEY.FWY"
expect_out uM11 "  Inflating: ABBEY.FWY"
expect_rc ufolder 0
same "$orig/ABBEY.FWY" "$d/FOLDER/ABBEY.FWY"
same "$orig/ABBEY.HOF" "$d/FOLDER/ABBEY.HOF"
expect_rc upadded 0
same "$orig/ABBEY.FWY" "$d/PADDED/ABBEY.FWY"

expect_rc uall 0
expect_out uall "Searching ZIP: ABBEY.ZIP"
expect_out uall " Extracting: ABBEY.FWY"
same "$orig/ABBEY.FWY" "$d/ALL/ABBEY.FWY"
same "$orig/NEW.HOF" "$d/ALL/ABBEY.HOF"
# DOSBox 0.74 fakes setting a file's date (function 5701h): the dates of
# unpacked files are not checked here.
check '[ ! -e "$d/ALL/SUB" ] && [ -z "$(ls "$d/ALL" | grep -F "\$")" ]' "directory entries passed over, no temporary left"
expect_rc upick 0
expect_out upick " No member matches: NOPE.HOF"
check '[ "$(ls "$d/PICK" | tr "\n" " ")" = "ABBEY.FWY ABBEY.HOF ABBEY.ZIP " ]' "only the members named come out: $(ls "$d/PICK" | tr '\n' ' ')"
same "$orig/ABBEY.HOF" "$d/PICK/ABBEY.HOF"
expect_rc uwild 0
check '[ "$(ls "$d/WILD" | tr "\n" " ")" = "ABBEY.HOF ABBEY.ZIP BIRCH.HOF " ]' "a wildcard selects: $(ls "$d/WILD" | tr '\n' ' ')"
expect_rc utwice 1
expect_out utwice "PKUNZIP: ABBEY.ZIP holds both ABBEY.HOF and abbey.hof, which are one file name to DOS"
expect_rc ucrc 1
expect_out ucrc "PKUNZIP: ABBEY.FWY: CRC check failed"
expect_out ucrc "PKUNZIP: ABBEY.ZIP: nothing unpacked"
check '[ "$(cat "$d/CRC/ABBEY.HOF")" = old ] && [ ! -e "$d/CRC/ABBEY.FWY" ]' "a failed unpack replaces nothing"
expect_rc upath 1
expect_out upath "PKUNZIP: ../X.HOF could write outside this directory"
expect_rc usub 0
same "$orig/ABBEY.FWY" "$d/SUB/ABBEY.FWY"
same "$orig/ABBEY.HOF" "$d/SUB/ABBEY.HOF"
expect_rc unomatch 1
expect_out unomatch "PKUNZIP: No member of ABBEY.ZIP matches: NOPE.HOF *.TXT"
check '[ "$(ls "$d/SUB")" = "$(printf "ABBEY.FWY\nABBEY.HOF\nABBEY.ZIP")" ]' "nothing more in SUB"
expect_rc uarcname 1
expect_out uarcname "PKUNZIP: BIRCH.ZIP is named like an archive or a program, which is never unpacked"
expect_rc uprog 1
expect_out uprog "PKUNZIP: golf.exe is named like an archive or a program, which is never unpacked"
for c in TWICE PATH ARCNAME PROGNAME; do nothing_left "$c"; done
expect_rc uleft 0
check '[ "$(ls "$d/LEFT" | tr "\n" " ")" = "ABBEY.FWY ABBEY.ZIP " ]' "a killed run's temporary is removed: $(ls "$d/LEFT" | tr '\n' ' ')"
expect_rc ulong 1
expect_out ulong "ABBEY.HOF has a stored name too long to be checked"
nothing_left LONG
expect_rc umissing 1
expect_out umissing "PKUNZIP: Can't find NOSUCH.ZIP"
expect_rc unotzip 1
expect_out unotzip "PKUNZIP: ABBEY.ZIP is not a ZIP archive, or is damaged"
finish
