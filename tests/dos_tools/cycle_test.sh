#!/usr/bin/env bash
# The DOS tools together, through COMMAND.COM /C with the command lines the
# menu and the converter give: a course played (unpacked, a round recorded,
# the hall packed back, the loose files deleted) and an ARC course
# converted; the host checks the archives with Info-ZIP's unzip.
source "$(dirname "$0")/lib.sh" "$@"
dos_setup
cmd() { rc "$1" COMMAND.COM /C "${@:2}"; }

# A game, as the menu plays abbey.
case_dir PLAY
(cd "$orig" && zip -q -0 "$d/PLAY/ABBEY.ZIP" ABBEY.FWY ABBEY.HOF)
cp "$d/PLAY/ABBEY.ZIP" "$d/PLAY/BIRCH.ZIP"
cp "$d/PLAY/ABBEY.ZIP" "$orig/BIRCH.ZIP"
run 'SET GOLF_AUTOPLAY=1'
run 'SET GOLF_PLAYER=Cycle'
cmd unzip 'C:\BIN\PKUNZIP.EXE' abbey ABBEY.FWY ABBEY.HOF
cmd golf 'C:\BIN\GOLF.EXE'
cmd zip 'C:\BIN\PKZIP.EXE' -a abbey ABBEY.HOF
cmd delfwy DEL abbey.FWY
cmd delhof DEL abbey.HOF

# A conversion, as the converter does COURSE.ARC: the tools by bare name.
case_dir CONVERT
# (arc takes a path of at most about 80 characters: the archive is named
# from next door.)
(cd "$orig" && arc a ../D/CONVERT/COURSE.ARC ABBEY.FWY ABBEY.HOF </dev/null >/dev/null)
python3 - "$d/CONVERT/COURSE.ARC" <<'PY'
import sys
# the members renamed COURSE.FWY and COURSE.HOF, as a course archive holds them
b = bytearray(open(sys.argv[1], 'rb').read())
b = b.replace(b'ABBEY.FWY\0', b'COURSE.FWY').replace(b'ABBEY.HOF\0', b'COURSE.HOF')
open(sys.argv[1], 'wb').write(b)
PY
cmd unpak PKUNPAK.EXE -x COURSE
cmd delarc DEL COURSE.ARC
cmd pack PKZIP.EXE -a COURSE 'COURSE.*'
cmd delcf DEL COURSE.FWY
cmd delch DEL COURSE.HOF
dos_run

for r in unzip golf zip delfwy delhof unpak delarc pack delcf delch; do expect_rc $r 0; done
z=$d/PLAY/ABBEY.ZIP
check 'unzip -tq "$z" >/dev/null' "the played course's archive reads whole"
check '[ "$(unzip -Z1 "$z" | tr "\n" " ")" = "ABBEY.FWY ABBEY.HOF " ]' "it holds the course and its hall"
check 'cmp -s <(unzip -p "$z" ABBEY.FWY) "$orig/ABBEY.FWY"' "the course is as it was"
check 'unzip -p "$z" ABBEY.HOF | grep " Cycle$" >/dev/null && unzip -p "$z" ABBEY.HOF | grep " Arnold$" >/dev/null' "the new round is in the hall beside the old"
check '[ "$(ls "$d/PLAY" | tr "\n" " ")" = "ABBEY.ZIP BIRCH.ZIP " ]' "no loose file is left: $(ls "$d/PLAY" | tr '\n' ' ')"
check 'cmp -s "$d/PLAY/BIRCH.ZIP" "$orig/BIRCH.ZIP"' "another course is untouched"
z=$d/CONVERT/COURSE.ZIP
check 'unzip -tq "$z" >/dev/null' "the converted archive reads whole"
check '[ "$(unzip -Z1 "$z" | sort | tr "\n" " ")" = "COURSE.FWY COURSE.HOF " ]' "it holds the course: $(unzip -Z1 "$z" | tr '\n' ' ')"
check 'cmp -s <(unzip -p "$z" COURSE.FWY) "$orig/ABBEY.FWY" && cmp -s <(unzip -p "$z" COURSE.HOF) "$orig/ABBEY.HOF"' "with the files the ARC held"
check '[ "$(ls "$d/CONVERT")" = COURSE.ZIP ]' "only the new archive is left: $(ls "$d/CONVERT" | tr '\n' ' ')"
finish
