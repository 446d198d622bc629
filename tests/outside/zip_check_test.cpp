// The content check's decisions on ZIP archives, read through the archive
// layer from the files the platform opens: what is packed well and what
// unpacked well, members known by their last part.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "outside/course_check.h"
#include "tests/common/process.h"
#include "tests/common/zip_writer.h"

namespace {

using ziptest::Archive;
using ziptest::Bytes;
using ziptest::Member;

using ziptest::Abbey;
using ziptest::Course;
using ziptest::Hall;

TEST(ZipCheck, InfoZipArchivePackedAndUnpackedWell) {
    ziptest::WorkDirectory dir;
    dir.Write("ABBEY.FWY", Course);
    dir.Write("ABBEY.HOF", Hall);
    ASSERT_EQ(testsupport::RunProcess({"zip", "-q", "-X", "abbey.zip", "ABBEY.FWY", "ABBEY.HOF"}).status, 0);
    // The archive's name in any case.
    EXPECT_TRUE(PackedWell("ABBEY"));
    EXPECT_TRUE(UnpackedWell("abbey"));
}

// What the directory lists decides whether the loose hall is packed: once,
// by its last part, with its size and CRC.
TEST(ZipCheck, HallPackedWhenListedOnceByItsLastPart) {
    struct Case {
        const char* what;
        std::vector<Member> members;
        bool packed;
    };
    Member sizeDiffers{"ABBEY.HOF", Hall};
    sizeDiffers.ListedSize = static_cast<int64_t>(Hall.size()) + 1;
    Member crcDiffers{"ABBEY.HOF", Hall};
    crcDiffers.ListedCrc = ziptest::Crc32(Hall) ^ 1;
    const std::vector<Case> cases = {
        {"member absent", {{"ABBEY.FWY", Course}}, false},
        {"another course's hall", {{"ABBEY.FWY", Course}, {"BIRCH.HOF", Hall}}, false},
        {"in a folder", {{"OLD/ABBEY.HOF", Hall}}, true},
        {"size differs", {sizeDiffers}, false},
        {"CRC differs", {crcDiffers}, false},
        {"name differs only in case", {{"abbey.Hof", Hall}}, true},
        {"two names that differ only in case", {{"ABBEY.HOF", Hall}, {"abbey.hof", Hall}}, false},
        {"in a folder and at the top", {{"ABBEY.HOF", Hall}, {"SUB/ABBEY.HOF", Hall}}, false},
        {"as written", {{"ABBEY.FWY", Course}, {"ABBEY.HOF", Hall}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ziptest::WorkDirectory dir;
        dir.Write("ABBEY.ZIP", ziptest::Build(Archive{c.members}));
        dir.Write("ABBEY.HOF", Hall);
        EXPECT_EQ(PackedWell("ABBEY"), c.packed);
    }
}

// A course whose members were stored with their folder plays: unpacked by
// their last parts, they are judged unpacked well, and packed well after.
TEST(ZipCheck, CourseInAFolderUnpackedAndPackedWell) {
    ziptest::WorkDirectory dir;
    dir.Write("ABBEY.ZIP", ziptest::Build(Archive{{{"SUB/ABBEY.FWY", Course}, {"SUB/ABBEY.HOF", Hall}}}));
    EXPECT_FALSE(UnpackedWell("ABBEY"));
    dir.Write("ABBEY.FWY", Course);
    dir.Write("ABBEY.HOF", Hall);
    EXPECT_TRUE(UnpackedWell("ABBEY"));
    EXPECT_TRUE(PackedWell("ABBEY"));
    // Two members that come out as the same file: not unpacked well.
    dir.Write("ABBEY.ZIP", ziptest::Build(Archive{{{"SUB/ABBEY.FWY", Course}, {"ABBEY.FWY", Course}}}));
    EXPECT_FALSE(UnpackedWell("ABBEY"));
    EXPECT_FALSE(PackedWell("ABBEY"));
}

Bytes Cut(Bytes zip, size_t size) {
    zip.resize(size);
    return zip;
}

// Archives that do not read whole prove nothing packed and nothing
// unpacked; padding after the end record, as a transfer added it, spoils
// nothing.
TEST(ZipCheck, ArchivesThatDoNotReadWholeProveNothing) {
    const Bytes whole = ziptest::Build(Abbey());
    Archive zip64 = Abbey();
    zip64.Zip64 = true;
    Archive junk = Abbey();
    junk.After = Bytes(10, 'x');
    Archive padded = Abbey();
    padded.Comment = "BBS";
    padded.After = Bytes(128 - (whole.size() + 3) % 128, 0x1A);
    struct Case {
        const char* what;
        Bytes zip;
        bool well;
    };
    const std::vector<Case> cases = {
        {"truncated inside the central directory", Cut(whole, ziptest::DirectoryOffset(whole) + 30), false},
        {"not a ZIP", Bytes(300, 'x'), false},
        {"bytes after the end record that are no padding", ziptest::Build(junk), false},
        {"ZIP64", ziptest::Build(zip64), false},
        {"padded with 1Ah to a multiple of 128", ziptest::Build(padded), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ziptest::WorkDirectory dir;
        dir.Write("ABBEY.ZIP", c.zip);
        dir.Write("ABBEY.FWY", Course);
        dir.Write("ABBEY.HOF", Hall);
        EXPECT_EQ(PackedWell("ABBEY"), c.well);
        EXPECT_EQ(UnpackedWell("ABBEY"), c.well);
    }
    ziptest::WorkDirectory dir;
    dir.Write("ABBEY.FWY", Course);
    EXPECT_FALSE(PackedWell("ABBEY"));
    EXPECT_FALSE(UnpackedWell("ABBEY"));
}

TEST(CourseCheck, PackedAndUnpackedWellByContent) {
    ziptest::WorkDirectory dir;
    dir.Write("ABBEY.ZIP", ziptest::Build(Archive{{{"ABBEY.FWY", Course}}}));
    // Nothing loose: nothing to prove; an archive without a hall unpacks well
    // once its course is out.
    EXPECT_TRUE(PackedWell("ABBEY"));
    EXPECT_FALSE(CourseFilesLoose("ABBEY"));
    EXPECT_FALSE(UnpackedWell("ABBEY"));
    dir.Write("abbey.fwy", Course);
    EXPECT_TRUE(CourseFilesLoose("ABBEY"));
    EXPECT_TRUE(UnpackedWell("ABBEY"));
    EXPECT_TRUE(PackedWell("ABBEY"));
    // A newer loose hall is not in the archive.
    dir.Write("ABBEY.HOF", Hall);
    EXPECT_FALSE(PackedWell("ABBEY"));
    EXPECT_TRUE(UnpackedWell("ABBEY"));

    // The archive lists a hall: it must have come out whole.
    dir.Write("ABBEY.ZIP", ziptest::Build(Abbey()));
    EXPECT_TRUE(UnpackedWell("ABBEY"));
    dir.Write("ABBEY.HOF", Hall.substr(0, 5));
    EXPECT_FALSE(UnpackedWell("ABBEY"));
    std::filesystem::remove(dir.Path + "/ABBEY.HOF");
    EXPECT_FALSE(UnpackedWell("ABBEY"));
    dir.Write("ABBEY.FWY", Course + "changed");
    dir.Write("ABBEY.HOF", Hall);
    EXPECT_FALSE(UnpackedWell("ABBEY"));
    EXPECT_FALSE(PackedWell("ABBEY"));
}

}  // namespace
