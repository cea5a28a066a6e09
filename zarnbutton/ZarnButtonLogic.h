#pragma once
// The toggle button's rules that need no window: the pointer state machine, where a frame lies in
// the picture strip, where the caption goes and what size the control asks for.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn {

// Values of m_nState; a new control is UpOff.
enum ButtonState : int16_t { DownToOn = 0, DownToOff = 1, UpOn = 2, UpOff = 3 };

// The strip row of a state without focus: rows 0-3 show off, 4-7 on; the odd rows are focused.
int RowBase(int16_t state);

// A press previews the value the release will give; pressing an already pressed button changes nothing.
int16_t StateAfterButtonDown(int16_t state);

struct ButtonUp {
    int16_t state;    // after the release
    int32_t newValue; // what LongChanged reports: 1 on, 0 off
};
ButtonUp StateAfterButtonUp(int16_t state);

// A strip is 2 columns (enabled, disabled) by 8 rows of equal frames; divisions truncate.
struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
};
int FrameWidth(int stripWidth);
int FrameHeight(int stripHeight);
// The product comes first, so rows do not drift when the height is not a multiple of 8.
int RowTop(int row, int stripHeight);
FrameRect FrameSource(bool enabled, int16_t state, int16_t focus, int stripWidth, int stripHeight);

enum class CaptionAlign { Left, Center, Right };
// Only the exact upper-case names select right or centre; any other text leaves the caption left.
CaptionAlign AlignmentFor(std::string_view setting);
// The x of the text's reference point for the alignment.
int CaptionX(CaptionAlign align, int boundsLeft, int boundsRight);
// The top of the text line; negative when the caption is taller than the control.
int CaptionY(int boundsTop, int boundsBottom, int textHeight);

struct PixelSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
// One frame of a bitmap, 32 x 32 for an icon, nothing for any other picture.
std::optional<PixelSize> FrameSize(short pictureType, bool validHandle, int width, int height);
// Only "Size to Bitmap" (mode 0) sizes the control to a frame.
std::optional<PixelSize> InitialSize(int16_t controlSizeMode, std::optional<PixelSize> frame);

} // namespace zarn
