#include "ui/cstring.h"
#include "ui/resource.h"

#include <cstdio>

bool CString::LoadString(unsigned id) {
    auto text = ui::LoadStringResource(ui::CurrentResourceModule(), id);
    assign(ui::TranslateResourceText(ui::CurrentResourceModule(), text.value_or(std::string())));
    return text.has_value();
}

void CString::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        clear();
        return;
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, again);
    va_end(again);
    out.resize(static_cast<size_t>(n));
    assign(std::move(out));
}
