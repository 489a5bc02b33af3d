// The body of the "照片要求" card, written from the loaded settings at run time so that it can
// never promise a photo the check then refuses.
#pragma once

#include <string>
#include <vector>

#include "velmora/check_types.h"

namespace velmora::texts {

// Background colours, format and file-size window, minimum pixel size, the head, and the saved
// size; for settings that only resize, the format, that fact and the saved size.
std::vector<std::string> RequirementLines(const CheckSettings& settings);

}  // namespace velmora::texts
