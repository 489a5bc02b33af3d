// What is said when the program cannot start checking: its settings or its face cascade cannot
// be used. The program then checks nothing, so the words name the file to put right.
#pragma once

#include <string>

#include "velmora/settings.h"

namespace velmora::texts {

// "setting.ini文件丢失！" for a missing or unreadable file, or names the key out of range.
std::string SettingsFailureText(const SettingsLoad& load);

// "haarcascade_frontalface_alt2.xml文件丢失！"
std::string CascadeMissingText();

}  // namespace velmora::texts
