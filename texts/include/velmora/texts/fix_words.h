// What is said about the automatic fix: the link's label, what was done to the copy, or why no
// copy could be made.
#pragma once

#include <string>
#include <string_view>

#include "velmora/photo_fix.h"
#include "velmora/texts/reason_words.h"

namespace velmora::texts {

// The link offered after a rejection the fix is for.
inline constexpr std::string_view kFixActionLabel = "自动调整";

// The steps actually taken, e.g. "已按标准构图裁剪并旋转"; `original` is the opened photo's check.
std::string FixDoneText(const PhotoFix& fix, const CheckOutcome& original);

// Why no copy was made, e.g. "无法自动调整：整张照片中检测到 2 张人脸".
std::string FixRefusedText(const PhotoFix& fix);

// What is shown once the fix has run: the steps and then the copy's whole outcome in its tone
// ("…。审核通过…", or "…，但调整后的照片仍未通过：…"), or why no copy was made, as a failure.
ReasonWords DescribeFix(const PhotoFix& fix, const CheckOutcome& original, const CheckSettings& settings);

}  // namespace velmora::texts
