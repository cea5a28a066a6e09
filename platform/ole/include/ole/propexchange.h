#pragma once
// Persisted properties. One exchange serves save, load and reset, as a control's DoPropExchange
// runs the same code in all three directions.
//
// Byte form (ours, versioned): "QPRS", u16 format version 1, u32 record count, then per record
// u16 name length, name (UTF-8), u8 kind, payload (little-endian). Load parses and checks the
// whole stream before any field is touched, so a bad stream leaves every field as it was.

#include "ole/dispatch.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ole {

using PropValues = std::map<std::string, VARIANT, std::less<>>;

// The stored value kinds: VT_I2, VT_I4, VT_UI4, VT_BOOL, VT_BSTR, and fonts and pictures
// (carried as VT_DISPATCH holding IFontDisp / IPictureDisp).
std::optional<PropValues> ParsePropStream(std::span<const uint8_t> bytes, HRESULT* error = nullptr);

class PropStreamWriter {
public:
    void Add(std::string_view name, const VARIANT& value); // order kept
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

    // Load: the stored value when present (true) else the default when given; Save: writes value.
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
