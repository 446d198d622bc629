// PickCourse as the menu calls it: the window, the result of each way out,
// the pool given back, the cursor, and the key reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picklist/heap_pool.h"
#include "picklist/pick_list.h"
#include "picklist_fixture.h"
#include "platform/double/test_double.h"
#include "screen/regions.h"
#include "screen/screen.h"

using testdouble::AttrAt;
using testdouble::CharAt;
using testdouble::RowText;

namespace {

using Keys = std::vector<uint8_t>;

class PickCourseTest : public PickListTest {
protected:
    // Runs PickCourse with the keys queued; answers the result, and the
    // exit code (-1 when PickCourse returned).
    std::string Pick(const Keys& keys, int* exitCode = nullptr) {
        testdouble::QueueKeys(keys);
        Text<8> result{};
        int code = testdouble::RunUntilStop([&] { result = PickCourse(Colors); });
        if (exitCode) {
            *exitCode = code;
        } else {
            EXPECT_EQ(code, -1) << "PickCourse returned";
        }
        return ToString(result);
    }
};

}  // namespace

TEST_F(PickCourseTest, EnterGivesTheHighlightedCourseName) {
    MakeCourses(60);
    EXPECT_EQ(Pick({0, 80, 0, 80, 13}), "a03");
    EXPECT_EQ(testdouble::KeysLeft(), 0u);
    EXPECT_EQ(LargestFreeBlock(), HeapPoolSize);
    // The highlight and the window stay as they are.
    EXPECT_EQ(RowText(6, 26, 54), " " + ExpectedEntry("A03.ZIP", CourseStamp(3)) + " ");
    EXPECT_EQ(AttrAt(26, 6), HighlightAttr);

    EXPECT_EQ(Pick({'t', 0, 79, 13}), "t60");
    EXPECT_EQ(Pick({'m', 0, 81, 13}), CourseName(54));
    EXPECT_EQ(CourseName(54), "r54");
}

TEST_F(PickCourseTest, EnterGivesOnlyTheName) {
    MakeArchive("LONGNAME.ZIP", {2007, 7, 9, 9, 5});
    MakeArchive("A.ZIP", {1989, 1, 1, 0, 0});
    EXPECT_EQ(Pick({13}), "a");
    EXPECT_EQ(Pick({0, 80, 13}), "longname");
    EXPECT_EQ(LargestFreeBlock(), HeapPoolSize);
}

TEST_F(PickCourseTest, EscapeGivesEmptyText) {
    MakeCourses(3);
    EXPECT_EQ(Pick({0, 80, 27}), "");
    EXPECT_EQ(testdouble::KeysLeft(), 0u);
    EXPECT_EQ(LargestFreeBlock(), HeapPoolSize);
}

TEST_F(PickCourseTest, WithNoCourseAnyKeyEndsTheList) {
    const Keys cases[] = {{'x'}, {13}, {27}, {' '}, {0, 80}, {0, 128, 0, 72}, {200}};
    for (const Keys& keys : cases) {
        SCOPED_TRACE("first key " + std::to_string(keys[0]));
        EXPECT_EQ(Pick(keys), "");
        EXPECT_EQ(testdouble::KeysLeft(), 0u);
        EXPECT_EQ(LargestFreeBlock(), HeapPoolSize);
        EXPECT_EQ(RowText(4, 26, 54), " No courses. Press ESCAPE... ");
    }
    // Only one key is read.
    EXPECT_EQ(Pick({'x', 'y'}), "");
    EXPECT_EQ(testdouble::KeysLeft(), 1u);
}

TEST_F(PickCourseTest, ThePoolIsGivenBackToWhatWasFreeBefore) {
    MakeCourses(5);
    HeapMark mark{};
    MarkPool(mark);
    AllocateBlock(HeapPoolSize - 81);
    // One entry fits: whichever archive the directory gives first.
    std::string first = Pick({13});
    EXPECT_TRUE(first == "a01" || first == "a02" || first == "a03" || first == "b04" || first == "b05") << first;
    EXPECT_EQ(RowText(5, 26, 54), std::string(29, ' '));
    EXPECT_EQ(LargestFreeBlock(), 81);
    AllocateBlock(31);  // 50 left: no entry fits
    EXPECT_EQ(Pick({13}), "");
    EXPECT_EQ(RowText(4, 26, 54), " No courses. Press ESCAPE... ");
    EXPECT_EQ(LargestFreeBlock(), 50);
    ReleasePool(mark);
}

TEST_F(PickCourseTest, OpensItsWindowWithAShadow) {
    MakeCourses(2);
    FillBox(1, 1, 80, 25, 7, 0, 0xB0);
    Pick({27});
    // Frame.
    EXPECT_EQ(CharAt(25, 3), 0xC9);
    EXPECT_EQ(CharAt(55, 3), 0xBB);
    EXPECT_EQ(CharAt(25, 22), 0xC8);
    EXPECT_EQ(CharAt(55, 22), 0xBC);
    EXPECT_EQ(RowText(22, 26, 54), std::string(29, '\xCD'));
    for (int y = 4; y <= 21; ++y) {
        EXPECT_EQ(CharAt(25, y), 0xBA);
        EXPECT_EQ(CharAt(55, y), 0xBA);
        EXPECT_EQ(AttrAt(25, y), FrameAttr);
    }
    // Shadow: column 24 from row 4 to 23 and row 23 from column 24 to 54.
    for (int y = 4; y <= 23; ++y) EXPECT_EQ(AttrAt(24, y), 0x00) << y;
    for (int x = 24; x <= 54; ++x) EXPECT_EQ(AttrAt(x, 23), 0x00) << x;
    EXPECT_EQ(CharAt(55, 23), 0xB0);
    EXPECT_EQ(CharAt(24, 3), 0xB0);
    EXPECT_EQ(CharAt(56, 10), 0xB0);
    // Interior below the two entries stays blank in the frame's colours.
    EXPECT_EQ(RowText(6, 26, 54), std::string(29, ' '));
    EXPECT_EQ(AttrAt(40, 6), FrameAttr);
}

TEST_F(PickCourseTest, OpenPickWindowSetsTheCorners) {
    PickListState state{};
    OpenPickWindow(state, Colors);
    EXPECT_EQ(state.WindowLeft, 25);
    EXPECT_EQ(state.WindowTop, 3);
    EXPECT_EQ(state.WindowRight, 55);
    EXPECT_EQ(state.WindowBottom, 22);
}

TEST_F(PickCourseTest, TheCursorIsHiddenWhileTheListWaits) {
    MakeCourses(2);
    int code = 0;
    Pick({0, 80}, &code);  // the keys run out: the program ends in the list
    EXPECT_EQ(code, 129);
    EXPECT_EQ(testdouble::CursorStart(), 14);
    EXPECT_EQ(testdouble::CursorEnd(), 0);

    Pick({27});
    EXPECT_EQ(testdouble::CursorStart(), 6);
    EXPECT_EQ(testdouble::CursorEnd(), 7);
}

TEST_F(PickCourseTest, DrawsInTheSchemeItIsHandedWithTheCursorOfTheDisplay) {
    testdouble::SetVideoMode(7);
    DetectVideoSegment();
    Colors = {{0, 7}, {0, 7}, {0, 7}, {7, 0}};
    MakeCourses(2);
    Pick({27});
    EXPECT_EQ(AttrAt(25, 3), 0x70);
    EXPECT_EQ(AttrAt(26, 3), 0x70);
    EXPECT_EQ(AttrAt(27, 3), 0x70);
    for (int x = 26; x <= 54; ++x) {
        EXPECT_EQ(AttrAt(x, 4), 0x07) << x;
        EXPECT_EQ(AttrAt(x, 5), 0x70) << x;
    }
    EXPECT_EQ(testdouble::CursorStart(), 13);
    EXPECT_EQ(testdouble::CursorEnd(), 14);
}

TEST_F(PickCourseTest, EveryCallReadsTheDirectoryAgain) {
    MakeCourses(2);
    EXPECT_EQ(Pick({'n', 13}), "a01");  // no n yet: Enter takes entry 1
    MakeArchive("NEWONE.ZIP", {1999, 9, 9, 9, 9});
    EXPECT_EQ(Pick({0, 80, 'n', 13}), "newone");
    EXPECT_EQ(LargestFreeBlock(), HeapPoolSize);
}

TEST_F(PickCourseTest, HomeBlanksTheLinesBelowAShortList) {
    std::vector<std::string> entries = MakeCourses(5);
    PickListState state{};
    Load(state);
    bool done = false;
    Text<8> result{};
    HandleCommandKey(state, KeyDown, done, result);
    for (int y = 9; y <= 21; ++y) EXPECT_EQ(AttrAt(30, y), FrameAttr);
    HandleCommandKey(state, KeyHome, done, result);
    EXPECT_EQ(state.CurrentEntry, 1);
    for (int y = 9; y <= 21; ++y) {
        EXPECT_EQ(RowText(y, 26, 54), std::string(29, ' '));
        for (int x = 26; x <= 54; ++x) EXPECT_EQ(AttrAt(x, y), ItemAttr);
    }
    ExpectWindowShows(state, entries);
    ReleasePool(state.PoolMark);
}

TEST_F(PickCourseTest, EnterAndEscapeEndTheLoopAndNothingElseDoes) {
    MakeCourses(20);
    PickListState state{};
    Load(state);
    Text<8> result = MakeText<8>("kept");
    for (int key = 1; key <= 255; ++key) {
        if (key == KeyEnter || key == KeyEscape) continue;
        bool done = false;
        HandleCommandKey(state, static_cast<uint8_t>(key), done, result);
        EXPECT_FALSE(done) << key;
    }
    EXPECT_EQ(ToString(result), "kept");
    bool done = false;
    HandleCommandKey(state, KeyEscape, done, result);
    EXPECT_TRUE(done);
    EXPECT_EQ(result.Length, 0);
    ReleasePool(state.PoolMark);
}

TEST(ReadCommandKey, TurnsExtendedKeysIntoOneByte) {
    testdouble::Reset();
    const struct {
        Keys Raw;
        uint8_t Code;
    } cases[] = {
        {{'a'}, 'a'},          {{13}, 13},          {{27}, 27},          {{0, 71}, 199},
        {{0, 72}, 200},        {{0, 73}, 201},      {{0, 79}, 207},      {{0, 80}, 208},
        {{0, 81}, 209},        {{0, 127}, 255},     {{0, 0}, 128},       {{199}, 199},
        {{255}, 255},          {{128}, 128},        {{0, 128, 'q'}, 'q'}, {{0, 129, 0, 130, 0, 131, 0, 132, 0, 81}, 209},
        {{0, 255, 0, 133, 5}, 5},
    };
    for (const auto& c : cases) {
        testdouble::QueueKeys(c.Raw);
        EXPECT_EQ(ReadCommandKey(), c.Code);
        EXPECT_EQ(testdouble::KeysLeft(), 0u);
    }
}
