#include "platform/posix_files/dos_names.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace dosnames;

TEST(DosNames, ValidNames) {
    UseUtf8Names(false);
    for (const char* name : {"A", "COURSE1.ZIP", "LONGNAME.FWY", "x.z", "A!#$%&'(", "{}~^_-@`.)", "a1.hof"})
        EXPECT_TRUE(IsDosName(name)) << name;
    for (const char* name : {"", ".profile", "NINECHARS.ZIP", "A.ZIPX", "A.", "A B.ZIP", "A.B.C", "a+b.zip",
                             "a;b", "a,b", "a=b", "a[b]", "a|b", "a\"b", "a<b", "a>b", "a?b", "a*b", "a\\b",
                             "caf\xC3\xA9.zip"})
        EXPECT_FALSE(IsDosName(name)) << name;
}

TEST(DosNames, WildcardsRegardlessOfCase) {
    struct Case { const char* Pattern; const char* Name; bool Match; } cases[] = {
        {"*.ZIP", "course.zip", true},   {"*.ZIP", "COURSE.ZIP", true},  {"*.ZIP", "course.zi", false},
        {"*.ZIP", "zip", false},         {"ABC.*", "abc.fwy", true},     {"ABC.*", "ABC", true},
        {"ABC.*", "abcd.fwy", false},    {"*.HOF", "x.hof", true},       {"A?C.FWY", "abc.FWY", true},
        {"A?C.FWY", "ac.FWY", false},    {"AB?.FWY", "ab.fwy", true},    {"*", "NOEXT", true},
        {"*", "A.B", false},             {"*.*", "A.B", true},           {"*.*", "A", true},
        {"abc.fwy", "ABC.FWY", true},    {"GOLF", "GOLF2", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.Pattern, c.Name), c.Match) << c.Pattern << " " << c.Name;
}

TEST(DosNames, NamesOnDiskInCodePage437) {
    UseUtf8Names(true);
    struct Case { const char* Disk; bool Seen; const char* Cp437; } cases[] = {
        {"caf\xC3\xA9.ZIP", true, "caf\x82.ZIP"},      // é
        {"\xC3\x9C\xC3\xB1.FWY", true, "\x9A\xA4.FWY"},  // Üñ
        {"\xCE\xB2" "ETA", true, "\xE1" "ETA"},               // Greek beta, the sharp s's usual spelling
        {"\xC2\xA0", true, "\xFF"},                     // no-break space
        {"\xE6\x97\xA5.ZIP", false, ""},                // a character code page 437 lacks
        {"\xE2\x98\xBA.ZIP", false, ""},                // the glyph of control code 01h
        {"\xC3.ZIP", false, ""},                          // cut short
        {"\xC3\xA9\xA9.ZIP", false, ""},                // a stray continuation byte
        {"\xC0\xAE.ZIP", false, ""},                     // an overlong dot
        {"\xED\xA0\x80.ZIP", false, ""},                // a surrogate
        {"\xFF.ZIP", false, ""},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_EQ(DecodeName(c.Disk, text), c.Seen) << c.Disk;
        if (!c.Seen) continue;
        EXPECT_EQ(text, c.Cp437) << c.Disk;
        if (std::string(c.Disk) != "\xCE\xB2" "ETA") {
            EXPECT_EQ(EncodeName(text), c.Disk);
        }
    }
    for (int code = 0x80; code <= 0xFF; ++code) {  // every code there and back
        std::string text;
        ASSERT_TRUE(DecodeName(EncodeName(std::string(1, static_cast<char>(code))), text)) << code;
        EXPECT_EQ(text, std::string(1, static_cast<char>(code)));
    }
    EXPECT_TRUE(IsDosName("caf\xC3\xA9.zip"));
    EXPECT_FALSE(IsDosName("caf\xC3\xA9s\xC3\xA9s\xC3\xA9s.zip"));  // nine characters, however many bytes
    EXPECT_TRUE(IsDosName("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.\xC3\xA9\xC3\xA9\xC3\xA9"));
    EXPECT_TRUE(MatchesPattern("CAF?.ZIP", "caf\xC3\xA9.zip"));  // "?" is one character, not one byte
    EXPECT_TRUE(MatchesPattern("caf\xC3\xA9.*", "CAF\xC3\xA9.ZIP"));
    EXPECT_FALSE(MatchesPattern("*.ZIP", "\xE6\x97\xA5.ZIP"));

    UseUtf8Names(false);  // outside a UTF-8 locale only ASCII names are seen
    std::string text;
    EXPECT_FALSE(DecodeName("caf\xC3\xA9.ZIP", text));
    EXPECT_FALSE(IsDosName("caf\xC3\xA9.zip"));
    EXPECT_TRUE(DecodeName("PLAIN.ZIP", text));
    EXPECT_EQ(text, "PLAIN.ZIP");
    EXPECT_EQ(EncodeName("caf\x82"), "caf\x82");
}

TEST(DosNames, PackedTimesRoundTripAndClamp) {
    setenv("TZ", "UTC", 1);
    tzset();
    // 5 March 1989 14:07:10
    time_t t = 605110030;
    uint32_t packed = PackTime(t);
    EXPECT_EQ(packed >> 16, (9u << 9) | (3u << 5) | 5u);
    EXPECT_EQ(packed & 0xFFFF, (14u << 11) | (7u << 5) | 5u);
    EXPECT_EQ(UnpackTime(packed), t);
    EXPECT_EQ(PackTime(0) >> 16, (0u << 9) | (1u << 5) | 1u);  // 1970 becomes 1 January 1980
    EXPECT_EQ(PackTime(0) & 0xFFFF, 0u);
    EXPECT_EQ(PackTime(5000000000LL) >> 25, 127u);  // 2128 becomes 2107
}
