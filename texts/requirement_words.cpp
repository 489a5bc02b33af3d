#include "velmora/texts/requirement_words.h"

#include <algorithm>

#include "velmora/texts/reason_words.h"
#include "velmora/texts/size_words.h"

namespace velmora::texts {

namespace {

std::string FormatLine(const CheckSettings& settings)
{
    const std::string format = "格式：JPG/JPEG";
    const long long low = std::max(settings.pic_min_size, 0);
    const bool bounded = settings.pic_max_size >= 0;  // a negative maximum means no upper limit
    if (low > 0 && bounded)
        return format + "，" + KibibyteLimitText(low) + "–" + KibibyteLimitText(settings.pic_max_size);
    if (low > 0)
        return format + "，不小于 " + KibibyteLimitText(low);
    if (bounded)
        return format + "，不超过 " + KibibyteLimitText(settings.pic_max_size);
    return format;
}

std::string PixelLine(const CheckSettings& settings)
{
    // The check wants more pixels than the minimum, and a photo higher than wide.
    const int width = std::max(settings.min_width, 0) + 1;
    const int height = std::max(settings.min_height, 0) + 1;
    return "尺寸：竖幅，至少 " + std::to_string(width) + " × " + std::to_string(height) + " 像素";
}

std::string OutputLine(const CheckSettings& settings)
{
    return "通过后保存为 " + std::to_string(settings.dst_width) + " × " + std::to_string(settings.dst_height) + " 像素";
}

}  // namespace

std::vector<std::string> RequirementLines(const CheckSettings& settings)
{
    if (settings.NormaliseOnly()) {
        // These settings only resize the photo: nothing but the format is checked.
        return {"格式：JPG/JPEG", "只调整尺寸，不检查其他项目", OutputLine(settings)};
    }
    // The face intervals are calibrated for one frontal head of about two thirds of the height.
    return {"背景：纯色，" + BackgroundColoursText(settings), FormatLine(settings), PixelLine(settings),
            "人像：仅一人、正面，头部约占高度 2/3", OutputLine(settings)};
}

}  // namespace velmora::texts
