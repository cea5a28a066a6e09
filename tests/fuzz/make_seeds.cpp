// Writes the seed corpora: make_seeds <corpus folder>. Every seed is made here from the formats'
// own rules (and the writers of this program), so the corpora hold nothing from elsewhere.

#include "ole/propexchange.h"
#include "ole/registry.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Le32(uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string Le16(uint16_t v) {
    return {char(v), char(v >> 8)};
}

std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size = 16) {
    const uint16_t align = uint16_t(channels * bits / 8);
    std::string body =
        Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
    body.resize(size, '\0');
    return "fmt " + Le32(size) + body;
}
std::string Data(const std::string& samples, uint32_t declared) {
    return "data" + Le32(declared) + samples;
}
std::string Data(const std::string& samples) {
    return Data(samples, uint32_t(samples.size()));
}
std::string Riff(const std::string& form, const std::string& body) {
    return "RIFF" + Le32(uint32_t(4 + body.size())) + form + body;
}

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The harnesses that take several fields read strings from the front, each ended by a backslash
// and one more character, and their numbers from the back.
std::string Field(const std::string& s) {
    return s + "\\;";
}

void WaveSeeds(const fs::path& dir) {
    const std::string tone = Le16(0) + Le16(0x4000) + Le16(0x7fff) + Le16(0x4000);
    Write(dir / "mono16.wav", Riff("WAVE", Format(1, 1, 22050, 16) + Data(tone)));
    Write(dir / "stereo8-fmt18.wav", Riff("WAVE", Format(1, 2, 8000, 8, 18) + Data("\x80\x90\x70\x80")));
    Write(dir / "other-form-first.wav",
          Riff("AVI ", "LIST" + Le32(4) + "hdrl") + Riff("WAVE", Format(1, 1, 8000, 8) + Data("\x80\x81")));
    Write(dir / "two-pairs.wav",
          Riff("WAVE", Format(1, 1, 8000, 8) + Data("\x80") + Format(1, 1, 11025, 8) + Data("\x81\x82")));
    Write(dir / "data-all-ones.wav", Riff("WAVE", Format(1, 1, 8000, 8) + Data("\x80\x80", 0xFFFFFFFF)));
    Write(dir / "list-before-fmt.wav", Riff("WAVE", "LIST" + Le32(4) + "INFO" + Format(1, 1, 8000, 8)));
}

void ProfileSeeds(const fs::path& dir) {
    const std::string work = "[PathName]\r\nPN=/home/user/sounds/walk.wav\r\n[A3dRecPos]\r\n"
                             "REC00=000 000 000 \r\nREC01=-05 012 060 \r\nREC02=060 -60 001 \r\n";
    const std::string tail = "\x2a"; // the read's buffer size
    Write(dir / "write-sample", Field("A3dRecPos") + Field("REC03") + Field("001 002 003 ") +
                                    Field("PathName") + Field("PN") + work + tail);
    Write(dir / "replace-path", Field("pathname") + Field("pn") + Field("/tmp/other.wav") +
                                    Field("A3dRecPos") + Field("REC01") + work + tail);
    Write(dir / "new-section-torn-tail",
          Field("Extra") + Field("k") + Field("v") + Field("A3dRecPos") + Field("REC00") +
              "[A3dRecPos]\nREC00=1 2 3\n; note\nnot a key\n[A3dRecPos]\nREC00=dup\nREC01=4 5 6" + tail);
}

void PropSeeds(const fs::path& dir) {
    auto save = [&](const char* name, auto&& fill) {
        ole::PropStreamWriter w;
        fill(w);
        const std::vector<uint8_t> b = w.Bytes();
        Write(dir / name, std::string(b.begin(), b.end()));
    };
    save("button", [](ole::PropStreamWriter& w) {
        w.Add(ole::kPropVersion, VARIANT::UI4(0x00010000));
        w.Add(ole::kPropExtentX, VARIANT::I4(64));
        w.Add(ole::kPropExtentY, VARIANT::I4(32));
        w.Add(ole::kPropStockProps, VARIANT::I4(0x7f));
        w.Add("Caption", VARIANT::Str("REC"));
        w.Add("Enabled", VARIANT::Bool(false));
        w.Add("ForeColor", VARIANT::UI4(0x80000012));
        w.Add("TextAllignmentHorizontal", VARIANT::Str("TA_CENTER"));
        w.Add("ControlSizeMode", VARIANT::I2(1));
        w.Add("ButtonStyle", VARIANT::Str("BUTTON"));
    });
    save("font-and-picture", [](ole::PropStreamWriter& w) {
        auto font =
            OleCreateFont(FONTDESC{.face = "MS Sans Serif", .points = 8.25, .weight = 700, .italic = true});
        w.Add("Font", VARIANT::Object(VT_DISPATCH, font.get()));
        PICTDATA p;
        p.type = PICTYPE_BITMAP;
        p.width = 2;
        p.height = 2;
        p.bitsPerPixel = 24;
        p.pixels = {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFFC0C0C0};
        auto pict = OleCreatePicture(std::move(p));
        w.Add("ButtonBitMap", VARIANT::Object(VT_DISPATCH, pict.get()));
    });
}

void GuidSeeds(const fs::path& dir) {
    Write(dir / "button", "{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}");
    Write(dir / "lower", "{4e6b9d21-07c3-4f58-a2d6-81c5e03b7a94}");
    Write(dir / "no-braces", "C5A31F70-8D04-4B6A-9E15-3B7D02F8E961");
}

void RegistrySeeds(const fs::path& dir) {
    const fs::path store = fs::temp_directory_path() / "quorvel-seed-registry.ini";
    fs::remove(store);
    ole::Registry reg(store.string());
    constexpr CLSID button = ole::Guid("{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}");
    constexpr CLSID page = ole::Guid("{4E6B9D24-07C3-4F58-A2D6-81C5E03B7A94}");
    constexpr GUID lib = ole::Guid("{4E6B9D21-07C3-4F58-A2D6-81C5E03B7A94}");
    reg.RegisterTypeLib(lib, {.version = "1.0", .library = "/usr/lib/quorvel/libzarnbutton.so"});
    reg.RegisterClass(button, {.library = "/usr/lib/quorvel/libzarnbutton.so",
                               .progId = "ZARNBUTTON.ZarnButtonCtrl.1",
                               .threadingModel = "Apartment",
                               .miscStatus = 0x000A0191,
                               .typeLib = lib,
                               .typeLibVersion = "1.0",
                               .control = true});
    reg.RegisterClass(page, {.library = "/usr/lib/quorvel/libzarnbutton.so", .typeName = "ZarnButton Page"});
    std::ifstream f(store, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    fs::remove(store);
    fs::remove(store.string() + ".lock");
    const std::string pageId(reinterpret_cast<const char*>(&page), sizeof page);
    Write(dir / "store", pageId + Field("ZARNBUTTON.ZarnButtonCtrl.1") + text);
}

std::string Message(const std::string& xml) {
    return xml + std::string(1, '\0');
}

void LinkMessageSeeds(const fs::path& dir) {
    // The first byte chooses where the stream is cut.
    Write(dir / "greeting",
          "\x11" +
              Message("<update><source id='1' name='theirs' model='point'>"
                      "<position x='1.5' y='-2.25'/></source></update>") +
              Message("<update><reference_offset><position x='0' y='0'/></reference_offset></update>"));
    Write(dir / "moves",
          "\x05" + Message("<update><source id='3'><position x='0.1' y='0.2'/></source></update>") +
              Message("<update><source id='3'><position x='nan' y='1e400'/></source></update>") +
              "<update><source id='3'");
    Write(dir / "entity", "\x00" + Message("<!DOCTYPE update [<!ENTITY e 'xxxx'>]><update><source id='1' "
                                           "name='&e;&e;'/></update>"));
    Write(dir / "garbage", "\x02" + Message("<update>hello</update>") + Message("garbage<<") + Message(""));
}

void OneCopyRequestSeeds(const fs::path& dir) {
    Write(dir / "open", "open /home/user/sounds/a%20b.wav");
    Write(dir / "raise", "raise");
    Write(dir / "relative", "open sounds/a.wav");
    Write(dir / "encoded-nul", "open /tmp/a%00b.wav");
}

void PathFileSeeds(const fs::path& dir) {
    Write(dir / "work-file", "[PathName]\r\nPN=/home/user/sounds/walk.wav\r\n[A3dRecPos]\r\n"
                             "REC00=000 000 000 \r\nREC01=-05 012 060 \r\nREC02=060 -60 001 \r\n");
    Write(dir / "no-name", "[A3dRecPos]\nREC00=1 2 3\n");
    Write(dir / "gap-first", "[PathName]\nPN=a.wav\n[A3dRecPos]\nREC01=1 2 3\n");
    Write(dir / "long-name",
          "[PathName]\nPN=/" + std::string(300, 'n') + ".wav\n[A3dRecPos]\nREC00=9999 x -\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    WaveSeeds(root / "wave");
    ProfileSeeds(root / "profile");
    PropSeeds(root / "propstream");
    GuidSeeds(root / "guid");
    RegistrySeeds(root / "registry");
    LinkMessageSeeds(root / "link_message");
    OneCopyRequestSeeds(root / "onecopy_request");
    PathFileSeeds(root / "path_file");
    return 0;
}
