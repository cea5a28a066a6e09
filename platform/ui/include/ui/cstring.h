#pragma once
// The framework's string: UTF-8 text with the few operations the dialogs use.

#include <cstdarg>
#include <string>

class CString : public std::string {
public:
    using std::string::string;
    CString() = default;
    CString(const std::string& s) : std::string(s) {}
    CString(std::string&& s) : std::string(std::move(s)) {}

    bool IsEmpty() const { return empty(); }
    void Empty() { clear(); }
    int GetLength() const { return static_cast<int>(size()); }
    // Text of string `id` of the program's string table; false and empty when missing.
    bool LoadString(unsigned id);
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};
