// Class-id parsing of outside text: anything it accepts prints back as the same text.

#include "check.h"
#include "ole/com.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto guid = ole::GuidFromString(text);
    if (!guid)
        return 0;
    const std::string printed = ole::GuidToString(*guid);
    FUZZ_CHECK(printed.size() == text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'a' && text[i] <= 'f' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        FUZZ_CHECK(c == printed[i]);
    }
    FUZZ_CHECK(ole::GuidFromString(printed) == guid);
    return 0;
}
