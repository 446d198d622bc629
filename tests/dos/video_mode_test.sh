#!/usr/bin/env bash
# The display as the program finds it: monochrome text (mode 7, video
# memory at B000h, the monochrome colour scheme) and a graphics mode (13h),
# which the program switches to colour text (mode 3) first.
source "$(dirname "$0")/scenario.sh" "$@"
status=0
for mode in 07 13; do
  (
    scenario_setup
    video_mode $mode
    course ALPHA BRAVO CHARLIE
    key Down End Home b x Escape
    scenario_run menu
    expect_code 0
    finish
  ) || status=1
done
(
  scenario_setup
  video_mode 07
  course ALPHA
  rm -f "$work/BIN/GOLF.EXE"
  linux_tools
  rm -f "$linux_path/GOLF.EXE"
  scenario_run menu
  expect_code 3
  finish
) || status=1
exit $status
