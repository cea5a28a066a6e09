#pragma once
// Arguments of the controls' methods: an exact count, each converted to the type the method takes.

#include "ole/dispatch.h"

#include <span>

namespace panelctl {

inline HRESULT ShortArgs(std::span<const VARIANT> args, std::span<int16_t> out) {
    if (args.size() != out.size())
        return DISP_E_BADPARAMCOUNT;
    for (size_t i = 0; i < args.size(); ++i) {
        VARIANT v;
        if (HRESULT hr = VariantChangeType(v, args[i], VT_I2); FAILED(hr))
            return hr;
        out[i] = v.iVal;
    }
    return S_OK;
}

} // namespace panelctl
