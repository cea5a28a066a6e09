// Draws the toggle button's pictures and writes them as BMP files, so the committed art can be
// made again byte for byte:
//   zarnart <source root>
// writes zarnbutton/res/bitmaps/1.bmp (toolbox image, 16 x 15, 16 colours),
// zarnbutton/res/bitmaps/202.bmp (default strip, 34 x 136, 256 colours) and
// res/bitmaps/record1021.bmp (the program's record strip, 34 x 136, 24 bits).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Rgb = uint32_t; // 0xRRGGBB

struct Image {
    int width;
    int height;
    std::vector<Rgb> pixels;
    Image(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    void Fill(int x, int y, int w, int h, Rgb c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                pixels[static_cast<size_t>(j) * width + i] = c;
    }
};

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A bottom-up BMP with a BITMAPINFOHEADER at 4, 8 or 24 bits per pixel. Indexed files list the
// colours in order of first use and fill the rest of the table with the first colour.
std::vector<uint8_t> EncodeBmp(const Image& img, int bitsPerPixel) {
    std::vector<Rgb> palette;
    std::vector<uint8_t> index;
    if (bitsPerPixel <= 8) {
        const size_t maxColours = size_t{1} << bitsPerPixel;
        for (Rgb c : img.pixels) {
            size_t i = 0;
            while (i < palette.size() && palette[i] != c)
                ++i;
            if (i == palette.size())
                palette.push_back(c);
            index.push_back(static_cast<uint8_t>(i));
        }
        if (palette.size() > maxColours) {
            std::fprintf(stderr, "zarnart: %zu colours do not fit %d bits\n", palette.size(), bitsPerPixel);
            std::exit(1);
        }
        palette.resize(maxColours, palette.front());
    }
    const uint32_t rowBytes = ((static_cast<uint32_t>(img.width) * bitsPerPixel + 31) / 32) * 4;
    const uint32_t imageBytes = rowBytes * img.height;
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;

    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + imageBytes);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, img.width);
    Put32(out, img.height);
    Put16(out, 1);
    Put16(out, bitsPerPixel);
    Put32(out, 0); // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, static_cast<uint32_t>(palette.size()));
    Put32(out, 0);
    for (Rgb c : palette) {
        out.push_back(c & 0xFF);
        out.push_back((c >> 8) & 0xFF);
        out.push_back((c >> 16) & 0xFF);
        out.push_back(0);
    }
    for (int y = img.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < img.width; ++x) {
            const size_t p = static_cast<size_t>(y) * img.width + x;
            if (bitsPerPixel == 24) {
                row[x * 3] = img.pixels[p] & 0xFF;
                row[x * 3 + 1] = (img.pixels[p] >> 8) & 0xFF;
                row[x * 3 + 2] = (img.pixels[p] >> 16) & 0xFF;
            } else if (bitsPerPixel == 8) {
                row[x] = index[p];
            } else {
                row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index[p] << 4 : index[p]);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

struct Look {
    Rgb border;      // unfocused outline
    Rgb focusBorder; // focused outline
    Rgb bevelLight;
    Rgb bevelDark;
    Rgb face;
    Rgb pressedFace;
    Rgb lampOff;
    Rgb lampOffCentre;
    Rgb lampOn;
    Rgb lampOnCentre;
    int focusWidth = 1; // of the focused frames' outline
    int lampLeft = 4, lampTop = 3, lampWidth = 9, lampHeight = 3;
};

// One 17 x 17 frame: outline, bevelled square button, lamp strip along its top edge. A pressed
// button has its bevel reversed and its face and lamp moved one pixel down and right.
void DrawFrame(Image& img, int ox, int oy, const Look& look, bool pressed, bool focused, bool lit) {
    img.Fill(ox, oy, 17, 17, focused ? look.focusBorder : look.border);
    const Rgb topLeft = pressed ? look.bevelDark : look.bevelLight;
    const Rgb bottomRight = pressed ? look.bevelLight : look.bevelDark;
    // A wider focus outline takes the bevel's outer ring.
    const int in = focused ? look.focusWidth : 1;
    img.Fill(ox + in, oy + in, 17 - 2 * in, 17 - 2 * in, bottomRight);
    img.Fill(ox + in, oy + in, 16 - 2 * in, 1, topLeft);
    img.Fill(ox + in, oy + in, 1, 16 - 2 * in, topLeft);
    img.Fill(ox + 2, oy + 2, 13, 13, pressed ? look.pressedFace : look.face);
    if (in > 2) // the face inside the outline
        img.Fill(ox + 2, oy + 2, 13, 13, focused ? look.focusBorder : look.border);
    const int d = pressed ? 1 : 0;
    img.Fill(ox + look.lampLeft + d, oy + look.lampTop + d, look.lampWidth, look.lampHeight,
             lit ? look.lampOn : look.lampOff);
    img.Fill(ox + look.lampLeft + look.lampWidth / 2 - 1 + d, oy + look.lampTop + look.lampHeight / 2 + d, 3,
             1, lit ? look.lampOnCentre : look.lampOffCentre);
}

// Rows 0-3 off, 4-7 on; rows 2, 3, 6, 7 pressed; odd rows focused. The left column is the
// enabled look, the right one the disabled look.
Image DrawStrip(const Look& enabled, const Look& disabled) {
    Image img(34, 136, enabled.border);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 2; ++col)
            DrawFrame(img, col * 17, row * 17, col == 0 ? enabled : disabled, (row & 2) != 0, (row & 1) != 0,
                      row >= 4);
    return img;
}

// The library's default strip is mapped to the desktop palette on load, so it keeps clear of pure
// black, 50 % grey, 75 % grey and white.
constexpr Look kDefaultLook{0x0A0A0A, 0xD4D4D4, 0x5A5A5A, 0x1C1C1C, 0x323232,
                            0x2A2A2A, 0x6A1010, 0x7C1818, 0xF08020, 0xFFE830};
// The program's record toggle: the same button with a red recording lamp, greyed while disabled
// (which it is until a sound has been opened). Its lamp is larger, and unlit it is still a lamp
// against the face, so off and on read apart in every frame; the focus outline is two pixels
// wide, so it still shows when the frame is drawn at the control's size.
constexpr Look kRecordLook{0x0A0A0A, 0xD4D4D4, 0x5E5E5E, 0x1A1A1A, 0x363636, 0x2C2C2C, 0xA02C2C, 0xB03434,
                           0xFF4A3A, 0xFFC0B0, 2,        3,        3,        11,       5};
constexpr Look kRecordDisabledLook{0x0A0A0A, 0xD4D4D4, 0x6A6A6A, 0x2A2A2A, 0x484848,
                                   0x404040, 0x666666, 0x6E6E6E, 0xB0B0B0, 0xC8C8C8,
                                   2,        3,        3,        11,       5};

// A grey button with a yellow lamp on its top edge, in the 16 standard colours.
Image DrawToolbox() {
    Image img(16, 15, 0xC0C0C0);
    img.Fill(1, 1, 14, 13, 0x000000);
    img.Fill(2, 2, 12, 11, 0x808080);
    img.Fill(2, 2, 11, 1, 0xFFFFFF);
    img.Fill(2, 2, 1, 10, 0xFFFFFF);
    img.Fill(3, 3, 10, 9, 0xC0C0C0);
    img.Fill(5, 1, 6, 3, 0x808000);
    img.Fill(6, 2, 4, 1, 0xFFFF00);
    return img;
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        std::fprintf(stderr, "zarnart: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarnart <source root>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    bool ok = Write(root / "zarnbutton/res/bitmaps/1.bmp", EncodeBmp(DrawToolbox(), 4));
    ok =
        Write(root / "zarnbutton/res/bitmaps/202.bmp", EncodeBmp(DrawStrip(kDefaultLook, kDefaultLook), 8)) &&
        ok;
    ok = Write(root / "res/bitmaps/record1021.bmp",
               EncodeBmp(DrawStrip(kRecordLook, kRecordDisabledLook), 24)) &&
         ok;
    return ok ? 0 : 1;
}
