// The capacity of the texts that hold a file system path, the PATH list or
// a command tail, on POSIX. Linux allows far longer paths and environment
// values than DOS: nothing a user can set is cut, up to the 16-bit length
// of a text. The logic keeps such texts in static storage only.
#pragma once

#include <cstdint>

constexpr uint16_t PathCapacity = 65535;

// The capacity of an environment variable's value (the PATH list among
// them): as much.
constexpr uint16_t EnvironmentCapacity = 65535;

// The character between a path's directories.
constexpr uint8_t PathSeparator = '/';

// The longest file name a directory entry holds (NAME_MAX), in code page
// 437 characters: never more than its bytes on disk.
constexpr uint16_t NameCapacity = 255;

// The room for the tables of the checksums: those of CRC-32 several bytes
// at a time (archive/crc.h).
constexpr uint32_t ChecksumTableBytes = 16 * 1024;

// The files a tool keeps open while their writing through to the disk
// goes on, so that the disk takes them together (PKUNZIP.EXE's members).
constexpr uint16_t MostOpenCommits = 16;

// The content check's read buffer (outside/read_at.h): a course file in a
// few reads rather than one system call for every 512 bytes.
constexpr uint16_t ContentBufferCapacity = 32768;
