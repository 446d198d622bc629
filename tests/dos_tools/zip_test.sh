#!/usr/bin/env bash
# PKZIP.EXE for DOS in DOSBox, and PKUNZIP.EXE on what it wrote; the
# archives checked on the host with Info-ZIP's unzip, fixtures made with
# Info-ZIP's zip and Python.
source "$(dirname "$0")/lib.sh" "$@"
dos_setup
zip_fixtures
touch -d '2001-11-30 17:45:12' "$orig/ABBEY.HOF"

# ---- PKZIP.EXE ----
case_dir NEW; cp -p "$orig/ABBEY.FWY" "$orig/ABBEY.HOF" "$d/NEW/"
rc znew PKZIP.EXE -a ABBEY 'ABBEY.*'
case_dir UPD; cp -p "$orig/ABBEY.FWY" "$d/UPD/"
(cd "$d/UPD" && cp "$orig/ABBEY.HOF" abbey.hof && cp "$orig/BIRCH.HOF" EXTRA.TXT &&
  zip -q -9 ABBEY.ZIP ABBEY.FWY abbey.hof EXTRA.TXT && rm abbey.hof EXTRA.TXT &&
  printf 'data\n' | zip -q -fd ABBEY.ZIP - && cp "$orig/NEW.HOF" ABBEY.HOF)
rc zupd PKZIP.EXE -a abbey '*.HOF'
case_dir NONE; cp "$orig/ABBEY.FWY" "$d/NONE/"; (cd "$d/NONE" && zip -q ABBEY.ZIP ABBEY.FWY)
rc znone PKZIP.EXE -a ABBEY ABBEY.FWY '*.XYZ'
case_dir BADZIP; cp "$orig/ABBEY.HOF" "$d/BADZIP/"; echo "not a zip" > "$d/BADZIP/ABBEY.ZIP"
rc zbad PKZIP.EXE -a ABBEY ABBEY.HOF
case_dir RECOVER; cp "$orig/NEW.HOF" "$d/RECOVER/ABBEY.HOF"; pyzip "$d/RECOVER/ABBEY.\$00" "ABBEY.FWY=$orig/ABBEY.FWY"
rc zrecover PKZIP.EXE -a ABBEY ABBEY.HOF
case_dir STALE; cp "$orig/NEW.HOF" "$d/STALE/ABBEY.HOF"; pyzip "$d/STALE/ABBEY.ZIP" "ABBEY.FWY=$orig/ABBEY.FWY"
head -c 100 "$d/STALE/ABBEY.ZIP" > "$d/STALE/ABBEY.\$00"
rc zstale PKZIP.EXE -a ABBEY ABBEY.HOF
rc zusage PKZIP.EXE -x ABBEY
# A read-only archive, left as it is. DOSBox keeps no read-only attribute:
# a file it may not write stands for one (as root, DOSBox runs as nobody).
case_dir RO; cp -p "$orig/ABBEY.FWY" "$orig/ABBEY.HOF" "$d/RO/"; (cd "$d/RO" && zip -q ABBEY.ZIP ABBEY.FWY)
chmod 0444 "$d/RO/ABBEY.ZIP"
unprivileged=1
rc zro PKZIP.EXE -a ABBEY ABBEY.HOF
case_dir ZPATH
rc zpath PKZIP.EXE -a ABBEY 'C:\D\NEW\ABBEY.FWY'

# ---- PKUNZIP.EXE (tests/dos_tools/pkunzip_test.sh has its own) ----
# What PKZIP.EXE wrote, unpacked by PKUNZIP.EXE
case_dir ROUND; run 'COPY \D\NEW\ABBEY.ZIP \D\ROUND\ABBEY.ZIP >NUL'
rc uround PKUNZIP.EXE ABBEY
dos_run

same() { cmp -s "$1" "$2" || fail "$2 differs from $1"; }
member() { unzip -p "$1" "$2" 2>/dev/null; }
# ---- PKZIP.EXE ----
expect_rc znew 0
expect_out znew "Creating ZIP: ABBEY.ZIP"
expect_out znew "   Adding: ABBEY.FWY    Storing   ( 0%), done."
z=$d/NEW/ABBEY.ZIP
check 'unzip -tq "$z" >/dev/null' "Info-ZIP reads the new archive whole"
check '[ "$(unzip -Z1 "$z" | tr "\n" " ")" = "ABBEY.FWY ABBEY.HOF " ]' "the new archive lists the two files"
check 'cmp -s <(member "$z" ABBEY.FWY) "$orig/ABBEY.FWY" && cmp -s <(member "$z" ABBEY.HOF) "$orig/ABBEY.HOF"' "members hold the files"
check 'unzip -Zl "$z" ABBEY.FWY | grep "stor 94-May-02 10:20" >/dev/null' "stored, with the file's date and time: $(unzip -Zl "$z" ABBEY.FWY)"
check '[ -e "$d/NEW/ABBEY.FWY" ] && [ -z "$(ls "$d/NEW" | grep -F "\$")" ]' "the files stay, no temporary is left"

expect_rc zupd 0
expect_out zupd "Updating ZIP: ABBEY.ZIP"
expect_out zupd " Updating: ABBEY.HOF"
z=$d/UPD/ABBEY.ZIP
check 'unzip -tq "$z" >/dev/null' "Info-ZIP reads the updated archive whole: $(unzip -t "$z" 2>&1)"
check '[ "$(unzip -Z1 "$z" | tr "\n" " ")" = "ABBEY.FWY EXTRA.TXT - ABBEY.HOF " ]' "the old members kept, abbey.hof replaced: $(unzip -Z1 "$z" | tr '\n' ' ')"
check 'cmp -s <(member "$z" ABBEY.HOF) "$orig/NEW.HOF"' "the replaced member holds the new hall"
check 'cmp -s <(member "$z" ABBEY.FWY) "$orig/ABBEY.FWY" && [ "$(member "$z" -)" = data ]' "kept members as they were"
check 'unzip -Zv "$z" ABBEY.FWY | grep "compression method: *deflated" >/dev/null' "a deflated member stays deflated"

expect_rc znone 1
expect_out znone "No file(s) found: *.XYZ"
expect_out znone "Nothing done: ABBEY.ZIP unchanged"
check '[ "$(unzip -Z1 "$d/NONE/ABBEY.ZIP")" = ABBEY.FWY ] && [ -z "$(unzip -Z "$d/NONE/ABBEY.ZIP" | grep stor)" ]' "the archive is unchanged"
expect_rc zbad 1
expect_out zbad "ABBEY.ZIP: not a ZIP archive"
check '[ "$(cat "$d/BADZIP/ABBEY.ZIP")" = "not a zip" ]' "a damaged archive is left alone"
expect_rc zrecover 0
expect_out zrecover "Recovered ABBEY.ZIP from an earlier run"
check '[ "$(unzip -Z1 "$d/RECOVER/ABBEY.ZIP" | tr "\n" " ")" = "ABBEY.FWY ABBEY.HOF " ]' "the recovered archive is updated"
expect_rc zstale 0
check '[ ! -e "$d/STALE/ABBEY.\$00" ] && unzip -tq "$d/STALE/ABBEY.ZIP" >/dev/null' "a stale temporary is removed"
check '[ "$(unzip -Z1 "$d/STALE/ABBEY.ZIP" | tr "\n" " ")" = "ABBEY.FWY ABBEY.HOF " ]' "the archive beside a stale temporary is updated"
expect_rc zpath 1
expect_out zpath "PKZIP: files are packed from the current directory: give C:\D\NEW\ABBEY.FWY without a path"
check '[ -z "$(ls "$d/ZPATH")" ]' "a name with a path packs nothing"
expect_rc zusage 1
expect_out zusage "Usage: PKZIP -a NAME FILE..."
expect_rc zro 1
expect_out zro "PKZIP: ABBEY.ZIP is read-only"
check '[ "$(unzip -Z1 "$d/RO/ABBEY.ZIP")" = ABBEY.FWY ] && [ -z "$(ls "$d/RO" | grep -F "\$")" ]' "a read-only archive is left as it was"

expect_rc uround 0
same "$orig/ABBEY.FWY" "$d/ROUND/ABBEY.FWY"
same "$orig/ABBEY.HOF" "$d/ROUND/ABBEY.HOF"
finish
