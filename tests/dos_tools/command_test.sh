#!/usr/bin/env bash
# COMMAND.COM for DOS in DOSBox: DEL and ERASE, the program search, the tail
# and the exit code passed back.
source "$(dirname "$0")/lib.sh" "$@"
dos_setup
touch "$d/A.FWY" "$d/b.fwy" "$d/KEEP.HOF" "$d/X.TXT" "$d/Y.TXT" "$d/Z.DAT"
cp "$work/BIN/CODE.COM" "$d/FIRST.EXE"   # the current directory before PATH
cp "$work/BIN/RC.COM" "$work/BIN/FIRST.COM"
mkdir "$work/SUB" && cp "$work/BIN/CODE.COM" "$work/SUB/CODE.EXE"

rc del1 COMMAND.COM /C DEL '*.FWY'
rc del2 COMMAND.COM /C DEL '*.FWY'
rc erase COMMAND.COM /c erase x.txt NONE.TXT Y.TXT
rc delnone COMMAND.COM /C DEL
rc delpath COMMAND.COM /C DEL 'C:\D\Z.DAT'
rc bad COMMAND.COM /C NOSUCH 1 2
rc badext COMMAND.COM /C T.BAT
rc code3 COMMAND.COM /C CODE 3 'a  b'
rc code255 COMMAND.COM /C code.com 255
rc glued COMMAND.COM /CCODE 4
rc path COMMAND.COM /C 'C:\SUB\CODE' 6 x
rc pathext COMMAND.COM /C 'C:\SUB\CODE.EXE' 7
rc pathnot COMMAND.COM /C 'C:\SUB\RC'
rc here COMMAND.COM /C FIRST 9
rc usage COMMAND.COM DEL X
run 'SET PATH=C:\NONE;;C:\SUB\'
rc list COMMAND.COM /C CODE 8
run 'SET PATH='
rc nopath COMMAND.COM /C CODE 8
dos_run

expect_rc del1 0
check '[ ! -e "$d/A.FWY" ] && [ ! -e "$d/b.fwy" ] && [ -e "$d/KEEP.HOF" ]' "DEL *.FWY deletes the .FWY files only"
expect_rc del2 1
expect_out del2 "File not found"
expect_rc erase 1
expect_out erase "File not found"
check '[ ! -e "$d/X.TXT" ] && [ ! -e "$d/Y.TXT" ]' "ERASE deletes every name it finds"
expect_rc delnone 1
expect_out delnone "Required parameter missing"
expect_rc delpath 0
check '[ ! -e "$d/Z.DAT" ]' "DEL with a path"
expect_rc bad 127
expect_out bad "Bad command or file name"
expect_rc badext 127
expect_rc code3 3
expect_out code3 "[ 3 a  b]"
expect_rc code255 255
expect_out code255 "[ 255]"
expect_rc glued 4
expect_rc path 6
expect_out path "[ 6 x]"
expect_rc pathext 7
expect_rc pathnot 127
expect_rc here 9
expect_rc usage 1
expect_out usage "Usage: COMMAND.COM /C command line"
expect_rc list 8
expect_rc nopath 127
finish
