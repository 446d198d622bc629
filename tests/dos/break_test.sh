#!/usr/bin/env bash
# Ctrl-Break at a key wait ends FWYMENU.EXE as DOS ends a program on
# Ctrl-Break, with exit code 130 as on Linux: the screen stays as it was,
# no file is touched, and the batch goes on.
# DOSBox alone: the test double has no Ctrl-Break.
source "$(dirname "$0")/scenario.sh" "$@"
scenario_setup
course ALPHA BRAVO
key Down Break
dos_only=1
scenario_run menu
expect_code 130
check '[ -e "$d/ALPHA.ZIP" ] && [ -e "$d/BRAVO.ZIP" ]' "the courses are untouched"
# Screens: at the two key reads, then after the program (the batch went on).
screens=$work/R/SCREENS.BIN
check '[ "$(stat -c %s "$screens")" -eq $((3 * 4002)) ]' "two key reads and the screen after the program"
check 'cmp -s <(tail -c +4003 "$screens" | head -c 4000) <(tail -c +8005 "$screens" | head -c 4000)' \
  "the list stays on the screen after Ctrl-Break"
finish
