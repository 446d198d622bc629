// Moving courses between the packed form (NAME.ZIP) and the loose one
// (NAME.FWY with NAME.HOF): packing loose courses at start
// (pack_loose_courses.cpp, pack_course.cpp), and unpacking, playing and
// packing back a chosen course (play_course.cpp).
#pragma once

#include "platform/text.h"

// Most loose courses offered and packed in one start.
constexpr uint16_t MaxLooseCourses = 200;

// Finds the loose courses, asks once for consent (report 4 when declined)
// and packs each; tells the player how many could not be packed.
void PackLooseCourses();

// Packs one loose course given by its file name (ABC.FWY); the answer
// says whether the course is packed now (see PackCourseFiles).
bool PackCourse(TextRef fileName);

// Packs the loose files of the course with base name N (PKZIP.EXE -a N
// N.*) and deletes them only when N.ZIP, read afterwards, holds each of
// them with its size and CRC-32; otherwise they stay and the answer is
// false.
bool PackCourseFiles(TextRef base);

// Packs the course's loose files first, unpacks the course's own files,
// runs the game and packs its hall back; the files are deleted only when
// the archive holds them, and the player is told what did not happen.
void PlayCourse(TextRef courseName);
