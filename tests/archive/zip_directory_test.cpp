// Reading a ZIP's end record and central directory: what is listed, how
// members are known, and every way an archive can fail to parse, be
// refused or be cut short; padding after the end record is read past.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/archive/zip_fixture.h"
#include "tests/common/process.h"
#include "tests/common/zip_writer.h"

namespace {

using ziptest::Archive;
using ziptest::Bytes;
using ziptest::Member;

using ziptest::Abbey;
using ziptest::Course;
using ziptest::Hall;

// How a reading ended: OpenZip's refusal, or the walk's last step.
ZipStep Outcome(const ziptest::Listing& listing) {
    if (listing.Status == ZipStatus::Damaged) return ZipStep::Damaged;
    if (listing.Status == ZipStatus::Refused) return ZipStep::Refused;
    return listing.Step;
}

// Search buffers of the smallest size and of the menu's.
const uint16_t SearchBuffers[] = {32, 512};

TEST(ZipDirectory, ReadsAnInfoZipArchiveMemberByMember) {
    ziptest::WorkDirectory dir;
    std::string course;
    for (int hole = 1; hole <= 40; ++hole) course += "HOLE " + std::to_string(hole) + "\nT....O\n";
    dir.Write("ABBEY.FWY", course);
    dir.Write("ABBEY.HOF", Hall);
    ASSERT_EQ(testsupport::RunProcess({"zip", "-q", "-X", "abbey.zip", "ABBEY.FWY", "ABBEY.HOF"}).status, 0);
    Bytes zip = ziptest::ReadFileBytes("abbey.zip");
    ziptest::Listing listing = ziptest::List(zip);
    ASSERT_TRUE(listing.Whole());
    ASSERT_EQ(listing.Members.size(), 2u);
    EXPECT_EQ(listing.Archive.EndOffset, ziptest::EndOffset(zip));
    EXPECT_EQ(listing.Archive.DirectoryOffset, ziptest::DirectoryOffset(zip));

    const ZipMember& fwy = listing.Members[0].Member;
    const ZipMember& hof = listing.Members[1].Member;
    EXPECT_EQ(listing.Members[0].Name, "ABBEY.FWY");
    EXPECT_EQ(fwy.Method, 8);  // deflated: the course repeats itself
    EXPECT_EQ(fwy.Size, course.size());
    EXPECT_EQ(fwy.Crc32, ziptest::Crc32(course));
    EXPECT_LT(fwy.PackedSize, fwy.Size);
    EXPECT_EQ(fwy.MadeBy >> 8, 3);  // Unix
    EXPECT_EQ(fwy.ExternalAttributes >> 16 & 0170000, 0100000u);  // a regular file's mode
    EXPECT_FALSE(fwy.Utf8);
    EXPECT_EQ(fwy.LocalOffset, 0u);
    EXPECT_EQ(fwy.DataOffset, ZipLocalSize + 9u);  // no extra field with -X
    EXPECT_EQ(fwy.DataEnd, fwy.DataOffset + fwy.PackedSize);
    // The members lie one after the other, up to the directory.
    EXPECT_EQ(hof.LocalOffset, fwy.DataEnd);
    EXPECT_EQ(hof.DataEnd, listing.Archive.DirectoryOffset);
    EXPECT_EQ(listing.Members[1].Name, "ABBEY.HOF");
    EXPECT_EQ(hof.Size, Hall.size());
    EXPECT_EQ(hof.Crc32, ziptest::Crc32(Hall));
    EXPECT_EQ(hof.CentralOffset, fwy.CentralOffset + fwy.CentralLength);
    EXPECT_EQ(hof.CentralOffset + hof.CentralLength, listing.Archive.EndOffset);
}

// A member is known by its last part, regardless of case: what the
// directory lists decides how often the hall is known and whether once.
TEST(ZipDirectory, MembersKnownByTheirLastPart) {
    struct Case {
        const char* what;
        std::vector<Member> members;
        int known;
        bool once;  // known once, with the hall's size and CRC
    };
    Member sizeDiffers{"ABBEY.HOF", Hall};
    sizeDiffers.ListedSize = static_cast<int64_t>(Hall.size()) + 1;
    Member crcDiffers{"ABBEY.HOF", Hall};
    crcDiffers.ListedCrc = ziptest::Crc32(Hall) ^ 1;
    const std::string deep = std::string(300, 'd') + "/ABBEY.HOF";
    const std::vector<Case> cases = {
        {"member absent", {{"ABBEY.FWY", Course}}, 0, false},
        {"another course's hall", {{"ABBEY.FWY", Course}, {"BIRCH.HOF", Hall}}, 0, false},
        {"as written", {{"ABBEY.FWY", Course}, {"ABBEY.HOF", Hall}}, 1, true},
        {"in a folder", {{"SUB/ABBEY.HOF", Hall}}, 1, true},
        {"in a DOS folder", {{"OLD\\SUB\\abbey.hof", Hall}}, 1, true},
        {"in a folder deeper than the name buffer", {{deep, Hall}}, 1, true},
        {"a folder named like the hall", {{"ABBEY.HOF/", ""}}, 0, false},
        {"a longer name ending like the hall", {{"XABBEY.HOF", Hall}}, 0, false},
        {"a last part longer than the name buffer", {{std::string(60, 'X') + "ABBEY.HOF", Hall}}, 0, false},
        {"size differs", {sizeDiffers}, 1, false},
        {"CRC differs", {crcDiffers}, 1, false},
        {"name differs only in case", {{"abbey.Hof", Hall}}, 1, true},
        {"two names that differ only in case", {{"ABBEY.HOF", Hall}, {"abbey.hof", Hall}}, 2, false},
        {"in a folder and at the top", {{"ABBEY.HOF", Hall}, {"SUB/ABBEY.HOF", Hall}}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ziptest::Listing listing = ziptest::List(ziptest::Build(Archive{c.members}));
        ASSERT_TRUE(listing.Whole());
        ziptest::Known known = ziptest::KnownAs(listing, "ABBEY.HOF");
        EXPECT_EQ(known.Count, c.known);
        bool once = known.Count == 1 && known.Last.Size == Hall.size() && known.Last.Crc32 == ziptest::Crc32(Hall);
        EXPECT_EQ(once, c.once);
    }
}

TEST(ZipDirectory, LongNamesKeepTheirEndInTheNameBuffer) {
    const std::string name = std::string(100, 'p') + "/SUB/ABBEY.HOF";
    ziptest::Listing listing = ziptest::List(ziptest::Build(Archive{{{name, Hall}}}), 61, ZipNameRoom);
    ASSERT_TRUE(listing.Whole());
    const ZipMember& member = listing.Members[0].Member;
    EXPECT_TRUE(member.NameCut);
    EXPECT_EQ(member.NameLength, name.size());
    EXPECT_EQ(listing.Members[0].Name, name.substr(name.size() - ZipNameRoom));
    listing = ziptest::List(ziptest::Build(Archive{{{name, Hall}}}), 61, 200);
    EXPECT_FALSE(listing.Members[0].Member.NameCut);
    EXPECT_EQ(listing.Members[0].Name, name);
}

Bytes Cut(Bytes zip, size_t size) {
    zip.resize(size);
    return zip;
}

Bytes Patched(Bytes zip, size_t at, uint8_t value) {
    zip.at(at) = value;
    return zip;
}

Bytes Concatenated(const Bytes& a, const Bytes& b) {
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    return both;
}

// Archives that do not parse or are refused.
TEST(ZipDirectory, ArchivesThatDoNotReadWhole) {
    const Bytes whole = ziptest::Build(Abbey());
    const size_t directory = ziptest::DirectoryOffset(whole);
    const size_t second = directory + ZipCentralSize + 9;  // the hall's record
    const size_t hallHeader = ZipLocalSize + 9 + Course.size();
    const size_t end = ziptest::EndOffset(whole);
    Archive multiDisk = Abbey();
    multiDisk.ThisDisk = 1;
    multiDisk.DirectoryDisk = 1;
    Archive otherDisk = Abbey();
    otherDisk.Members[1].StartDisk = 1;
    Archive zip64 = Abbey();
    zip64.Zip64 = true;
    Archive junk = Abbey();
    junk.After = Bytes(100, 'x');
    Archive overPadded = Abbey();
    overPadded.After = Bytes(ZipMostPadding + 1, 0x1A);

    struct Case {
        const char* what;
        Bytes zip;
        ZipStep outcome;
    };
    const std::vector<Case> cases = {
        {"truncated inside the central directory", Cut(whole, directory + 30), ZipStep::Damaged},
        {"truncated inside the end record", Cut(whole, end + 10), ZipStep::Damaged},
        {"truncated inside a member's data", Cut(whole, 40), ZipStep::Damaged},
        {"empty file", Bytes{}, ZipStep::Damaged},
        {"not a ZIP", Bytes(300, 'x'), ZipStep::Damaged},
        {"bytes after the end record that are no padding", ziptest::Build(junk), ZipStep::Damaged},
        {"more padding than a transfer adds", ziptest::Build(overPadded), ZipStep::Damaged},
        {"two archives one after the other", Concatenated(whole, whole), ZipStep::Damaged},
        {"directory entry's signature broken", Patched(whole, directory, 'x'), ZipStep::Damaged},
        {"local header's signature broken", Patched(whole, 0, 'x'), ZipStep::Damaged},
        {"local header not where the directory says", Patched(whole, second + 42, static_cast<uint8_t>(hallHeader + 1)),
         ZipStep::Damaged},
        {"local header after the directory", Patched(Patched(whole, second + 42, static_cast<uint8_t>(directory)),
                                                     second + 43, static_cast<uint8_t>(directory >> 8)),
         ZipStep::Damaged},
        {"local header's name of another length", Patched(whole, hallHeader + 26, 8), ZipStep::Damaged},
        {"data running into the directory", Patched(whole, second + 20, static_cast<uint8_t>(Hall.size() + 1)),
         ZipStep::Damaged},
        {"directory offset wrong", Patched(whole, end + 16, static_cast<uint8_t>(whole[end + 16] + 1)),
         ZipStep::Damaged},
        {"entry count too high", Patched(Patched(whole, end + 8, 3), end + 10, 3), ZipStep::Damaged},
        {"entry count too low", Patched(Patched(whole, end + 8, 1), end + 10, 1), ZipStep::Damaged},
        {"multi-disk", ziptest::Build(multiDisk), ZipStep::Refused},
        {"member on another disk", ziptest::Build(otherDisk), ZipStep::Refused},
        {"ZIP64", ziptest::Build(zip64), ZipStep::Refused},
        {"as written", whole, ZipStep::End},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint16_t buffer : SearchBuffers) EXPECT_EQ(Outcome(ziptest::List(c.zip, buffer)), c.outcome) << buffer;
    }
}

// The end search reads back over the longest comment and the padding, no
// further, however large the file.
TEST(ZipDirectory, EndSearchIsBounded) {
    ziptest::MemoryArchive archive(Bytes(1 << 20, 'x'));
    EXPECT_EQ(ziptest::List(archive, 512).Status, ZipStatus::Damaged);
    EXPECT_LT(archive.Reads * 509, 22 + 0xFFFF + 2 * 512);
}

// Names beyond ASCII: stored in UTF-8 when the flag says so, in code page
// 437 otherwise; the program names them in code page 437.
TEST(ZipDirectory, NamesStoredInUtf8OrCodePage437) {
    const std::string utf8 = "CR\xC3\xA8ME.HOF", cp437 = "CR\x8A" "ME.HOF";
    struct Case {
        const char* what;
        Member member;
        int known;
    };
    Member flagged{"SUB/" + utf8, Hall};
    flagged.Flags = ZipUtf8Flag;
    Member flaggedCp437{cp437, Hall};
    flaggedCp437.Flags = ZipUtf8Flag;
    const std::vector<Case> cases = {
        {"UTF-8, flagged", flagged, 1},
        {"code page 437, not flagged", {cp437, Hall}, 1},
        {"UTF-8 not flagged, as Info-ZIP stores it", {utf8, Hall}, 1},
        {"another name in UTF-8", {"CR\xC3\xA9ME.HOF", Hall}, 0},
        {"flagged, but code page 437", flaggedCp437, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ziptest::Listing listing = ziptest::List(ziptest::Build(Archive{{c.member}}));
        ASSERT_TRUE(listing.Whole());
        EXPECT_EQ(listing.Members[0].Member.Utf8, (c.member.Flags & ZipUtf8Flag) != 0);
        EXPECT_EQ(ziptest::KnownAs(listing, "cr\x8A" "me.hof").Count, c.known);
    }
}

// The end record behind a comment, and behind the padding of a transfer:
// a comment that holds a signature, or a whole record, is no end record.
TEST(ZipDirectory, EndRecordFoundBehindItsCommentAndPadding) {
    auto padded = [](size_t size) {  // 1Ah up to a multiple of 128
        return Bytes((128 - size % 128) % 128 + 128 * (size % 128 == 0), 0x1A);
    };
    const std::string fakeRecord = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    struct Case {
        const char* what;
        std::string comment;
        bool pad;
        Bytes after;
    };
    const std::vector<Case> cases = {
        {"a comment holding a signature", std::string("PK\x05\x06", 4) + std::string(30, 'c'), false, {}},
        {"a comment as long as a comment can be", std::string(0xFFFF, 'c'), false, {}},
        {"a comment ending in a record of its own", "BBS " + fakeRecord, false, {}},
        {"padded to a multiple of 128", "", true, {}},
        {"with a comment, padded", "Greetings from the BBS", true, {}},
        {"a comment ending in a record of its own, padded", fakeRecord, true, {}},
        {"a comment ending in 1Ah, padded", "text\x1A\x1A", true, {}},
        {"the longest comment, padded", std::string(0xFFFF, 'c'), true, {}},
        {"padded with zeros", "", false, Bytes(100, 0)},
        {"padded to a block of 1,024", "", false, Bytes(ZipMostPadding, 0x1A)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Archive archive = Abbey();
        archive.Comment = c.comment;
        if (c.pad) archive.After = padded(ziptest::Build(archive).size());
        else archive.After = c.after;
        Bytes zip = ziptest::Build(archive);
        EXPECT_TRUE(!c.pad || zip.size() % 128 == 0);
        for (uint16_t buffer : SearchBuffers) {
            ziptest::Listing listing = ziptest::List(zip, buffer);
            ASSERT_TRUE(listing.Whole()) << buffer;
            EXPECT_EQ(listing.Archive.CommentLength, c.comment.size());
            EXPECT_EQ(ziptest::KnownAs(listing, "ABBEY.HOF").Count, 1);
        }
    }
}

// A data descriptor after a member's data belongs to the member, with or
// without its signature, with sizes of 4 or 8 bytes; a flag with no
// descriptor behind it adds nothing.
TEST(ZipDirectory, DataDescriptorsEndTheMembersData) {
    for (uint8_t descriptor : {uint8_t{16}, uint8_t{12}, uint8_t{24}, uint8_t{20}, uint8_t{0}}) {
        SCOPED_TRACE(static_cast<int>(descriptor));
        Archive archive = Abbey();
        archive.Members[0].Descriptor = descriptor;
        archive.Members[0].Flags = ZipDescriptorFlag;
        archive.Members[1].Descriptor = descriptor;
        archive.Members[1].Flags = ZipDescriptorFlag;
        ziptest::Listing listing = ziptest::List(ziptest::Build(archive));
        ASSERT_TRUE(listing.Whole());
        const ZipMember& fwy = listing.Members[0].Member;
        const ZipMember& hof = listing.Members[1].Member;
        EXPECT_EQ(fwy.DataEnd, fwy.DataOffset + Course.size() + descriptor);
        EXPECT_EQ(hof.LocalOffset, fwy.DataEnd);
        EXPECT_EQ(hof.DataEnd, listing.Archive.DirectoryOffset);
    }

    // As Info-ZIP writes into a pipe.
    ziptest::WorkDirectory dir;
    dir.Write("ABBEY.FWY", Course);
    dir.Write("ABBEY.HOF", Hall);
    ASSERT_EQ(ziptest::Shell("zip -q -X - ABBEY.FWY ABBEY.HOF | cat > abbey.zip").Status, 0);
    ziptest::Listing listing = ziptest::List(ziptest::ReadFileBytes("abbey.zip"));
    ASSERT_TRUE(listing.Whole());
    ASSERT_EQ(listing.Members.size(), 2u);
    EXPECT_NE(listing.Members[0].Member.Flags & ZipDescriptorFlag, 0);
    EXPECT_EQ(listing.Members[1].Member.LocalOffset, listing.Members[0].Member.DataEnd);
    EXPECT_EQ(listing.Members[1].Member.DataEnd, listing.Archive.DirectoryOffset);

    // A member Info-ZIP streamed from its standard input: a ZIP64 field in
    // its local header, a descriptor with sizes of 8 bytes.
    ASSERT_EQ(std::system("zip -q streamed.zip ABBEY.FWY && printf data | zip -q -fd streamed.zip -"), 0);
    listing = ziptest::List(ziptest::ReadFileBytes("streamed.zip"));
    ASSERT_TRUE(listing.Whole());
    ASSERT_EQ(listing.Members.size(), 2u);
    const ZipMember& streamed = listing.Members[1].Member;
    EXPECT_NE(streamed.Flags & ZipDescriptorFlag, 0);
    EXPECT_EQ(streamed.DataEnd, streamed.DataOffset + streamed.PackedSize + 24);
    EXPECT_EQ(streamed.DataEnd, listing.Archive.DirectoryOffset);
}

}  // namespace
