#include "velmora/texts/reason_words.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <vector>

#include "velmora/texts/figures.h"
#include "velmora/texts/size_words.h"

namespace velmora::texts {

namespace {

std::string Whole(long long value) { return std::to_string(value); }

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::ranges::find(lines, line) != lines.end();
}

std::string Joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (const std::string& part : parts) {
        if (&part != &parts.front())
            text += separator;
        text += part;
    }
    return text;
}

std::string Size(const CheckOutcome& outcome)
{
    if (!outcome.storedSize)
        return {};
    return Whole(outcome.storedSize->width) + " × " + Whole(outcome.storedSize->height);
}

// Orientation tags 5 to 8 turn the picture a quarter: viewers show it the other way round
// from how the check, which reads the pixels as stored, sees it.
bool TurnedByTag(const CheckOutcome& outcome)
{
    return outcome.orientation && *outcome.orientation >= 5 && *outcome.orientation <= 8;
}

std::string RangeText(const std::string& low, const std::string& high) { return "应在 " + low + "–" + high + " 之间"; }

std::string FileSize(const Reason& reason, const CheckOutcome&, const CheckSettings&)
{
    const auto limit = [](double bytes) { return ByteLimitText(static_cast<std::uintmax_t>(bytes)); };
    const bool tooSmall = reason.finding == Finding::FileTooSmall;
    std::string range;
    if (reason.low && *reason.low > 0 && reason.high)
        range = RangeText(limit(*reason.low), limit(*reason.high));
    else if (reason.high)
        range = "应不超过 " + limit(*reason.high);
    else
        range = "应至少 " + limit(reason.low.value_or(0));

    const auto bytes = static_cast<std::uintmax_t>(reason.measured);
    std::string measured = FileSizeText(bytes);
    // Rounded to one decimal, a size just past a limit would read as the limit itself.
    const double bound = tooSmall ? reason.low.value_or(0) : reason.high.value_or(0);
    if (measured == limit(bound)) {
        measured = std::to_string(bytes) + " 字节";
        range += "（" + std::to_string(static_cast<std::uintmax_t>(bound)) + " 字节）";
    }
    return std::string("文件过") + (tooSmall ? "小" : "大") + "：" + measured + "，" + range;
}

std::string Undecodable(const Reason&, const CheckOutcome& outcome, const CheckSettings&)
{
    switch (outcome.decodeFailure) {
    case DecodeFailure::TooManyBytes:
        return "文件过大，无法读取，请压缩后另存再打开";
    case DecodeFailure::Truncated:
        return "照片文件不完整（可能复制或下载中断），请重新导出";
    case DecodeFailure::TooManyPixels:
        return "照片像素过多（超过 1 亿），请缩小后另存再打开";
    case DecodeFailure::TooManyScans:
    case DecodeFailure::Unsupported:
        return "无法读取这种 JPEG 编码，请用看图软件另存为普通 JPEG 再打开";
    case DecodeFailure::TooMuchMemory:
        return "照片过大，读取所需内存超出限制，请缩小后另存再打开";
    case DecodeFailure::Damaged:
    case DecodeFailure::None:
        break;
    }
    return "照片数据已损坏，无法读取";
}

bool Found(const CheckOutcome& outcome, Finding finding)
{
    const auto is = [finding](const Reason& r) { return r.finding == finding; };
    return std::ranges::any_of(outcome.reasons, is) || std::ranges::any_of(outcome.further, is);
}

std::string TooFewPixels(const Reason&, const CheckOutcome& outcome, const CheckSettings& settings)
{
    // Width and height are worded together: a photo short of both needs one sentence. They are
    // either the verdict's reasons or further findings, never split between the two.
    const bool narrow = Found(outcome, Finding::TooNarrow);
    const bool low = Found(outcome, Finding::TooShort);
    const std::string width = Whole(std::max(settings.min_width, 0) + 1);
    const std::string height = Whole(std::max(settings.min_height, 0) + 1);
    std::string wanted;
    if (narrow && low)
        wanted = "应至少 " + width + " × " + height + " 像素";
    else if (narrow)
        wanted = "宽应至少 " + width + " 像素";
    else
        wanted = "高应至少 " + height + " 像素";
    return "像素过少：照片 " + Size(outcome) + "，" + wanted;
}

std::string NotUpright(const Reason& reason, const CheckOutcome& outcome, const CheckSettings&)
{
    const std::string shape = reason.measured >= 1.0 ? "正方形" : "横向";
    if (TurnedByTag(outcome))
        return "照片为" + shape + " " + Size(outcome) + "（带旋转标记，看图软件会竖着显示），请旋转后另存再打开";
    return "照片为" + shape + " " + Size(outcome) + "，应为竖幅（高大于宽）";
}

std::string TooElongated(const Reason& reason, const CheckOutcome& outcome, const CheckSettings&)
{
    const std::string turned = TurnedByTag(outcome) ? "（带旋转标记，看图软件会横着显示）" : "";
    return "照片过于细长：" + Size(outcome) + turned + "，高宽比 " + FixedPoint(reason.measured, 2) + "，应小于 2";
}

// How much of the corner fails, so that a speck is told apart from a whole wall.
std::string CornerShare(const BackgroundFault& fault)
{
    if (fault.stripPixels <= 0)
        return {};
    if (fault.failingPixels >= fault.stripPixels)
        return "整片";
    if (fault.failingPixels * 100 < fault.stripPixels)
        return "个别像素";
    return "约 " + Whole(std::min(99L, std::lround(100.0 * fault.failingPixels / fault.stripPixels))) + "% ";
}

// What fails in the corner, in the words of the rule in force, short enough for one line of the
// strip: "背景：左上角约 40% 偏暗（亮度 0.62，白色背景需高于 0.70）".
std::string BackgroundFaultText(const BackgroundFault& fault)
{
    const std::string corner = fault.side == Strip::Left ? "左上角" : "右上角";
    const std::string measured = Fraction(fault.measured, fault.limit);
    const std::string limit = FixedPoint(fault.limit, 2);
    std::string what;
    switch (fault.test) {
    case BackgroundTest::TooDark:
        what = "偏暗（亮度 " + measured + "，白色背景需高于 " + limit + "）";
        break;
    case BackgroundTest::Tinted:
        what = "偏色（饱和度 " + measured + "，白色背景需低于 " + limit + "）";
        break;
    case BackgroundTest::ColourTooDark:
        what = "颜色过暗（亮度 " + measured + "，蓝色或红色背景需高于 " + limit + "）";
        break;
    case BackgroundTest::HueOutsideBands: {
        const auto degrees = [](double value) { return Whole(std::lround(value)); };
        what = "既不是蓝色也不是红色（色相 " + degrees(fault.measured) + "°，蓝色需 " + degrees(fault.bands.blueFrom) +
               "°–" + degrees(fault.bands.blueTo) + "°，红色需不超过 " + degrees(fault.bands.redUpTo) + "°）";
        break;
    }
    }
    return "背景：" + corner + CornerShare(fault) + what;
}

std::string Background(const Reason&, const CheckOutcome& outcome, const CheckSettings& settings)
{
    if (outcome.backgroundFault)
        return BackgroundFaultText(*outcome.backgroundFault);
    const std::string colours = BackgroundColoursText(settings);
    if (!outcome.backgroundFailure)
        return "背景不是单一纯色，应为" + colours;
    const BackgroundPixel& pixel = *outcome.backgroundFailure;
    // The right strip is counted from the photo's right edge, as people look for it.
    const std::string where = pixel.strip == Strip::Left
                                  ? "左上角第 " + Whole(pixel.row + 1) + " 行第 " + Whole(pixel.column + 1) + " 列"
                                  : "右上角第 " + Whole(pixel.row + 1) + " 行倒数第 " +
                                        Whole(settings.dst_width - pixel.column) + " 列";
    return "背景：" + where + "不是" + colours;
}

std::string Faces(const Reason& reason, const CheckOutcome&, const CheckSettings&)
{
    if (reason.finding == Finding::NoFace)
        return "没有检测到人脸，请使用正面、免冠、五官清晰的照片";
    return "检测到 " + Whole(std::lround(reason.measured)) + " 张人脸，照片中只能有一个人";
}

std::string FaceHeight(const Reason& reason, const CheckOutcome&, const CheckSettings&)
{
    const bool tooLow = reason.finding == Finding::FaceTooLow;
    return std::string("头部过") + (tooLow ? "低" : "高") + "：下巴以下占照片高度 " + Percent(reason.measured) + "，" +
           RangeText(Percent(reason.low.value_or(0)), Percent(reason.high.value_or(1)));
}

std::string FaceWidth(const Reason& reason, const CheckOutcome&, const CheckSettings&)
{
    // The rule measures the width the face leaves free; people think of the width it takes.
    const bool tooLarge = reason.finding == Finding::FaceTooLarge;
    return std::string("头部过") + (tooLarge ? "大" : "小") + "：人脸宽度占照片 " + Percent(1.0 - reason.measured) + "，" +
           RangeText(Percent(1.0 - reason.high.value_or(1)), Percent(1.0 - reason.low.value_or(0)));
}

// The head rule: the head from crown to chin, and the room above the crown, as shares of the
// photo's height against the bounds the settings give.
std::string Head(const Reason& reason, const CheckOutcome&, const CheckSettings&)
{
    const std::string range = RangeText(Percent(reason.low.value_or(0)), Percent(reason.high.value_or(1)));
    switch (reason.finding) {
    case Finding::CrownCutOff:
        return "头顶被裁切：头顶在照片上沿之外";
    case Finding::HeadTooSmall:
    case Finding::HeadTooLarge:
        return "头部（含头发）占照片高度 " + Percent(reason.measured) + "，" + range;
    case Finding::CrownTooClose:
    case Finding::CrownTooFar:
        return "头顶上方留白占照片高度 " + Percent(reason.measured) + "，" + range;
    default:
        break;
    }
    return "无法判断头顶位置：头部上方的背景不够单一，请确认头顶完整、上方留有空白";
}

std::string Stretched(const Reason& reason, const CheckOutcome&, const CheckSettings& settings)
{
    // measured: how much taller the saved photo is than the photo's own proportions.
    const bool taller = reason.measured > 1.0;
    const double change = taller ? reason.measured - 1.0 : 1.0 / reason.measured - 1.0;
    return "注意：比例与 " + Whole(settings.dst_width) + " × " + Whole(settings.dst_height) + " 不同，保存时会" +
           (taller ? "纵向" : "横向") + "拉伸 " + Percent(change);
}

std::string Fixed(const Reason& reason, const CheckOutcome&, const CheckSettings& settings)
{
    switch (reason.finding) {
    case Finding::Accepted:
        return "审核通过，可点击“保存照片”";
    case Finding::AcceptedStamped:
        return "此照片已审核通过（带审核标记），可点击“保存照片”";
    case Finding::AcceptedNormalised:
        return "已调整为 " + Whole(settings.dst_width) + " × " + Whole(settings.dst_height) +
               " 像素（当前设置不做检查），可点击“保存照片”";
    case Finding::StampIgnored:
        return "已忽略审核标记，照片已完整检查";
    default:
        break;
    }
    return "文件不是 JPEG 格式，请选择 JPG/JPEG 照片";
}

// A further finding in a few words, for the line that names them all: "头部过小", "检测到 2 张人脸".
std::string FurtherName(const Reason& reason, const CheckOutcome& outcome)
{
    switch (reason.finding) {
    case Finding::TooNarrow:
    case Finding::TooShort:
        return "像素过少";
    case Finding::NotUpright:
        return reason.measured >= 1.0 ? "照片为正方形" : "照片为横向";
    case Finding::TooElongated:
        return "照片过于细长";
    case Finding::BackgroundNotPlain:
        if (!outcome.backgroundFault)
            return "背景不是单一纯色";
        switch (outcome.backgroundFault->test) {
        case BackgroundTest::TooDark:
            return "背景偏暗";
        case BackgroundTest::Tinted:
            return "背景偏色";
        case BackgroundTest::ColourTooDark:
            return "背景颜色过暗";
        case BackgroundTest::HueOutsideBands:
            return "背景不是蓝色或红色";
        }
        break;
    case Finding::NoFace:
        return "没有检测到人脸";
    case Finding::SeveralFaces:
        return "检测到 " + Whole(std::lround(reason.measured)) + " 张人脸";
    case Finding::FaceTooLow:
        return "头部过低";
    case Finding::FaceTooHigh:
        return "头部过高";
    case Finding::FaceTooLarge:
        return "头部过大";
    case Finding::FaceTooSmall:
    case Finding::HeadTooSmall:
        return "头部过小";
    case Finding::HeadTooLarge:
        return "头部过大";
    case Finding::CrownCutOff:
        return "头顶被裁切";
    case Finding::CrownTooClose:
        return "头顶留白过少";
    case Finding::CrownTooFar:
        return "头顶留白过多";
    default:
        break;
    }
    return {};
}

using Wording = std::string (*)(const Reason&, const CheckOutcome&, const CheckSettings&);

struct FindingWording {
    Finding finding;
    Wording word;
};

constexpr FindingWording kWordings[] = {
    {Finding::Accepted, Fixed},
    {Finding::AcceptedStamped, Fixed},
    {Finding::AcceptedNormalised, Fixed},
    {Finding::StretchedOnSave, Stretched},
    {Finding::StampIgnored, Fixed},
    {Finding::NotJpeg, Fixed},
    {Finding::FileTooSmall, FileSize},
    {Finding::FileTooLarge, FileSize},
    {Finding::Undecodable, Undecodable},
    {Finding::TooNarrow, TooFewPixels},
    {Finding::TooShort, TooFewPixels},
    {Finding::NotUpright, NotUpright},
    {Finding::TooElongated, TooElongated},
    {Finding::BackgroundNotPlain, Background},
    {Finding::NoFace, Faces},
    {Finding::SeveralFaces, Faces},
    {Finding::FaceTooLow, FaceHeight},
    {Finding::FaceTooHigh, FaceHeight},
    {Finding::FaceTooLarge, FaceWidth},
    {Finding::FaceTooSmall, FaceWidth},
    {Finding::CrownCutOff, Head},
    {Finding::HeadTooSmall, Head},
    {Finding::HeadTooLarge, Head},
    {Finding::CrownTooClose, Head},
    {Finding::CrownTooFar, Head},
    {Finding::HeadNotMeasured, Head},
};

}  // namespace

std::string BackgroundColoursText(const CheckSettings& settings)
{
    // bgc 1 lets white pass as well as red and blue; any other value allows white only.
    return settings.RedOrBlueAllowed() ? "白、蓝或红色" : "白色";
}

std::string WordReason(const Reason& reason, const CheckOutcome& outcome, const CheckSettings& settings)
{
    const auto entry = std::ranges::find(kWordings, reason.finding, &FindingWording::finding);
    return entry == std::end(kWordings) ? std::string() : entry->word(reason, outcome, settings);
}

AdvisoryWords WordAdvisory(const Advisory& a)
{
    const std::string measured = FixedPoint(a.measured, 1);
    const std::string bound = Significant(a.threshold, 3);
    switch (a.kind) {
    case AdvisoryKind::Blurred:
        return {"面部不够清晰", "细节 " + Percent(a.measured) + "，应至少 " + Percent(a.threshold), "请对准双眼对焦，拿稳相机"};
    case AdvisoryKind::FaceTooDark:
        return {"面部偏暗", "亮部 " + measured + "，应至少 " + bound, "请加强照明或增加曝光"};
    case AdvisoryKind::FaceTooBright:
        return {"面部过亮", "亮部 " + measured + "，应低于 " + bound, "请减弱照明或降低曝光"};
    case AdvisoryKind::HighlightsClipped:
        return {"面部有过曝白斑", "占 " + Percent(a.measured) + "，应不超过 " + Percent(a.threshold),
                "请避免闪光灯直射和反光"};
    case AdvisoryKind::HeadTilted:
        return {"头部歪斜", "双眼连线倾斜 " + FixedPoint(std::abs(a.measured), 1) + "°，应不超过 " + bound + "°",
                "请摆正头部"};
    case AdvisoryKind::CrownAtTop:
        return {"头顶贴近或超出上边", "头顶留白 " + Percent(a.measured) + "，应至少 " + Percent(a.threshold),
                "请在头顶上方留出空间"};
    case AdvisoryKind::FaceNearSide:
        return {"脸部贴近侧边", "侧边留白 " + Percent(a.measured) + "，应至少 " + Percent(a.threshold), "请让头部居中"};
    case AdvisoryKind::BusyBackground:
        return {"头部周围背景杂乱", Percent(a.measured) + " 有明显轮廓，应不超过 " + Percent(a.threshold),
                "请在纯色墙前拍摄"};
    }
    return {};
}

ReasonWords DescribeOutcome(const CheckOutcome& outcome, const CheckSettings& settings)
{
    switch (outcome.error) {
    case CheckError::FileUnreadable:
        return {ReasonTone::Warning, "无法读取这个文件：它不存在、没有读取权限或正被其他程序占用"};
    case CheckError::DetectorUnavailable:
        return {ReasonTone::Warning, "人脸检测模型无法加载，照片未能检查完"};
    case CheckError::None:
        break;
    }

    // A photo stored sideways under a rotation tag is told first to turn it: that one step is what
    // its owner has to do, whatever else its stored size fails.
    std::vector<Reason> reasons = outcome.reasons;
    if (TurnedByTag(outcome))
        std::ranges::stable_partition(reasons, [](const Reason& r) { return r.finding == Finding::NotUpright; });

    // Two lines at most: the first reason, and the next one that says something new.
    std::vector<std::string> lines;
    bool stretched = false;
    for (const Reason& reason : reasons) {
        std::string line = WordReason(reason, outcome, settings);
        if (line.empty() || Contains(lines, line))
            continue;
        stretched = stretched || reason.finding == Finding::StretchedOnSave;
        lines.push_back(std::move(line));
        if (lines.size() == 2)
            break;
    }
    if (lines.empty())
        lines.emplace_back(outcome.accepted ? "审核通过，可点击“保存照片”" : "照片未通过审核");
    // What the later stages found once the verdict was fixed, so that the applicant can put
    // everything right at once: named on one line after the deciding finding, where the strip
    // still shows it, then each with its figures (in the tooltip when the strip is full).
    std::vector<std::string> furtherNames;
    std::vector<std::string> furtherLines;
    for (const Reason& reason : outcome.further) {
        std::string words = WordReason(reason, outcome, settings);
        if (words.empty() || Contains(furtherLines, words) || Contains(lines, words))
            continue;
        const std::string name = FurtherName(reason, outcome);
        if (!Contains(furtherNames, name))
            furtherNames.push_back(name.empty() ? words : name);
        furtherLines.push_back(std::move(words));
    }
    if (!furtherLines.empty()) {
        lines.push_back("另外：" + Joined(furtherNames, "、"));
        lines.insert(lines.end(), furtherLines.begin(), furtherLines.end());
    }
    // What the rules do not judge follows the verdict and changes neither it nor the tip. On an
    // accepted photo the first line names every advisory, so that the strip shows them all; the
    // figures and the advice follow, one line each, in the tooltip when the strip is full.
    std::vector<std::string> names;
    for (const Advisory& advisory : outcome.advisories) {
        const AdvisoryWords words = WordAdvisory(advisory);
        names.push_back(words.name);
        const std::string detail = words.figures + "，" + words.advice;
        lines.push_back(outcome.accepted ? detail : "注意：" + words.name + "（" + detail + "）");
    }
    if (outcome.accepted && !names.empty())
        lines.front() = "审核通过，但请注意：" + Joined(names, "、");
    const bool warned = stretched || !outcome.advisories.empty();
    const ReasonTone tone = !outcome.accepted ? ReasonTone::Failure : warned ? ReasonTone::Warning : ReasonTone::Success;
    return {tone, Joined(lines, "\n")};
}

}  // namespace velmora::texts
