#include "velmora/texts/startup_words.h"

#include "velmora/photo_checker.h"

namespace velmora::texts {

std::string SettingsFailureText(const SettingsLoad& load)
{
    // A folder or an unreadable file in its place is as good as no settings file.
    if (load.status == SettingsStatus::OutOfRange)
        return "setting.ini 中 " + load.key + " 的值超出范围！";
    return "setting.ini文件丢失！";
}

std::string CascadeMissingText() { return std::string(kFaceCascadeFileName) + "文件丢失！"; }

}  // namespace velmora::texts
