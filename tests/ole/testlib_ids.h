#pragma once
// Identities of the test control library, shared by the library and the tests.

#include "ole/com.h"

namespace testlib {
constexpr CLSID CLSID_Counter = ole::Guid("{5A0C1E2B-7D34-4F61-9A8B-0C1D2E3F4A51}");
constexpr IID IID_DCounter = ole::Guid("{5A0C1E2B-7D34-4F61-9A8B-0C1D2E3F4A52}");
constexpr GUID LIBID = ole::Guid("{5A0C1E2B-7D34-4F61-9A8B-0C1D2E3F4A50}");
} // namespace testlib
