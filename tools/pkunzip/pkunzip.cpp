// PKUNZIP.EXE NAME [MEMBER...], on Linux and on DOS
//
// Unpacks the members of NAME.ZIP (".ZIP" added when NAME has no
// extension; found regardless of case) into the current directory, each
// under the last part of its stored name (SUB/COVE.FWY comes out as
// COVE.FWY), replacing a file of that name regardless of case. MEMBER
// names (DOS wildcards allowed, regardless of case) choose which members
// by that name; without any, every member is chosen. A MEMBER that
// chooses nothing is only noted, so long as another one chose something.
// Folders' entries are passed over.
//
// All or nothing. Nothing is written when the archive holds two members
// that DOS would take for one file, or when a chosen member could write
// outside this directory, is a link, a device or a volume label, has no
// plain DOS name, is named like an archive or a program, is encrypted, is
// packed by a method this PKUNZIP cannot read, would unpack to more than
// 64 MiB, or would replace a folder, a read-only file or a program; nor
// when the chosen members would not fit in the disk's free space. Every
// message names the member as it is stored. Then each chosen member is
// unpacked into a temporary file of its own, checked against its size and
// CRC-32, given its date and time and written through to the disk; only
// when all of them are whole does each take its name.
//
// Exit code 0 when every chosen member was unpacked; 1 when nothing was
// (the reason is on the output), and when a member could not be put in
// place after the others were.
#include "tools/pkunzip/pkunzip.h"

#include "archive/crc.h"
#include "archive/member_name.h"
#include "tools/pkunzip/check.h"
#include "tools/pkunzip/unpack_member.h"
#include "tools/pkunzip/unzip_platform.h"
#include "tools/seam/archive_files.h"
#include "tools/seam/archive_io.h"
#include "tools/seam/say.h"

namespace unzip {

using namespace tool;

FoundFile found;
PathText word;
ArchiveReader reader;
ZipArchive archive;
ZipWalk walk;
ZipMember member;
bool locked;
Tally tally;

namespace {

NameText temporary;
FileName file;  // the chosen member's file name

}  // namespace

// ---- Messages --------------------------------------------------------------------------

void Err(const char* text) { WriteErr(text); }
void Err(TextRef text) { WriteErr(text); }

void ErrStored(const ZipMember& m) {
    const UnzipRoom& room = Room();
    if (m.NameCut) WriteErr("...");
    TextRef name(m.Name, m.NameKept);
    uint16_t length = 0;
    if (!Cp437Reading(name, StoredCoding(m.Utf8), room.ShownName, room.NameRoom, length)) {
        for (length = 0; length < name.Length; ++length) room.ShownName[length] = name.Chars[length];
    }
    for (uint16_t i = 0; i < length; ++i)
        if (room.ShownName[i] < 0x20 || room.ShownName[i] == 0x7F) room.ShownName[i] = '?';
    WriteErr(TextRef(room.ShownName, length));
}

void Problem(const char* start) {
    WriteErr("PKUNZIP: ");
    WriteErr(start);
}

void ArchiveProblem(const char* after) {
    WriteErr("PKUNZIP: ");
    WriteErr(found.Name);
    WriteErr(after);
}

void AboutMember(const char* after) {
    WriteErr("PKUNZIP: ");
    ErrStored(member);
    WriteErr(after);
}

// ---- The archive, read where the archive layer asks -------------------------------------

namespace {

ArchiveFile archiveFile;
PathText target;

}  // namespace

FileError OpenReader(TextRef path) {
    FileHandle handle = -1;
    FileError e = ResolveLink(path, target);
    if (e == 0) e = OpenFile(target, Access::Read, handle);
    if (e != 0) return e;
    if (!OpenArchiveFile(archiveFile, handle, Room().Block, Room().BlockSize, reader)) return archiveFile.Error;
    return 0;
}

void StartWalk() { StartZipWalk(archive, walk); }

bool NextMember(ZipStep& step) {
    step = NextZipMember(walk, Room().StoredName, Room().NameRoom, member);
    return step == ZipStep::Member;
}

void Choose(uint16_t place) {
    uint8_t& bits = Room().ChosenPlaces[place / 8];
    bits = static_cast<uint8_t>(bits | 1 << (place % 8));
}

bool IsChosen(uint16_t place) { return (Room().ChosenPlaces[place / 8] >> (place % 8) & 1) != 0; }

// ---- Unpacking into temporaries, then into place --------------------------------------------

namespace {

// The temporary file a member is unpacked into, and the CRC-32 of what went
// into it.
struct FileSink {
    FileHandle Handle;
    uint32_t Crc;
    FileError Error;
};
FileSink sink;
// Where the platform keeps files open for it, the first members'
// temporaries stay open from the start of their writing through until
// every member is unpacked: the disk takes all of them together (on Linux
// one commit of the file system's journal, not one each), and the wait for
// each still tells what went wrong with its own.
FileHandle openCommits[MostOpenCommits > 0 ? MostOpenCommits : 1];
uint16_t openCount;
ArchiveStretch stretch;
PackedInput input;
UnpackedOutput output;

bool WriteToFile(void* context, const uint8_t* bytes, uint16_t count) {
    FileSink& s = *static_cast<FileSink*>(context);
    // Several bytes a step where the platform has room for the tables.
    s.Crc = ChecksumTableBytes >= Crc32WideTableBytes ? Crc32Wide(s.Crc, bytes, count) : Crc32(s.Crc, bytes, count);
    s.Error = WriteFile(s.Handle, bytes, count);
    return s.Error == 0;
}

// The name of temporary number `index` in `temporary`; false when it has
// none.
bool TemporaryOf(uint16_t index) {
    const UnzipRoom& room = Room();
    if (NameOfTemporary(Stem, index, locked, temporary)) return true;
    if (index >= room.MostTemporaries) return false;
    Assign(temporary, room.Temporaries[index]);
    return true;
}

// Unpacks the member in hand into temporary number `index`, checks it and
// writes it through; says what went wrong.
bool UnpackToTemporary(uint16_t index) {
    const UnzipRoom& room = Room();
    const char* why = nullptr;
    // A temporary the seam does not number keeps its name in the room.
    bool numbered = NameOfTemporary(Stem, index, locked, temporary);
    bool roomLeft = numbered || index < room.MostTemporaries;
    FileError e = roomLeft ? CreateTemporary(Stem, index, locked, sink.Handle, temporary) : 0;
    if (e == 0 && roomLeft && !numbered && temporary.Length > sizeof room.Temporaries[0].Chars) {
        CloseFile(sink.Handle);
        DeleteFile(temporary);
        roomLeft = false;
    }
    if (e != 0 || !roomLeft) {
        AboutMember(": can't create a temporary file: ");
        Err(e != 0 ? ErrorText(e) : "too many members");
        Err("\n");
        return false;
    }
    if (!numbered) Assign(room.Temporaries[index], temporary);
    HoldTemporary(temporary);
    ++tally.Made;
    sink.Crc = 0;
    sink.Error = 0;
    stretch = ArchiveStretch{&reader, member.DataOffset};
    StartInput(input, StretchSource(stretch), room.Input, room.InputSize, member.PackedSize);
    StartOutput(output, ByteSink{WriteToFile, &sink}, member.Size);
    DecodeStatus status = SharedReads(member.Method) ? UnpackShared(member, input, output, *room.Methods)
                                                     : UnpackOwn(member, input, output, *room.Methods);
    if (status == DecodeStatus::WriteFailed && sink.Error != 0) e = sink.Error;
    else if (status != DecodeStatus::Ok) why = DecodeStatusText(status);
    else if (sink.Crc != member.Crc32) why = "CRC check failed";
    if (e == 0 && why == nullptr) {
        SetFileStamp(sink.Handle, static_cast<uint32_t>(member.Date) << 16 | member.Time);  // a date DOS can't hold stays today's
        if (openCount < MostOpenCommits) {
            e = StartCommit(sink.Handle);
            if (e == 0) {
                openCommits[openCount++] = sink.Handle;
                return true;
            }
        } else {
            e = CommitFile(sink.Handle);
        }
    }
    FileError closed = CloseFile(sink.Handle);
    if (e == 0) e = closed;
    if (e == 0 && why == nullptr) return true;
    AboutMember(": ");
    if (why == nullptr) {
        Err("write error: ");
        why = ErrorText(e);
    }
    Err(why);
    Err("\n");
    return false;
}

// The writing through of temporary `index`, begun as it was unpacked, is
// waited for; says what went wrong.
void EndOpenCommit(uint16_t index) {
    FileHandle& handle = openCommits[index];
    FileError e = EndCommit(handle);
    FileError closed = CloseFile(handle);
    handle = -1;
    if (e == 0) e = closed;
    if (e == 0) return;
    AboutMember(": write error: ");
    Err(ErrorText(e));
    Err("\n");
    tally.Failed = true;
}

// Any temporary still open is closed, its writing through not waited for
// (the unpacking failed).
void CloseOpenCommits() {
    for (uint16_t i = 0; i < openCount; ++i)
        if (openCommits[i] >= 0) CloseFile(openCommits[i]);
    openCount = 0;
}

// What the unpacker says it did with a member of the method.
const char* Word(uint16_t method) {
    if (method == 0) return " Extracting: ";
    if (method == 1) return "Unshrinking: ";
    if (method <= 5) return " Unreducing: ";
    if (method == 6) return "  Exploding: ";
    if (method <= 9) return "  Inflating: ";
    return "  Expanding: ";
}

// Temporary number `index` takes the member's file name.
void PutInPlace(uint16_t index) {
    FileError e = TemporaryOf(index) ? ReplaceFile(temporary, file) : 0;
    ++tally.Placed;
    if (e == 0) {
        ReleaseTemporary(temporary);
        WriteOut(Word(member.Method));
        WriteOut(file);
        WriteOut("\n");
        return;
    }
    Problem("can't put ");
    Err(file);
    Err(" in place (");
    Err(ErrorText(e));
    Err("); it is in ");
    Err(temporary);
    Err("\n");
    tally.Failed = true;
}

enum class Step : uint8_t { Unpack, EndCommits, Place };

// One pass over the chosen members, unpacking them, waiting for their
// writing through or putting them in place; where the walk ended.
ZipStep Pass(Step what) {
    StartWalk();
    ZipStep step;
    uint16_t index = 0;
    for (uint16_t at = 0; NextMember(step); ++at) {
        if (!IsChosen(at)) continue;
        uint16_t length = 0;
        MemberFileName(TextRef(member.Name, member.NameKept), StoredCoding(member.Utf8), file.Chars,
                       sizeof file.Chars, length);  // a DOS name: the check saw to it
        file.Length = length;
        if (what == Step::Place) PutInPlace(index);
        else if (MostOpenCommits > 0 && what == Step::EndCommits) {
            if (index < openCount) EndOpenCommit(index);
        } else if (!UnpackToTemporary(index)) {
            tally.Failed = true;
            break;
        }
        ++index;
    }
    return step;
}

}  // namespace

int Unpack() {
    Pass(Step::Unpack);
    if constexpr (MostOpenCommits > 0) {
        if (!tally.Failed && openCount > 0 && Pass(Step::EndCommits) != ZipStep::End) {
            ArchiveProblem(" could not be read again\n");
            tally.Failed = true;
        }
        CloseOpenCommits();
    }
    if (tally.Failed) {
        for (uint16_t i = 0; i < tally.Made; ++i)
            if (TemporaryOf(i)) {
                DeleteFile(temporary);
                ReleaseTemporary(temporary);
            }
        ArchiveProblem(": nothing unpacked\n");
        return NotUnpacked;
    }
    if (Pass(Step::Place) != ZipStep::End || tally.Placed != tally.Made) {
        ArchiveProblem(" could not be read again: not every member was put in place\n");
        tally.Failed = true;
    }
    if (tally.Made > 0) SyncDirectory();
    return tally.Failed ? NotUnpacked : AllUnpacked;
}

}  // namespace unzip

// The check first, whole; on DOS its code is gone once unpacking begins.
int tool::ToolMain() { return unzip::Prepare() ? unzip::Unpack() : unzip::NotUnpacked; }
