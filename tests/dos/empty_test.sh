#!/usr/bin/env bash
# No courses: the notice, and any key (not only Escape) ends the menu.
source "$(dirname "$0")/scenario.sh" "$@"
scenario_setup
placeholder_tool PKUNZIP.EXE PKZIP.EXE GOLF.EXE
echo x > "$d/README.TXT"
key x
scenario_run menu
expect_code 0
finish
