// The checksums against the published check values and against a bit-by-
// bit reckoning, whole and in pieces; a loose file's digest as the
// archives would record it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "archive/crc.h"
#include "outside/file_digest.h"
#include "outside/read_at.h"
#include "platform/text.h"
#include "tests/common/zip_writer.h"

namespace {

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

std::string Sample(size_t size) {
    std::string data(size, '\0');
    uint32_t x = 12345;
    for (char& c : data) {
        x = x * 1103515245 + 12345;
        c = static_cast<char>(x >> 16);
    }
    return data;
}

TEST(Crc, CheckValues) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc32(0, Bytes(check), check.size()), 0xCBF43926u);
    EXPECT_EQ(Crc32Wide(0, Bytes(check), check.size()), 0xCBF43926u);
    EXPECT_EQ(Crc16(0, Bytes(check), check.size()), 0xBB3Du);
    EXPECT_EQ(Crc32(0, nullptr, 0), 0u);
}

TEST(Crc, PiecesGiveTheWholeValue) {
    const std::string data = Sample(5000);
    uint32_t crc32 = 0;
    uint16_t crc16 = 0;
    for (size_t at = 0; at < data.size(); at += 777) {
        size_t n = std::min<size_t>(777, data.size() - at);
        crc32 = Crc32(crc32, Bytes(data) + at, n);
        crc16 = Crc16(crc16, Bytes(data) + at, n);
    }
    EXPECT_EQ(crc32, ziptest::Crc32(data));
    EXPECT_EQ(crc16, ziptest::Crc16(data));
}

// Several bytes a step gives what one at a time gives, at every length and
// start (so every tail and alignment), whole and continued.
TEST(Crc, WideEqualsNarrow) {
    const std::string data = Sample(4096);
    for (size_t start = 0; start < 16; ++start)
        for (size_t count = 0; count < 80; ++count) {
            uint32_t narrow = Crc32(0x12345678u, Bytes(data) + start, count);
            EXPECT_EQ(Crc32Wide(0x12345678u, Bytes(data) + start, count), narrow) << start << " " << count;
        }
    EXPECT_EQ(Crc32Wide(0, Bytes(data), data.size()), ziptest::Crc32(data));
    uint32_t pieces = 0;
    for (size_t at = 0; at < data.size(); at += 777)
        pieces = Crc32Wide(pieces, Bytes(data) + at, std::min<size_t>(777, data.size() - at));
    EXPECT_EQ(pieces, ziptest::Crc32(data));
}

TEST(FileDigest, SizeAndTheChecksumAskedForOfTheWholeFile) {
    ziptest::WorkDirectory dir;
    // Sizes around the read buffer's, and an empty file.
    for (size_t size : {size_t{0}, size_t{1}, size_t{ContentBufferSize} - 1, size_t{ContentBufferSize},
                        size_t{ContentBufferSize} + 1, size_t{70000}}) {
        SCOPED_TRACE(size);
        const std::string data = Sample(size);
        dir.Write("ABBEY.HOF", data);
        FileDigest digest{};
        ASSERT_TRUE(DigestFile("abbey.hof", Checksum::Crc32, digest));  // any case, as DOS
        EXPECT_EQ(digest.Size, size);
        EXPECT_EQ(digest.Crc32, ziptest::Crc32(data));
        EXPECT_EQ(digest.Crc16, 0u);  // ZIP keeps no CRC-16: none is reckoned
        ASSERT_TRUE(DigestFile("abbey.hof", Checksum::Crc16, digest));
        EXPECT_EQ(digest.Size, size);
        EXPECT_EQ(digest.Crc16, ziptest::Crc16(data));
        EXPECT_EQ(digest.Crc32, 0u);
    }
}

TEST(FileDigest, NoFileNoDigest) {
    ziptest::WorkDirectory dir;
    FileDigest digest{};
    EXPECT_FALSE(DigestFile("ABBEY.HOF", Checksum::Crc32, digest));
    std::filesystem::create_directory(dir.Path + "/ABBEY.HOF");
    EXPECT_FALSE(DigestFile("ABBEY.HOF", Checksum::Crc32, digest));
}

}  // namespace
