#include "ZarnButtonLogic.h"

namespace zarn {

namespace {
constexpr short kPictureBitmap = 1;
constexpr short kPictureIcon = 3;
} // namespace

int RowBase(int16_t state) {
    switch (state) {
    case DownToOn:
        return 6;
    case DownToOff:
        return 2;
    case UpOn:
        return 4;
    default:
        return 0;
    }
}

int16_t StateAfterButtonDown(int16_t state) {
    switch (state) {
    case UpOff:
        return DownToOn;
    case UpOn:
        return DownToOff;
    default:
        return state;
    }
}

ButtonUp StateAfterButtonUp(int16_t state) {
    switch (state) {
    case DownToOn:
        return {UpOn, 1};
    case DownToOff:
        return {UpOff, 0};
    case UpOn:
        return {UpOn, 1};
    default:
        return {UpOff, 0};
    }
}

int FrameWidth(int stripWidth) {
    return stripWidth / 2;
}
int FrameHeight(int stripHeight) {
    return stripHeight / 8;
}
int RowTop(int row, int stripHeight) {
    return static_cast<int>((static_cast<int64_t>(row) * stripHeight) / 8);
}

FrameRect FrameSource(bool enabled, int16_t state, int16_t focus, int stripWidth, int stripHeight) {
    return {enabled ? 0 : stripWidth / 2, RowTop(RowBase(state) + focus, stripHeight), FrameWidth(stripWidth),
            FrameHeight(stripHeight)};
}

CaptionAlign AlignmentFor(std::string_view setting) {
    if (setting == "TA_RIGHT")
        return CaptionAlign::Right;
    if (setting == "TA_CENTER")
        return CaptionAlign::Center;
    return CaptionAlign::Left;
}

int CaptionX(CaptionAlign align, int boundsLeft, int boundsRight) {
    switch (align) {
    case CaptionAlign::Right:
        return boundsRight;
    case CaptionAlign::Center:
        return (boundsRight - boundsLeft) / 2;
    default:
        return boundsLeft;
    }
}

int CaptionY(int boundsTop, int boundsBottom, int textHeight) {
    return (boundsBottom - textHeight - boundsTop) / 2;
}

std::optional<PixelSize> FrameSize(short pictureType, bool validHandle, int width, int height) {
    if (pictureType == kPictureBitmap && validHandle)
        return PixelSize{FrameWidth(width), FrameHeight(height)};
    if (pictureType == kPictureIcon)
        return PixelSize{32, 32};
    return std::nullopt;
}

std::optional<PixelSize> InitialSize(int16_t controlSizeMode, std::optional<PixelSize> frame) {
    if (controlSizeMode != 0)
        return std::nullopt;
    return frame;
}

} // namespace zarn
