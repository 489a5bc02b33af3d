/*
 * Words what an automatic photo fix did or why it was refused, and joins that to the wording of
 * the fixed copy's own check. FixDoneText names the crop, the rotation and the re-compression.
 * FixRefusedText picks a sentence per refusal. DescribeFix uses the refusal text when the fix
 * wasn't made or has no outcome. Otherwise it puts the steps before DescribeOutcome's text for the
 * copy.
 */
#include "velmora/texts/fix_words.h"

namespace velmora::texts {

std::string FixDoneText(const PhotoFix& fix, const CheckOutcome& original)
{
    std::string text;
    if (fix.crop && fix.turnedBy)
        text = "已按标准构图裁剪并旋转";
    else if (fix.crop)
        text = "已按标准构图裁剪";
    else if (fix.turnedBy)
        text = "已旋转";
    // Every copy is encoded anew; it is worth a word only where the file size was the fault.
    if (original.stage == CheckStage::FileSize)
        text += text.empty() ? "已重新压缩以符合文件大小要求" : "，并重新压缩以符合文件大小要求";
    if (text.empty())
        text = "已按标准尺寸重新保存";
    return text;
}

std::string FixRefusedText(const PhotoFix& fix)
{
    const std::string prefix = "无法自动调整：";
    // NotOffered, DetectorUnavailable and None leave the switch and get the general cannot-adjust
    // sentence.
    switch (fix.refusal) {
    case FixRefusal::NoFace:
        return prefix + "整张照片中没有检测到人脸";
    case FixRefusal::SeveralFaces:
        return prefix + "整张照片中检测到 " + std::to_string(fix.faces) + " 张人脸，只能有一人";
    case FixRefusal::HeadAtEdge:
        return prefix + "头部离照片边缘太近，无法按标准构图裁剪";
    case FixRefusal::TooSmall:
        return prefix + "照片太小，按标准构图裁剪后需要放大，请换一张更清晰的照片";
    case FixRefusal::FileWindow:
        return prefix + "无法把照片压缩到允许的文件大小";
    case FixRefusal::Undecodable:
        return prefix + "照片无法读取或解码";
    case FixRefusal::NotOffered:
    case FixRefusal::DetectorUnavailable:
    case FixRefusal::None:
        break;
    }
    return "无法自动调整这张照片";
}

ReasonWords DescribeFix(const PhotoFix& fix, const CheckOutcome& original, const CheckSettings& settings)
{
    if (!fix.Made() || !fix.outcome)
        return {ReasonTone::Failure, FixRefusedText(fix)};
    const CheckOutcome& copy = *fix.outcome;
    const ReasonWords reason = DescribeOutcome(copy, settings);
    const std::string done = FixDoneText(fix, original);
    // The copy's tone is kept. An accepted copy is joined with a full stop, a rejected one with
    // the phrase that it still failed.
    return {reason.tone, copy.accepted ? done + "。" + reason.text : done + "，但调整后的照片仍未通过：" + reason.text};
}

}  // namespace velmora::texts
