#!/usr/bin/env bash
# The notices after a failing tool: a course that cannot be unpacked (a
# damaged archive: the game is not started), and one that cannot be packed
# back after a round (a packer that fails: its files stay unpacked). The
# tool's own output stays on the screen above the notice.
source "$(dirname "$0")/scenario.sh" "$@"
status=0
(
  scenario_setup
  round_golf
  course ALPHA BRAVO
  key Down Enter x Escape
  scenario_run menu
  expect_code 0
  check '[ ! -e "$d/BRAVO.FWY" ] && [ ! -e "$d/BRAVO.HOF" ]' "nothing unpacked from a damaged archive"
  finish
) || status=1
(
  scenario_setup
  round_golf
  fake_tool PKZIP.EXE 1
  packed_course ALPHA
  key Enter x Escape
  scenario_run menu
  expect_code 0
  check '[ -e "$d/ALPHA.FWY" ] && grep -q round "$d/ALPHA.HOF" && unzip -tqq "$d/ALPHA.ZIP" >/dev/null' \
    "a failed pack leaves the course unpacked, the new round in its .HOF, and the archive"
  finish
) || status=1
exit $status
