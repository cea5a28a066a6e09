#pragma once
// Persisted properties. One exchange serves save, load and reset, as a control's DoPropExchange
// runs the same code in all three directions.
//
// Byte form (ours, versioned): "QPRS", u16 format version 1, u32 record count, then per record
// u16 name length, name (UTF-8), u8 kind, payload (little-endian). Load parses and checks the
// whole stream before any field is touched, so a bad stream leaves every field as it was.
//
// Kinds and payloads:
//   1 short   i16            2 long  i32            3 colour u32       4 bool u8 (0 or 1)
//   5 string  u32 length, bytes
//   6 font    u32 face length, face, f64 points, i16 weight, i16 charset, u8 bits (1 italic,
//             2 underline, 4 strikethrough)
//   7 picture i16 type (0, 1, 3), u32 width, u32 height, u16 bits per pixel, width * height u32
//             pixels 0xAARRGGBB, rows top down (a picture of type 0 has no pixels)
// Names are unique within a stream; anything after the last record is refused.

#include "ole/dispatch.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ole {

constexpr uint16_t kPropStreamFormat = 1;
// Names under which the control framework stores its own part of a control's state.
inline constexpr std::string_view kPropVersion = "_Version";       // u32, major << 16 | minor
inline constexpr std::string_view kPropExtentX = "_ExtentX";       // long, pixels
inline constexpr std::string_view kPropExtentY = "_ExtentY";       // long, pixels
inline constexpr std::string_view kPropStockProps = "_StockProps"; // long, mask of the stock props saved
// The stock properties are stored under their dispatch names: "BackColor", "ForeColor", "Font",
// "Caption", "Enabled". A stream without the mask loads every stock property it holds.

using PropValues = std::map<std::string, VARIANT, std::less<>>;

// The stored value kinds: VT_I2, VT_I4, VT_UI4, VT_BOOL, VT_BSTR, and fonts and pictures
// (carried as VT_DISPATCH holding IFontDisp / IPictureDisp).
// Errors: STG_E_INVALIDHEADER (magic, unknown kind, bad value, duplicate name, trailing bytes),
// STG_E_OLDFORMAT (another format version), STG_E_READFAULT (truncated or a length past the end).
std::optional<PropValues> ParsePropStream(std::span<const uint8_t> bytes, HRESULT* error = nullptr);

class PropStreamWriter {
public:
    // Order kept; a later value of the same name replaces the earlier. Objects other than fonts
    // and pictures, and empty variants, cannot be stored and are left out.
    void Add(std::string_view name, const VARIANT& value);
    std::vector<uint8_t> Bytes() const;

private:
    std::vector<std::pair<std::string, VARIANT>> m_records;
};

} // namespace ole

class CPropExchange {
public:
    enum class Mode { Load, Save, Reset };
    // Load: over parsed values; Save: into a writer; Reset: defaults only.
    static CPropExchange ForLoad(const ole::PropValues& values);
    static CPropExchange ForSave(ole::PropStreamWriter& writer);
    static CPropExchange ForReset();

    bool IsLoading() const { return m_mode != Mode::Save; }
    Mode GetMode() const { return m_mode; }
    DWORD GetVersion() const { return m_version; }

    // Load: the stored value when present and convertible to vt, else the default when given;
    // Reset: the default when given; Save: writes value. True when value was written or set.
    bool ExchangeProp(std::string_view name, VARTYPE vt, VARIANT& value, const VARIANT* def);
    bool ExchangeVersion(DWORD& version, DWORD defVersion);

private:
    CPropExchange(Mode m, const ole::PropValues* values, ole::PropStreamWriter* writer)
        : m_mode(m), m_values(values), m_writer(writer) {}
    Mode m_mode;
    const ole::PropValues* m_values;
    ole::PropStreamWriter* m_writer;
    DWORD m_version = 0;
};

// The PX_ family. With no default a missing value leaves the field unchanged (reset included).
bool PX_Short(CPropExchange* pPX, std::string_view name, int16_t& value);
bool PX_Short(CPropExchange* pPX, std::string_view name, int16_t& value, int16_t def);
bool PX_Long(CPropExchange* pPX, std::string_view name, int32_t& value);
bool PX_Long(CPropExchange* pPX, std::string_view name, int32_t& value, int32_t def);
bool PX_Bool(CPropExchange* pPX, std::string_view name, BOOL& value, BOOL def);
bool PX_Color(CPropExchange* pPX, std::string_view name, OLE_COLOR& value, OLE_COLOR def);
bool PX_String(CPropExchange* pPX, std::string_view name, std::string& value);
bool PX_String(CPropExchange* pPX, std::string_view name, std::string& value, const std::string& def);
bool PX_Font(CPropExchange* pPX, std::string_view name, ole::ComPtr<IFontDisp>& font, const FONTDESC* def);
bool PX_Picture(CPropExchange* pPX, std::string_view name, ole::ComPtr<IPictureDisp>& picture);
