#include "outside/course_check.h"

#include "archive/arc_format.h"
#include "archive/zip_directory.h"
#include "outside/file_digest.h"
#include "outside/read_at.h"
#include "platform/name_rules.h"
#include "platform/platform.h"

namespace {

// N + extension, N being a base name of at most 8 characters.
Text<12> FileName(TextRef base, TextRef extension) {
    Text<12> name{};
    Assign(name, base);
    Cut(name, 8);
    Append(name, extension);
    return name;
}

// One course file looked for among an archive's members, by the name the
// unpacker gives the file it takes out: the member's last part.
struct ZipLookup {
    TextRef Name;
    uint16_t Listed;  // how many members are known by that name
    uint32_t Size;    // unpacked size of the last of them
    uint32_t Crc32;
};

// Reads the archive's whole directory and fills in each lookup; false when
// it is not there or does not read whole (ZIP64, several disks, a header
// that does not fit). The end search and the names use ContentBuffer.
bool LookUpMembers(TextRef archive, ZipLookup* lookups, uint8_t count) {
    ArchiveFile file{};
    if (!OpenArchiveFile(archive, file)) return false;
    ZipArchive zip{};
    ZipWalk walk{};
    ZipMember member{};
    ZipStep step = ZipStep::Damaged;
    if (OpenZip(file.Reader, ContentBuffer, ContentBufferSize, zip) == ZipStatus::Ok) {
        StartZipWalk(zip, walk);
        while ((step = NextZipMember(walk, ContentBuffer, ContentBufferSize, member)) == ZipStep::Member) {
            for (uint8_t k = 0; k < count; ++k) {
                ZipLookup& lookup = lookups[k];
                if (!MemberKnownAs(member, lookup.Name, NameCoding::Cp437)) continue;
                ++lookup.Listed;
                lookup.Size = member.Size;
                lookup.Crc32 = member.Crc32;
            }
        }
    }
    CloseArchiveFile(file);
    return step == ZipStep::End;
}

// The archive lists exactly one member known by that name, with this size
// and CRC-32.
bool ListsOnce(const ZipLookup& lookup, uint32_t size, uint32_t crc32) {
    return lookup.Listed == 1 && lookup.Size == size && lookup.Crc32 == crc32;
}

bool IsLoose(TextRef name) {
    int16_t handle = 0;
    if (OpenFile(name, handle) != 0) return false;
    CloseFile(handle);
    return true;
}

// A member already met in this walk bears the same name: the headers are
// walked again up to the member in hand. Archives hold a few members, so
// the quadratic walk costs less than a table of names would on the stack.
bool NamedBefore(const ArchiveReader& archive, const ArcHeader& member, uint16_t index) {
    ArcWalk walk{};
    StartArcWalk(walk, archive);
    ArcHeader earlier{};
    for (uint16_t i = 0; i < index; ++i) {
        // It read before: a change underneath is no match.
        if (NextArcHeader(walk, earlier) != ArcStep::Member) return true;
        if (namerules::SameName(earlier.Name, member.Name)) return true;
    }
    return false;
}

// The member's name is a DOS file name's length: 1 to 12 characters.
bool NameFits(const ArcHeader& member) { return member.Name.Length >= 1 && member.Name.Length <= 12; }

// The names under which an unpacker writes a member: its name as the
// archive stores it, in code page 437 as DOS archivers store names (and as
// a DOS unpacker writes them), and, when those bytes are UTF-8, as an
// archiver on a system of UTF-8 names stores them, the name they spell
// (CAF\xC3\xA9.FWY is CAF\x82.FWY, café), under which an unpacker there
// writes it.
struct MemberNames {
    Text<12> Names[2];
    uint8_t Count;
};

MemberNames NamesOf(const ArcHeader& member) {
    MemberNames names{};
    Assign(names.Names[0], member.Name);
    names.Count = 1;
    uint8_t codes[12];
    uint16_t length = 0;
    if (ReadUtf8AsCp437(member.Name.Chars, member.Name.Length, codes, length)) {
        Assign(names.Names[1], TextRef(codes, length));
        names.Count = 2;
    }
    return names;
}

// The member lies loose under one of its names, with its header's size
// and CRC-16.
bool LiesLoose(const ArcHeader& member) {
    MemberNames names = NamesOf(member);
    FileDigest digest{};
    for (uint8_t i = 0; i < names.Count; ++i)
        if (DigestFile(names.Names[i], Checksum::Crc16, digest) && digest.Size == member.Size &&
            digest.Crc16 == member.Crc)
            return true;
    return false;
}

// The member is a course file (.FWY or .HOF): own tells whether its base
// name is base, fwy whether it is a .FWY.
bool CourseFile(TextRef name, TextRef base, bool& own, bool& fwy) {
    uint16_t dot = 0;
    while (dot < name.Length && name.Chars[dot] != '.') ++dot;
    TextRef extension(name.Chars + dot, static_cast<uint16_t>(name.Length - dot));
    fwy = namerules::SameName(extension, ".FWY");
    if (!fwy && !namerules::SameName(extension, ".HOF")) return false;
    own = namerules::SameName(TextRef(name.Chars, dot), base);
    return true;
}

}  // namespace

void ReadArcCourseFiles(TextRef archive, TextRef base, ArcCourseFiles& files) {
    files.Read = false;
    files.HoldsOwn = false;
    files.Foreign.Length = 0;
    ArchiveFile file{};
    if (!OpenArchiveFile(archive, file)) return;
    ArcWalk walk{};
    StartArcWalk(walk, file.Reader);
    ArcHeader member{};
    for (;;) {
        ArcStep step = NextArcHeader(walk, member);
        if (step != ArcStep::Member || !NameFits(member)) {
            files.Read = step == ArcStep::End;
            break;
        }
        // A course file in either reading of its name; its own when either
        // reading names the course.
        MemberNames names = NamesOf(member);
        bool course = false, own = false, ownFwy = false;
        uint8_t reading = 0;
        for (uint8_t i = 0; i < names.Count; ++i) {
            bool isOwn = false, fwy = false;
            if (!CourseFile(names.Names[i], base, isOwn, fwy)) continue;
            course = true;
            reading = i;
            own = own || isOwn;
            ownFwy = ownFwy || (isOwn && fwy);
        }
        if (!course) continue;
        if (ownFwy) files.HoldsOwn = true;
        if (!own && files.Foreign.Length == 0) Assign(files.Foreign, names.Names[reading]);
    }
    CloseArchiveFile(file);
}

CourseCopies CompareCourseWithArchive(TextRef base) {
    Text<12> names[2] = {FileName(base, ".FWY"), FileName(base, ".HOF")};
    LooseCopy copies[2] = {LooseCopy::NotLoose, LooseCopy::NotLoose};
    FileDigest digests[2]{};
    bool digested[2] = {false, false};
    for (uint8_t k = 0; k < 2; ++k) {
        if (!IsLoose(names[k])) continue;
        // A loose file that cannot be read whole cannot be proved packed.
        digested[k] = DigestFile(names[k], Checksum::Crc32, digests[k]);
        copies[k] = LooseCopy::Unproved;
    }
    if (digested[0] || digested[1]) {
        ZipLookup lookups[2] = {{names[0], 0, 0, 0}, {names[1], 0, 0, 0}};
        bool read = LookUpMembers(FileName(base, ".ZIP"), lookups, 2);
        for (uint8_t k = 0; k < 2; ++k)
            if (read && digested[k] && lookups[k].Listed == 1)
                copies[k] = ListsOnce(lookups[k], digests[k].Size, digests[k].Crc32) ? LooseCopy::AsPacked
                                                                                     : LooseCopy::Changed;
    }
    return {copies[0], copies[1]};
}

bool PackedWell(const CourseCopies& copies) {
    auto packed = [](LooseCopy copy) { return copy == LooseCopy::NotLoose || copy == LooseCopy::AsPacked; };
    return packed(copies.Fwy) && packed(copies.Hof);
}

bool PackedWell(TextRef base) { return PackedWell(CompareCourseWithArchive(base)); }

bool CourseFilesLoose(TextRef base) {
    return IsLoose(FileName(base, ".FWY")) || IsLoose(FileName(base, ".HOF"));
}

bool UnpackedWell(TextRef base) {
    Text<12> fwy = FileName(base, ".FWY");
    Text<12> hof = FileName(base, ".HOF");
    ZipLookup lookups[2] = {{fwy, 0, 0, 0}, {hof, 0, 0, 0}};
    if (!LookUpMembers(FileName(base, ".ZIP"), lookups, 2)) return false;
    if (lookups[0].Listed != 1 || lookups[1].Listed > 1) return false;
    FileDigest digest{};
    if (!DigestFile(fwy, Checksum::Crc32, digest) || !ListsOnce(lookups[0], digest.Size, digest.Crc32)) return false;
    if (lookups[1].Listed == 1 &&
        (!DigestFile(hof, Checksum::Crc32, digest) || !ListsOnce(lookups[1], digest.Size, digest.Crc32)))
        return false;
    return true;
}

bool ArcUnpackedWell(TextRef archive) {
    ArchiveFile file{};
    if (!OpenArchiveFile(archive, file)) return false;
    ArcWalk walk{};
    StartArcWalk(walk, file.Reader);
    ArcHeader member{};
    bool well = true;
    for (uint16_t index = 0;; ++index) {
        ArcStep step = NextArcHeader(walk, member);
        if (step == ArcStep::End) break;
        if (step != ArcStep::Member || !NameFits(member) || index == 0xFFFF || !LiesLoose(member) ||
            NamedBefore(file.Reader, member, index)) {
            well = false;
            break;
        }
    }
    CloseArchiveFile(file);
    return well;
}
