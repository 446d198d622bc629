#!/usr/bin/env bash
# The first screen and a walk over 40 courses: every key of the pick list's
# key table, initials, the edges of the list, keys that are skipped.
source "$(dirname "$0")/scenario.sh" "$@"
scenario_setup
placeholder_tool PKUNZIP.EXE PKZIP.EXE GOLF.EXE
course ALPHA ALPINE APEX BIRDIE BOGEY BUNKER CADDIE CHIP DIVOT DOGLEG EAGLE FAIRWAY FLAG GREEN GRIP \
  HAZARD HOOK IRON LINKS LOFT MASHIE NIBLICK PAR PUTT ROUGH SAND SHANK SLICE SPOON TEE TOPSPIN \
  WEDGE WOOD YIPS ZONE A1 B2 C3 9HOLE 18HOLE
key Up PgUp Home Down Down Up Up Up
for i in $(seq 20); do key Down; done
for i in $(seq 5); do key Up; done
key PgDn PgDn PgDn PgDn End Down PgDn End Up PgUp PgUp PgUp PgUp Home
key b g w z y a 1 9 B Q '~' Space Char127 t t
key Alt9 Down Alt0 AltMinus AltEquals CtrlPgUp Up Left Right Insert Delete F1 F12 Tab
key Char199 Char207 Char200 Char201 Char209 Char208 Home
for i in $(seq 19); do key Down; done
key Down Down Up
for i in $(seq 18); do key Up; done
key Up End Up Down Down
for i in $(seq 17); do key Up; done
key s p m i h f d c b a Z 8 End PgUp Down PgDn
key Escape
scenario_run menu
expect_code 0
finish
