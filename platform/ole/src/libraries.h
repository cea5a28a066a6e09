#pragma once
// The libraries this process has loaded for the component model; they stay loaded.

#include "ole/com.h"

#include <string>

namespace ole::detail {
// The address of `symbol` in the library at `path`, loading it on first use. hr tells why not:
// CO_E_DLLNOTFOUND when the library does not load, CO_E_ERRORINDLL when the symbol is missing.
void* ResolveInLibrary(const std::string& path, const char* symbol, HRESULT* hr);
} // namespace ole::detail
