#include "platform/posix_files/dos_names.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace dosnames;

TEST(DosNames, ValidNames) {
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
