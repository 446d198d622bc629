#!/usr/bin/env bash
# Loose courses at start: the prompt; "n" ends with report 4 and touches
# nothing; Enter packs them (PKZIP.EXE and DEL through COMMAND.COM for DOS),
# after which the list shows them as archives. The host checks the
# archives with Info-ZIP's unzip.
source "$(dirname "$0")/scenario.sh" "$@"
status=0
loose() {
  local n
  for n in "$@"; do
    echo "course $n" > "$d/$n.FWY"
    echo "hall $n" > "$d/$n.HOF"
    touch -t $stamp "$d/$n.FWY" "$d/$n.HOF"
  done
}
(
  scenario_setup
  placeholder_tool PKUNZIP.EXE GOLF.EXE
  loose ALPHA BRAVO
  course CHARLIE
  key n
  scenario_run menu
  expect_code 4
  check '[ -e "$d/ALPHA.FWY" ] && [ -e "$d/BRAVO.HOF" ] && [ ! -e "$d/ALPHA.ZIP" ]' '"n" leaves the loose courses alone'
  finish
) || status=1
(
  scenario_setup
  placeholder_tool PKUNZIP.EXE GOLF.EXE
  linux_tools
  loose ALPHA BRAVO DELTA
  course CHARLIE
  key Enter Down Down Escape
  scenario_run menu
  expect_code 0
  for n in ALPHA BRAVO DELTA; do
    check '[ ! -e "$d/$n.FWY" ] && [ ! -e "$d/$n.HOF" ]' "$n: the loose files are deleted once packed"
    check 'unzip -tqq "$d/$n.ZIP" >/dev/null' "$n.ZIP: Info-ZIP finds it sound"
    check '[ "$(unzip -p "$d/$n.ZIP" "$n.HOF" 2>/dev/null)" = "hall $n" ]' "$n.ZIP holds $n.HOF"
  done
  finish
) || status=1
exit $status
