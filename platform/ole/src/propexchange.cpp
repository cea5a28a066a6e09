/*
 * Converts named property values to and from a flat little-endian byte stream, and lets a control
 * describe its properties once for loading, saving and resetting. On load, ParsePropStream turns
 * the bytes into a name-to-VARIANT map, and a CPropExchange made by ForLoad hands values out of it
 * through the PX_ functions. On save, the same PX_ calls collect values in a PropStreamWriter,
 * whose Bytes() then produces the stream. A reset has no store, so just the callers' defaults
 * apply. ReadValue and Bytes() must agree field for field, since records carry no overall length.
 */
#include "ole/propexchange.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace ole {
namespace {

constexpr char kMagic[4] = {'Q', 'P', 'R', 'S'};
// These values are the tag bytes stored in the stream, so renumbering one changes the meaning of
// streams already written.
enum Kind : uint8_t { kShort = 1, kLong = 2, kColor = 3, kBool = 4, kString = 5, kFont = 6, kPicture = 7 };
// The smallest record: empty-payload kinds do not exist, so name length + 1 char + kind + 1 byte.
constexpr size_t kMinRecord = 2 + 1 + 1 + 1;
// Applied when reading and when writing. Two sides of 16384 give at most 2^28 pixels, so width
// times height fits even a 32-bit size_t.
constexpr uint32_t kMaxPictureSide = 16384;

// Cursor over bytes it does not own; the span's memory must outlive it. m_pos never passes the
// end, which keeps the subtraction in Remaining() from wrapping.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : m_b(b) {}
    size_t Remaining() const { return m_b.size() - m_pos; }
    bool Bytes(size_t n, const uint8_t*& p) {
        // Comparing against what is left, rather than adding n to m_pos, cannot overflow for a
        // huge n. A failed read leaves the position where it was.
        if (Remaining() < n)
            return false;
        p = m_b.data() + m_pos;
        m_pos += n;
        return true;
    }
    template <class T> bool Get(T& v) {
        const uint8_t* p = nullptr;
        if (!Bytes(sizeof(T), p))
            return false;
        // Assembles the value from its lowest byte upward, so the result does not depend on the
        // host's byte order: bytes 34 12 read as a 16-bit value give 0x1234. Floating-point types
        // go through uint64_t, and bit_cast then requires them to be 8 bytes wide.
        std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>, uint64_t, T>> u = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            u |= static_cast<decltype(u)>(p[i]) << (8 * i);
        if constexpr (std::is_floating_point_v<T>)
            v = std::bit_cast<T>(u);
        else
            v = static_cast<T>(u);
        return true;
    }
    bool String(size_t n, std::string& s) {
        const uint8_t* p = nullptr;
        if (!Bytes(n, p))
            return false;
        s.assign(reinterpret_cast<const char*>(p), n);
        return true;
    }

private:
    std::span<const uint8_t> m_b;
    size_t m_pos = 0;
};

// Mirror of Reader: Put emits the lowest byte first, and Raw appends characters with no length, so
// callers must write the length themselves.
class Writer {
public:
    std::vector<uint8_t> out;
    template <class T> void Put(T v) {
        std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>, uint64_t, T>> u;
        if constexpr (std::is_floating_point_v<T>)
            u = std::bit_cast<uint64_t>(v);
        else
            u = static_cast<decltype(u)>(v);
        for (size_t i = 0; i < sizeof(T); ++i)
            out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void Raw(std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
};

// One record's payload; error set when it does not parse.
bool ReadValue(Reader& r, uint8_t kind, VARIANT& v, HRESULT& error) {
    // Running out of bytes is reported as a read fault, while bytes that are present but not
    // acceptable are reported as an invalid header.
    auto truncated = [&] {
        error = STG_E_READFAULT;
        return false;
    };
    auto invalid = [&] {
        error = STG_E_INVALIDHEADER;
        return false;
    };
    switch (kind) {
    case kShort: {
        int16_t x;
        if (!r.Get(x))
            return truncated();
        v = VARIANT::I2(x);
        return true;
    }
    case kLong: {
        int32_t x;
        if (!r.Get(x))
            return truncated();
        v = VARIANT::I4(x);
        return true;
    }
    case kColor: {
        uint32_t x;
        if (!r.Get(x))
            return truncated();
        v = VARIANT::UI4(x);
        return true;
    }
    case kBool: {
        uint8_t x;
        if (!r.Get(x))
            return truncated();
        // Bytes() writes just 0 or 1 here, so any other byte means the record is malformed.
        if (x > 1)
            return invalid();
        v = VARIANT::Bool(x != 0);
        return true;
    }
    case kString: {
        uint32_t n;
        std::string s;
        // String checks the length against the remaining bytes before it allocates, so an
        // oversized length fails without reserving memory.
        if (!r.Get(n) || !r.String(n, s))
            return truncated();
        v = VARIANT::Str(std::move(s));
        return true;
    }
    case kFont: {
        uint32_t n;
        FONTDESC d;
        uint8_t bits;
        // The order of these reads is the stored layout: face length, face, points, weight,
        // charset, style bits. It has to match the font branch of Bytes().
        if (!r.Get(n) || !r.String(n, d.face) || !r.Get(d.points) || !r.Get(d.weight) || !r.Get(d.charset) ||
            !r.Get(bits))
            return truncated();
        // Rejects NaN, infinite and negative sizes, and any style bit beyond the three defined.
        // For example, bits 5 means italic plus strikethrough, while 8 is refused.
        if (!std::isfinite(d.points) || d.points < 0 || bits > 7)
            return invalid();
        d.italic = bits & 1;
        d.underline = bits & 2;
        d.strikethrough = bits & 4;
        auto font = OleCreateFont(d);
        v = VARIANT::Object(VT_DISPATCH, font.get());
        return true;
    }
    case kPicture: {
        PICTDATA p;
        int16_t type;
        uint32_t w, h;
        uint16_t bpp;
        if (!r.Get(type) || !r.Get(w) || !r.Get(h) || !r.Get(bpp))
            return truncated();
        if (type != PICTYPE_NONE && type != PICTYPE_BITMAP && type != PICTYPE_ICON)
            return invalid();
        // An empty picture must have zero width and height, so it is never followed by pixels.
        if (w > kMaxPictureSide || h > kMaxPictureSide || (type == PICTYPE_NONE && (w || h)))
            return invalid();
        const size_t count = static_cast<size_t>(w) * h;
        // Dividing the remaining bytes by 4 tests that all pixels are present before the resize,
        // so a short stream cannot trigger a large allocation. A 100 by 100 picture needs 40000
        // bytes left.
        if (count > r.Remaining() / 4)
            return truncated();
        p.type = type;
        p.width = static_cast<int>(w);
        p.height = static_cast<int>(h);
        p.bitsPerPixel = bpp;
        p.pixels.resize(count);
        // The results can be ignored because the check above already guaranteed four bytes for
        // every pixel.
        for (auto& px : p.pixels)
            r.Get(px);
        auto pict = OleCreatePicture(std::move(p));
        v = VARIANT::Object(VT_DISPATCH, pict.get());
        return true;
    }
    // An unknown kind ends the whole parse: without a record length there is no way to find where
    // the next record starts.
    default:
        return invalid();
    }
}

} // namespace

// All or nothing: any failure returns nullopt with the reason in *error, and no partial map
// escapes. The error pointer may be null; on success it receives S_OK.
std::optional<PropValues> ParsePropStream(std::span<const uint8_t> bytes, HRESULT* error) {
    HRESULT err = S_OK;
    auto fail = [&](HRESULT hr) -> std::optional<PropValues> {
        if (error)
            *error = hr;
        return std::nullopt;
    };
    Reader r(bytes);
    const uint8_t* magic = nullptr;
    if (!r.Bytes(4, magic))
        return fail(STG_E_READFAULT);
    if (std::memcmp(magic, kMagic, 4) != 0)
        return fail(STG_E_INVALIDHEADER);
    uint16_t format;
    uint32_t count;
    if (!r.Get(format))
        return fail(STG_E_READFAULT);
    // Any format number other than the current one gets this error, whether lower or higher.
    if (format != kPropStreamFormat)
        return fail(STG_E_OLDFORMAT);
    if (!r.Get(count))
        return fail(STG_E_READFAULT);
    // Refuses an impossible count before the loop starts. With 12 bytes left and a 5-byte minimum
    // record, at most 2 records can follow, so a count of 3 fails.
    if (count > r.Remaining() / kMinRecord)
        return fail(STG_E_READFAULT);

    PropValues values;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t n;
        std::string name;
        uint8_t kind;
        if (!r.Get(n) || !r.String(n, name) || !r.Get(kind))
            return fail(STG_E_READFAULT);
        // Names must be non-empty and unique; a duplicate fails the parse instead of replacing the
        // earlier value. PropStreamWriter::Add keeps the same rule on the writing side.
        if (name.empty() || values.contains(name))
            return fail(STG_E_INVALIDHEADER);
        VARIANT v;
        if (!ReadValue(r, kind, v, err))
            return fail(err);
        values.emplace(std::move(name), std::move(v));
    }
    // The records must use up the stream exactly, so trailing bytes are an error.
    if (r.Remaining() != 0)
        return fail(STG_E_INVALIDHEADER);
    if (error)
        *error = S_OK;
    return values;
}

// Adding a name again replaces its value but keeps its original position. Empty names, and names
// too long for the 16-bit length field, are dropped without any report to the caller.
void PropStreamWriter::Add(std::string_view name, const VARIANT& value) {
    if (name.empty() || name.size() > 0xFFFF)
        return;
    for (auto& rec : m_records)
        if (rec.first == name) {
            rec.second = value;
            return;
        }
    m_records.emplace_back(std::string(name), value);
}

std::vector<uint8_t> PropStreamWriter::Bytes() const {
    Writer w;
    w.Raw(std::string_view(kMagic, 4));
    w.Put(kPropStreamFormat);
    // The count is not known yet, because some values are skipped below. Four zero bytes hold its
    // place, and this remembers where to patch them.
    const size_t countAt = w.out.size();
    w.Put(uint32_t{0});
    uint32_t count = 0;
    for (const auto& [name, v] : m_records) {
        // Each record is built in its own buffer, so a continue in the switch drops it whole,
        // leaving no half-written bytes and no increment of the count.
        Writer rec;
        rec.Put(static_cast<uint16_t>(name.size()));
        rec.Raw(name);
        switch (v.vt) {
        case VT_I2:
            rec.Put(uint8_t{kShort});
            rec.Put(v.iVal);
            break;
        case VT_I4:
            rec.Put(uint8_t{kLong});
            rec.Put(v.lVal);
            break;
        // The color tag covers every VT_UI4 value, so the version number stored by ExchangeVersion
        // travels under it too.
        case VT_UI4:
            rec.Put(uint8_t{kColor});
            rec.Put(v.ulVal);
            break;
        case VT_BOOL:
            rec.Put(uint8_t{kBool});
            rec.Put(static_cast<uint8_t>(v.boolVal ? 1 : 0));
            break;
        case VT_BSTR:
            rec.Put(uint8_t{kString});
            rec.Put(static_cast<uint32_t>(v.bstrVal.size()));
            rec.Raw(v.bstrVal);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            if (!v.punkVal)
                continue;
            ComPtr<IFontDisp> font;
            ComPtr<IPictureDisp> pict;
            if (SUCCEEDED(v.punkVal->QueryInterface(IID_IFontDisp, font.put_void()))) {
                const FONTDESC& d = font->Desc();
                rec.Put(uint8_t{kFont});
                rec.Put(static_cast<uint32_t>(d.face.size()));
                rec.Raw(d.face);
                rec.Put(d.points);
                rec.Put(d.weight);
                rec.Put(d.charset);
                rec.Put(static_cast<uint8_t>((d.italic ? 1 : 0) | (d.underline ? 2 : 0) |
                                             (d.strikethrough ? 4 : 0)));
            } else if (SUCCEEDED(v.punkVal->QueryInterface(IID_IPictureDisp, pict.put_void()))) {
                const PICTDATA* p = pict->Data();
                // Accepts just what the reader can take back. The pixel total must equal width
                // times height, because the reader derives it from those fields and a mismatch
                // would shift every later record. Anything else, including null data, is stored as
                // an empty picture with zero dimensions.
                const bool valid = p && p->valid() && p->width <= static_cast<int>(kMaxPictureSide) &&
                                   p->height <= static_cast<int>(kMaxPictureSide) &&
                                   p->pixels.size() == static_cast<size_t>(p->width) * p->height;
                rec.Put(uint8_t{kPicture});
                rec.Put(static_cast<int16_t>(valid ? p->type : PICTYPE_NONE));
                rec.Put(static_cast<uint32_t>(valid ? p->width : 0));
                rec.Put(static_cast<uint32_t>(valid ? p->height : 0));
                rec.Put(static_cast<uint16_t>(valid ? p->bitsPerPixel : 0));
                if (valid)
                    for (uint32_t px : p->pixels)
                        rec.Put(px);
            } else {
                continue;
            }
            break;
        }
        default:
            continue;
        }
        w.out.insert(w.out.end(), rec.out.begin(), rec.out.end());
        ++count;
    }
    // Overwrites the placeholder with the number of records really emitted, lowest byte first: 3
    // becomes 03 00 00 00.
    for (int i = 0; i < 4; ++i)
        w.out[countAt + i] = static_cast<uint8_t>(count >> (8 * i));
    return w.out;
}

} // namespace ole

// The exchange works through a pointer to these values, so they must outlive it. The same holds
// for the writer given to ForSave.
CPropExchange CPropExchange::ForLoad(const ole::PropValues& values) {
    return CPropExchange(Mode::Load, &values, nullptr);
}
CPropExchange CPropExchange::ForSave(ole::PropStreamWriter& writer) {
    return CPropExchange(Mode::Save, nullptr, &writer);
}
CPropExchange CPropExchange::ForReset() {
    return CPropExchange(Mode::Reset, nullptr, nullptr);
}

// Saving passes the value to the writer and ignores both vt and def. Loading looks the name up and
// converts to vt; a missing name or failed conversion falls back to def, as a reset does directly.
// A false return means there was no default either, and value is unchanged.
bool CPropExchange::ExchangeProp(std::string_view name, VARTYPE vt, VARIANT& value, const VARIANT* def) {
    switch (m_mode) {
    case Mode::Save:
        m_writer->Add(name, value);
        return true;
    case Mode::Load:
        if (auto it = m_values->find(name); it != m_values->end()) {
            // Converting into a temporary keeps a failed conversion from disturbing the caller's
            // value.
            VARIANT converted;
            if (SUCCEEDED(VariantChangeType(converted, it->second, vt))) {
                value = std::move(converted);
                return true;
            }
        }
        break;
    case Mode::Reset:
        break;
    }
    if (!def)
        return false;
    value = *def;
    return true;
}

// A stream without a version property yields defVersion, as does a reset. If the stream holds 1
// and defVersion is 2, a load reports 1 and a save stores 2. The result is also kept in m_version.
bool CPropExchange::ExchangeVersion(DWORD& version, DWORD defVersion) {
    VARIANT v = VARIANT::UI4(defVersion);
    const VARIANT def = v;
    ExchangeProp(ole::kPropVersion, VT_UI4, v, &def);
    // A save always writes the current version.
    version = m_mode == Mode::Save ? defVersion : v.ulVal;
    m_version = version;
    return true;
}

namespace {

// Shared path for the simple types: get wraps a field in a VARIANT, ExchangeProp moves it, and set
// unwraps it into the field when IsLoading() holds. When it returns false the field is untouched.
template <class T, class Get, class Set>
bool Exchange(CPropExchange* pPX, std::string_view name, VARTYPE vt, T& field, const T* def, Get get,
              Set set) {
    if (!pPX)
        return false;
    VARIANT v = get(field);
    // Must live until ExchangeProp returns, since that call receives a pointer into it. It stays
    // empty when the caller gave no default.
    std::optional<VARIANT> d;
    if (def)
        d = get(*def);
    if (!pPX->ExchangeProp(name, vt, v, d ? &*d : nullptr))
        return false;
    if (pPX->IsLoading())
        set(field, v);
    return true;
}

bool ShortEx(CPropExchange* pPX, std::string_view name, int16_t& value, const int16_t* def) {
    return Exchange(
        pPX, name, VT_I2, value, def, [](int16_t x) { return VARIANT::I2(x); },
        [](int16_t& f, const VARIANT& v) { f = v.iVal; });
}
bool LongEx(CPropExchange* pPX, std::string_view name, int32_t& value, const int32_t* def) {
    return Exchange(
        pPX, name, VT_I4, value, def, [](int32_t x) { return VARIANT::I4(x); },
        [](int32_t& f, const VARIANT& v) { f = v.lVal; });
}
bool StringEx(CPropExchange* pPX, std::string_view name, std::string& value, const std::string* def) {
    return Exchange(
        pPX, name, VT_BSTR, value, def, [](const std::string& x) { return VARIANT::Str(x); },
        [](std::string& f, const VARIANT& v) { f = v.bstrVal; });
}

} // namespace

// Without a default, a load that finds no usable value returns false and leaves value as it was.
// The overload with a default assigns that instead. PX_Long and PX_String are paired the same way.
bool PX_Short(CPropExchange* pPX, std::string_view name, int16_t& value) {
    return ShortEx(pPX, name, value, nullptr);
}
bool PX_Short(CPropExchange* pPX, std::string_view name, int16_t& value, int16_t def) {
    return ShortEx(pPX, name, value, &def);
}
bool PX_Long(CPropExchange* pPX, std::string_view name, int32_t& value) {
    return LongEx(pPX, name, value, nullptr);
}
bool PX_Long(CPropExchange* pPX, std::string_view name, int32_t& value, int32_t def) {
    return LongEx(pPX, name, value, &def);
}
// Any non-zero input counts as true, so a field holding 5 is saved as true and comes back as TRUE.
bool PX_Bool(CPropExchange* pPX, std::string_view name, BOOL& value, BOOL def) {
    return Exchange(
        pPX, name, VT_BOOL, value, &def, [](BOOL x) { return VARIANT::Bool(x != 0); },
        [](BOOL& f, const VARIANT& v) { f = v.boolVal ? TRUE : FALSE; });
}
bool PX_Color(CPropExchange* pPX, std::string_view name, OLE_COLOR& value, OLE_COLOR def) {
    return Exchange(
        pPX, name, VT_UI4, value, &def, [](OLE_COLOR x) { return VARIANT::UI4(x); },
        [](OLE_COLOR& f, const VARIANT& v) { f = v.ulVal; });
}
bool PX_String(CPropExchange* pPX, std::string_view name, std::string& value) {
    return StringEx(pPX, name, value, nullptr);
}
bool PX_String(CPropExchange* pPX, std::string_view name, std::string& value, const std::string& def) {
    return StringEx(pPX, name, value, &def);
}

// A save stores the font, or one built from def if the pointer is null, without changing the
// caller's pointer; with neither it stores nothing and returns false. Loading falls back to def
// when the property is missing, null or not a font, and a reset goes straight to def.
bool PX_Font(CPropExchange* pPX, std::string_view name, ole::ComPtr<IFontDisp>& font, const FONTDESC* def) {
    if (!pPX)
        return false;
    if (pPX->GetMode() == CPropExchange::Mode::Save) {
        ole::ComPtr<IFontDisp> toSave = font;
        if (!toSave && def)
            toSave = OleCreateFont(*def);
        if (!toSave)
            return false;
        VARIANT v = VARIANT::Object(VT_DISPATCH, toSave.get());
        return pPX->ExchangeProp(name, VT_DISPATCH, v, nullptr);
    }
    VARIANT v;
    // No default is passed here because ExchangeProp deals in VARIANTs while def is a FONTDESC;
    // the fallback is handled at the end instead.
    if (pPX->GetMode() == CPropExchange::Mode::Load && pPX->ExchangeProp(name, VT_DISPATCH, v, nullptr) &&
        v.punkVal) {
        ole::ComPtr<IFontDisp> loaded;
        if (SUCCEEDED(v.punkVal->QueryInterface(IID_IFontDisp, loaded.put_void()))) {
            font = OleCreateFont(loaded->Desc()); // each control edits its own font object
            return true;
        }
    }
    if (!def)
        return false;
    font = OleCreateFont(*def);
    return true;
}

// There is no default for pictures: a reset, or a load without a usable picture, returns false and
// keeps the current pointer. Saving a null pointer hands the writer an empty picture object rather
// than skipping the property.
bool PX_Picture(CPropExchange* pPX, std::string_view name, ole::ComPtr<IPictureDisp>& picture) {
    if (!pPX)
        return false;
    if (pPX->GetMode() == CPropExchange::Mode::Save) {
        ole::ComPtr<IPictureDisp> toSave = picture ? picture : OleCreatePicture(PICTDATA{});
        VARIANT v = VARIANT::Object(VT_DISPATCH, toSave.get());
        return pPX->ExchangeProp(name, VT_DISPATCH, v, nullptr);
    }
    VARIANT v;
    if (pPX->GetMode() != CPropExchange::Mode::Load || !pPX->ExchangeProp(name, VT_DISPATCH, v, nullptr) ||
        !v.punkVal)
        return false;
    ole::ComPtr<IPictureDisp> loaded;
    if (FAILED(v.punkVal->QueryInterface(IID_IPictureDisp, loaded.put_void())))
        return false;
    // Takes the loaded object itself, whereas PX_Font builds a new one from the description.
    picture = loaded;
    return true;
}
