#include "ZarnButtonLogic.h"

#include <gtest/gtest.h>

namespace {

using namespace zarn;

TEST(ZarnButtonLogic, PointerTable) {
    struct Row {
        int16_t from;
        int16_t afterDown;
        int16_t afterUp;
        int32_t fired;
    };
    const Row rows[] = {
        {UpOff, DownToOn, UpOff, 0},
        {UpOn, DownToOff, UpOn, 1},
        {DownToOn, DownToOn, UpOn, 1},
        {DownToOff, DownToOff, UpOff, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.from);
        EXPECT_EQ(StateAfterButtonDown(r.from), r.afterDown);
        ButtonUp up = StateAfterButtonUp(r.from);
        EXPECT_EQ(up.state, r.afterUp);
        EXPECT_EQ(up.newValue, r.fired);
    }
}

TEST(ZarnButtonLogic, TwoClicksToggleOnThenOffThroughThePressedRows) {
    int16_t s = UpOff;
    std::vector<int> rows;
    std::vector<int32_t> values;
    for (int click = 0; click < 2; ++click) {
        s = StateAfterButtonDown(s);
        rows.push_back(RowBase(s));
        ButtonUp up = StateAfterButtonUp(s);
        s = up.state;
        rows.push_back(RowBase(s));
        values.push_back(up.newValue);
    }
    EXPECT_EQ(rows, (std::vector<int>{6, 4, 2, 0}));
    EXPECT_EQ(values, (std::vector<int32_t>{1, 0}));
}

TEST(ZarnButtonLogic, FrameSourceInTheStrip) {
    struct Case {
        bool enabled;
        int16_t state;
        int16_t focus;
        int w, h;
        FrameRect expected;
    };
    const Case cases[] = {
        {true, UpOff, 0, 34, 136, {0, 0, 17, 17}},
        {true, UpOff, 1, 34, 136, {0, 17, 17, 17}},
        {false, UpOn, 1, 34, 136, {17, 85, 17, 17}},
        {true, DownToOn, 1, 34, 136, {0, 119, 17, 17}},
        // 3 x 100 / 8 = 37.5: the product is taken before the division.
        {true, DownToOff, 1, 34, 100, {0, 37, 17, 12}},
        {false, UpOff, 0, 35, 100, {17, 0, 17, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " state " << c.state << " focus " << c.focus);
        EXPECT_EQ(FrameSource(c.enabled, c.state, c.focus, c.w, c.h), c.expected);
    }
    // Summing eight truncated frame heights would put row 7 at 84 rather than 87.
    EXPECT_EQ(RowTop(7, 100), 87);
}

TEST(ZarnButtonLogic, CaptionPlacement) {
    struct Case {
        const char* setting;
        CaptionAlign align;
        int x; // bounds 10..110
    };
    const Case cases[] = {
        {"TA_RIGHT", CaptionAlign::Right, 110}, {"TA_CENTER", CaptionAlign::Center, 50},
        {"TA_LEFT", CaptionAlign::Left, 10},    {"ta_right", CaptionAlign::Left, 10},
        {"Center", CaptionAlign::Left, 10},     {"TA_CENTER ", CaptionAlign::Left, 10},
        {"", CaptionAlign::Left, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(AlignmentFor(c.setting), c.align);
        EXPECT_EQ(CaptionX(AlignmentFor(c.setting), 10, 110), c.x);
    }
    EXPECT_EQ(CaptionY(0, 17, 13), 2);
    EXPECT_EQ(CaptionY(4, 21, 13), 2);
    // Taller than the control: negative, truncated toward zero (-7 / 2 = -3, not -4).
    EXPECT_EQ(CaptionY(0, 17, 24), -3);
}

TEST(ZarnButtonLogic, InitialSizeOnlyWhenSizingToTheBitmap) {
    EXPECT_EQ(FrameSize(1, true, 34, 136), (PixelSize{17, 17}));
    EXPECT_EQ(FrameSize(1, false, 34, 136), std::nullopt);
    EXPECT_EQ(FrameSize(3, true, 48, 48), (PixelSize{32, 32}));
    EXPECT_EQ(FrameSize(0, false, 0, 0), std::nullopt);

    EXPECT_EQ(InitialSize(0, FrameSize(1, true, 34, 136)), (PixelSize{17, 17}));
    EXPECT_EQ(InitialSize(0, FrameSize(3, true, 0, 0)), (PixelSize{32, 32}));
    EXPECT_EQ(InitialSize(1, FrameSize(1, true, 34, 136)), std::nullopt);
    EXPECT_EQ(InitialSize(0, std::nullopt), std::nullopt);
}

} // namespace
