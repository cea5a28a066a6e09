#pragma once
// What the device side needs to know of the converted data sets.

#include <string>

namespace sound::detail {

// True when an OpenAL Soft list entry is one of the data sets converted from SOFA files.
bool IsConvertedHeadData(const std::string& specifier);

} // namespace sound::detail
