/*
 * Swaps four environment variables for the lifetime of one object: the constructor records each
 * value before changing it, and the destructor writes the records back.
 */
#pragma once
// The locale variables of one case, the process's own put back afterwards; no translator outlives it.

#include <QCoreApplication>
#include <QTranslator>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testenv {

class Locale {
public:
    explicit Locale(std::map<std::string, std::string> vars) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            const char* v = std::getenv(name);
            // nullopt marks a variable that was not set at all, which the destructor has to unset
            // again rather than leave as an empty string.
            m_saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
            auto it = vars.find(name);
            if (it == vars.end())
                ::unsetenv(name);
            else
                ::setenv(name, it->second.c_str(), 1);
        }
    }
    ~Locale() {
        // Only translators parented to the application object are found, which must still exist
        // here. The list is a copy, so deleting while looping is fine.
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        for (const auto& [name, value] : m_saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace testenv
