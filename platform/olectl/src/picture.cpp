// The picture holder: a control's picture property over shared bitmap pixels.

#include "control_p.h"

#include <map>

namespace {
// The pixels of a bitmap as a picture shows them, made once per bitmap image so that every
// holder sharing the bitmap shares one copy (the bitmap's owner decides when it goes).
const PICTDATA* SharedPixels(const QImage& image, int depth) {
    static std::map<qint64, std::unique_ptr<PICTDATA>> cache;
    auto& entry = cache[image.cacheKey()];
    if (!entry) {
        entry = std::make_unique<PICTDATA>();
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        entry->type = PICTYPE_BITMAP;
        entry->width = argb.width();
        entry->height = argb.height();
        entry->bitsPerPixel = depth;
        entry->pixels.resize(static_cast<size_t>(argb.width()) * argb.height());
        for (int y = 0; y < argb.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
            std::copy(row, row + argb.width(), entry->pixels.begin() + static_cast<long>(y) * argb.width());
        }
    }
    return entry.get();
}

PICTDATA PictureFromImage(const QImage& image, short type) {
    PICTDATA p = *SharedPixels(image, image.depth());
    p.type = type;
    return p;
}
} // namespace

bool CPictureHolder::CreateEmpty() {
    m_pict = OleCreatePicture(PICTDATA{});
    return true;
}

bool CPictureHolder::CreateFromBitmap(const CBitmap* bitmap, bool transferOwnership) {
    if (!bitmap || bitmap->IsNull())
        return CreateEmpty();
    if (transferOwnership)
        m_pict = OleCreatePicture(PictureFromImage(bitmap->Image(), PICTYPE_BITMAP));
    else
        m_pict = OleCreatePictureShared(SharedPixels(bitmap->Image(), bitmap->Image().depth()));
    return true;
}

bool CPictureHolder::CreateFromIcon(const QImage& icon) {
    if (icon.isNull())
        return CreateEmpty();
    m_pict = OleCreatePicture(PictureFromImage(icon, PICTYPE_ICON));
    return true;
}

short CPictureHolder::GetType() const {
    return m_pict ? m_pict->GetType() : PICTYPE_NONE;
}
const PICTDATA* CPictureHolder::GetData() const {
    const PICTDATA* d = m_pict ? m_pict->Data() : nullptr;
    return d && d->type != PICTYPE_NONE ? d : nullptr;
}
IPictureDisp* CPictureHolder::GetPictureDispatch() const {
    return m_pict.get();
}
void CPictureHolder::SetPictureDispatch(IPictureDisp* pict) {
    if (pict)
        pict->AddRef();
    m_pict = ole::ComPtr<IPictureDisp>(pict);
}
