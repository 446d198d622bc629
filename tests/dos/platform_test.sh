#!/usr/bin/env bash
# The DOS platform's own operations in DOSBox (PLATFORM.EXE): the
# environment from the PSP (names in any case, whole names only), PATH
# split at ";" with the current directory first, a drive alone and a
# trailing backslash, a directory named like the file not counting;
# TRUENAME with "." and ".."; paths split at "\" and ":" with the name and
# extension cut to 8 and 4; two directory searches open at once, each on its
# own DTA; a packed time decoded; EXEC with the child's exit code.
source "$(dirname "$0")/scenario.sh" "$@"
scenario_setup
cp "$dos/test/PLATFORM.EXE" "$work/BIN/"
cp "$work/BIN/CODE.COM" "$d/CODE.COM"
mkdir "$work/BIN/SUB.EXE" "$work/E"
cp "$work/BIN/CODE.COM" "$work/E/TOOL.EXE"
course A B C
echo x > "$d/X.HOF"
echo y > "$d/Y.HOF"
run "Z:\\MOUNT.COM D $work/E"
run 'SET FWYTEST=Value'
rc check 'C:\BIN\PLATFORM.EXE'
dos_run
expect_rc check 0
expected='env path: C:\BIN
env mixed case: Value
env prefix of a name: 
env missing: 
locate here first: CODE.COM
locate along the list: C:\BIN\RC.COM
locate drive only: D:TOOL.EXE
locate ends in backslash: C:\BIN\RC.COM
locate directory does not count: 
locate missing: 
expand name: C:\D\X.ZIP
expand dots: C:\D\A.ZIP
expand drive: C:\BIN\RC.COM
split path: C:\D\|ABC|.ZIP
split drive: C:|ABC|
split long: C:\D\|TOOLONGN|.ZIP
split no extension: |ABC|
interleaved zips: 3
interleaved hofs: 2
after the end: 18
find one: 0
find one name: A.ZIP
find one year: 2024
find one month: 3
find one minute: 20
find none: 18
[ 7 x]
run code: 7
[ 200]
run twice: 200
run missing: -1'
diff <(echo "$expected") <(output check) > "$work/diff" || fail "PLATFORM.EXE: $(cat "$work/diff")"
finish
