// A locale that writes and reads numbers with a decimal comma, made for the test that needs it:
// a GUI toolkit sets the C library's locale from the environment, and no figure of ours may
// follow it. Build machines seldom have such a locale installed, so it is compiled from glibc's
// sources (package locales) into a temporary folder.
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

#include "test_files.h"

class DecimalCommaLocale {
public:
    // Switches LC_NUMERIC to de_DE; Active() tells whether that worked.
    DecimalCommaLocale()
    {
#ifdef __linux__
        const std::string make = "localedef -i de_DE -f UTF-8 '" + (m_dir.path() / "de_DE.UTF-8").string() +
                                 "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return;
        m_saved = std::setlocale(LC_NUMERIC, nullptr);
        setenv("LOCPATH", m_dir.path().c_str(), 1);
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
#endif
    }
    ~DecimalCommaLocale()
    {
#ifdef __linux__
        if (!m_saved.empty())
            std::setlocale(LC_NUMERIC, m_saved.c_str());
        unsetenv("LOCPATH");
#endif
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool Active() const { return m_active; }

private:
    TempDir m_dir;
    std::string m_saved;
    bool m_active = false;
};
