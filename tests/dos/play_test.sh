#!/usr/bin/env bash
# A full play cycle with the DOS stand-ins: PKUNZIP.EXE unpacks the course,
# GOLF.EXE plays and records a round (GOLF_AUTOPLAY), PKZIP.EXE packs the
# .HOF back, COMMAND.COM's DEL removes the unpacked files, and the list
# comes back. The host checks the archive with Info-ZIP's unzip and finds
# the new round in the .HOF.
source "$(dirname "$0")/scenario.sh" "$@"
scenario_setup
linux_tools
export GOLF_AUTOPLAY=1
run 'SET GOLF_AUTOPLAY=1'
run 'SET GOLF_PLAYER=Tester'
seed=1
for n in ALPHA BRAVO CHARLIE; do
  mkdir -p "$work/SRC/$n"
  (cd "$work/SRC/$n" && awk -f "$src/tools/golf/make-course.awk" -v seed=$seed -v holes=3 -v title="$n" > "$n.FWY" &&
     GOLF_PLAYER=First "$build/bin/GOLF.EXE" "$n" >/dev/null && zip -q0 "$d/$n.ZIP" "$n.FWY" "$n.HOF")
  touch -t $stamp "$d/$n.ZIP"
  seed=$((seed + 1))
done
export GOLF_PLAYER=Tester
key Down Enter Down Down Enter Escape
scenario_run menu
expect_code 0
for n in BRAVO CHARLIE; do
  check '[ ! -e "$d/$n.FWY" ] && [ ! -e "$d/$n.HOF" ]' "$n: the unpacked files are deleted after the round"
  check 'unzip -tqq "$d/$n.ZIP" >/dev/null' "$n.ZIP: Info-ZIP finds it sound"
  check 'unzip -p "$d/$n.ZIP" "$n.HOF" | grep -q Tester' "$n.ZIP: the new round is in $n.HOF"
  check 'unzip -p "$d/$n.ZIP" "$n.HOF" | grep -q First' "$n.ZIP: the earlier round stays in $n.HOF"
  check 'unzip -p "$d/$n.ZIP" "$n.FWY" | cmp -s - "$work/SRC/$n/$n.FWY"' "$n.ZIP still holds $n.FWY"
done
check '! unzip -p "$d/ALPHA.ZIP" ALPHA.HOF | grep -q Tester' "ALPHA.ZIP is untouched"
finish
