#!/bin/sh
# The course menu as a user would script it instead, measured beside
# FWYMenu: dialog lists the course archives of the current directory, and
# the chosen one is unpacked with Info-ZIP's unzip, played, its hall of fame
# packed back with zip, and the unpacked files removed. Escape ends it.
while :; do
    set --
    for archive in *.ZIP; do
        [ -f "$archive" ] && set -- "$@" "${archive%.ZIP}" ""
    done
    [ "$#" -gt 0 ] || { echo "No courses."; exit 0; }
    course=$(dialog --stdout --title Courses --menu "Choose a course" 24 40 18 "$@") || break
    unzip -qo "$course.ZIP"
    GOLF.EXE
    zip -q "$course.ZIP" *.HOF
    rm -f "$course.FWY" "$course.HOF"
done
clear
