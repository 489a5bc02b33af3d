// The Chinese texts as every front end shows them: figures rounded the same way under any
// locale, and the words of findings, advisories and fix outcomes with those figures in place.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decimal_comma_locale.h"
#include "velmora/texts/figures.h"
#include "velmora/texts/fix_words.h"
#include "velmora/texts/reason_words.h"
#include "velmora/texts/size_words.h"

using namespace velmora;
using namespace velmora::texts;

namespace {

// Settings that allow white, blue and red, with a pixel minimum of 294 × 412.
CheckSettings Calibrated()
{
    // Only bgc and the two minima are set. The expectations below word the minimum as 295 × 413,
    // one above each stored value.
    CheckSettings settings;
    settings.bgc = 1;
    settings.min_width = 294;
    settings.min_height = 412;
    return settings;
}

// The key is left empty. Leaving low or high unset stands for a missing limit: the "no upper
// limit" case below is worded with only the minimum.
Reason Found(Finding finding, double measured, std::optional<double> low = {}, std::optional<double> high = {})
{
    return {.finding = finding, .measured = measured, .low = low, .high = high, .key = {}};
}

// failing and strip are pixel counts whose ratio is worded as a share. For example, 400 of 1000
// reads as about 40%, while 3 of 1000 reads as individual pixels.
BackgroundFault Fault(BackgroundTest test, double measured, double limit, Strip side, int failing, int strip)
{
    return {.test = test, .measured = measured, .limit = limit, .key = {}, .bands = {}, .side = side,
            .failingPixels = failing, .stripPixels = strip};
}

}  // namespace

TEST(Figures, RoundHalvesAwayFromZeroOnTheExactValue)
{
    // Each case names the formatter it exercises, so one loop checks both through the same
    // function-pointer signature.
    struct Case {
        std::string (*format)(double, int);
        double value;
        int digits;  // decimals, or significant digits
        const char* text;
    };
    // Ties round away from zero only where the double is an exact half. 0.125 gives 0.13 where a
    // ties-to-even rule would give 0.12, while 0.045, stored just below the half, gives 0.04. -0.0
    // loses its sign.
    const Case cases[] = {
        {FixedPoint, 0.125, 2, "0.13"},  // a true half in binary
        {FixedPoint, 0.625, 2, "0.63"},
        {FixedPoint, 2.5, 0, "3"},
        {FixedPoint, -1.25, 1, "-1.3"},
        {FixedPoint, 0.045, 2, "0.04"},  // stored just below the half
        {FixedPoint, 0.999, 2, "1.00"},  // the carry reaches the whole part
        {FixedPoint, 99.96, 1, "100.0"},
        {FixedPoint, -0.0, 2, "0.00"},
        {FixedPoint, 1e21, 0, "1000000000000000000000"},
        {FixedPoint, 7.0, 3, "7.000"},
        // Significant digits drop trailing zeros and take the exponent form far from 1.
        {Significant, 0.7, 3, "0.7"},
        {Significant, 7.0, 3, "7"},
        {Significant, 100.0, 3, "100"},
        {Significant, 12.5, 2, "13"},
        {Significant, -0.25, 1, "-0.3"},
        {Significant, 1234.0, 3, "1.23e+03"},
        {Significant, 999.5, 3, "1e+03"},  // rounding up adds a digit
        {Significant, 0.0001, 3, "0.0001"},
        {Significant, 0.00001234, 3, "1.23e-05"},
        {Significant, 0.0, 3, "0"},
    };
    // The streamed value and digit count identify which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.format(c.value, c.digits), c.text) << c.value << " to " << c.digits;
}

TEST(Figures, PercentAndFraction)
{
    // Percent keeps one decimal and drops a trailing ".0". So 0.62 → 62.0 → "62%", 0.0625 → 6.25 →
    // "6.3%" (half away from zero), and 0.99999 → 99.999 → "100%".
    EXPECT_EQ(Percent(0.62), "62%");
    EXPECT_EQ(Percent(1.0 / 3.0), "33.3%");
    EXPECT_EQ(Percent(0.0625), "6.3%");
    EXPECT_EQ(Percent(0.99999), "100%");
    EXPECT_EQ(Percent(0.00049), "0%");
    // Two decimals, or three where two would read as the limit.
    EXPECT_EQ(Fraction(0.62, 0.7), "0.62");
    // 0.699 to two places is 0.70, the same text as the limit, so a third place is shown. 0.125
    // gives 0.13 against the limit's 0.12, so two places suffice.
    EXPECT_EQ(Fraction(0.699, 0.7), "0.699");
    EXPECT_EQ(Fraction(0.7049, 0.7), "0.705");
    EXPECT_EQ(Fraction(0.125, 0.12), "0.13");
}

TEST(Figures, IgnoreTheProcessLocale)
{
    // A GUI toolkit sets the C locale from the environment; a decimal comma must not follow.
    const DecimalCommaLocale comma;
    // The test is skipped rather than failed when the comma locale cannot be built, since without
    // one it proves nothing.
    if (!comma.Active())
        GTEST_SKIP() << "localedef or the de_DE locale source (package locales) is missing";
    // This probe confirms that snprintf now writes a comma, so the expectations after it show that
    // the formatters don't follow the C locale.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale really has a comma";
    EXPECT_EQ(FixedPoint(0.125, 2), "0.13");
    EXPECT_EQ(Significant(1234.0, 3), "1.23e+03");
    EXPECT_EQ(Percent(1.0 / 3.0), "33.3%");
    EXPECT_EQ(FileSizeText(3277), "3.2 KB");
}

TEST(SizeWords, LimitsAreNeverRoundedAndSizesAre)
{
    struct Case {
        long long kib;
        const char* text;
    };
    // Limits in KiB are written exactly: 1024 becomes 1 MB, but 1500 is no multiple of 1024 and
    // stays in KB rather than reading as 1.5 MB.
    const Case limits[] = {{4, "4 KB"}, {1024, "1 MB"}, {10240, "10 MB"}, {1500, "1500 KB"}, {0, "0 KB"}};
    for (const Case& c : limits)
        EXPECT_EQ(KibibyteLimitText(c.kib), c.text) << c.kib;

    struct Bytes {
        std::uintmax_t bytes;
        const char* limit;
        const char* size;
    };
    // A byte limit moves up a unit only when it divides exactly: 3277 stays in bytes, and 11010048
    // = 10752 × 1024 stays in KB. File sizes instead round to one decimal: 3277 / 1024 ≈ 3.2 KB,
    // and 11010048 / 1048576 = 10.5 MB.
    const Bytes sizes[] = {
        {0, "0 字节", "0 字节"},
        {512, "512 字节", "512 字节"},
        {1024, "1 KB", "1 KB"},
        {3277, "3277 字节", "3.2 KB"},
        {4096, "4 KB", "4 KB"},
        {10485760, "10 MB", "10 MB"},
        {11010048, "10752 KB", "10.5 MB"},
    };
    for (const Bytes& c : sizes) {
        EXPECT_EQ(ByteLimitText(c.bytes), c.limit) << c.bytes;
        EXPECT_EQ(FileSizeText(c.bytes), c.size) << c.bytes;
    }
}

TEST(ReasonWords, FindingsCarryTheirFigures)
{
    struct Case {
        const char* name;
        CheckOutcome outcome;  // the first reason is the one worded
        const char* text;
    };
    // add returns a reference to the outcome just pushed so a case can set storedSize and similar
    // fields. That reference is used only before the next push_back, which may reallocate the
    // vector.
    std::vector<Case> cases;
    const auto add = [&cases](const char* name, const char* text, std::vector<Reason> reasons) -> CheckOutcome& {
        cases.push_back({name, {}, text});
        cases.back().outcome.reasons = std::move(reasons);
        return cases.back().outcome;
    };
    // The file is one byte over 10485760. A rounded size would read as the limit itself, so both
    // the size and the limit are given in bytes.
    add("a size past the limit by a byte is told in bytes",
        "文件过大：10485761 字节，应在 4 KB–10 MB 之间（10485760 字节）",
        {Found(Finding::FileTooLarge, 10485761, 4096, 10485760)});
    // 3000 bytes is 2.93 KB, shown as 2.9 KB. The next case, without a high limit, words only the
    // minimum.
    add("a small file", "文件过小：2.9 KB，应在 4 KB–10 MB 之间", {Found(Finding::FileTooSmall, 3000, 4096, 10485760)});
    add("no upper limit", "文件过小：2.9 KB，应至少 4 KB", {Found(Finding::FileTooSmall, 3000, 4096)});
    // With both TooNarrow and TooShort, both minima are named, each one above the settings' value.
    // With TooNarrow alone, only the width is named. The photo's size comes from storedSize, not
    // from the measured figures.
    add("short of both sides", "像素过少：照片 200 × 300，应至少 295 × 413 像素",
        {Found(Finding::TooNarrow, 200, 294), Found(Finding::TooShort, 300, 412)})
        .storedSize = cv::Size(200, 300);
    add("narrow only", "像素过少：照片 200 × 500，宽应至少 295 像素", {Found(Finding::TooNarrow, 200, 294)}).storedSize =
        cv::Size(200, 500);
    {
        // A square photo with orientation set gets the rotate-and-resave advice. The measured 1.0
        // does not appear in the text.
        CheckOutcome& square = add("square under a rotation tag",
                                   "照片为正方形 400 × 400（带旋转标记，看图软件会竖着显示），请旋转后另存再打开",
                                   {Found(Finding::NotUpright, 1.0)});
        square.storedSize = cv::Size(400, 400);
        square.orientation = 6;
    }
    // 425 / 200 = 2.125, an exact half, is worded as 2.13.
    add("elongated, its ratio rounded", "照片过于细长：200 × 425，高宽比 2.13，应小于 2",
        {Found(Finding::TooElongated, 2.125)})
        .storedSize = cv::Size(200, 425);
    // 0.699 to two places equals the 0.70 limit, so Fraction shows three places. 400 failing
    // pixels of a 1000-pixel strip read as about 40%.
    add("dark corner just under the limit", "背景：左上角约 40% 偏暗（亮度 0.699，白色背景需高于 0.70）",
        {Found(Finding::BackgroundNotPlain, 0)})
        .backgroundFault = Fault(BackgroundTest::TooDark, 0.699, 0.7, Strip::Left, 400, 1000);
    // With only 3 of 1000 pixels failing, the share gives way to the phrase for individual pixels.
    // 0.35 against 0.10 needs only two places.
    add("a speck of tint", "背景：右上角个别像素偏色（饱和度 0.35，白色背景需低于 0.10）",
        {Found(Finding::BackgroundNotPlain, 0)})
        .backgroundFault = Fault(BackgroundTest::Tinted, 0.35, 0.1, Strip::Right, 3, 1000);
    {
        // The expected text reads bands as a red upper bound of 18 and a blue range of 210 to 252.
        // The measured hue 169.6 is shown rounded to 170°.
        BackgroundFault hue = Fault(BackgroundTest::HueOutsideBands, 169.6, 0, Strip::Right, 1000, 1000);
        hue.bands = {18.0, 210.0, 252.0};
        add("hue in neither band", "背景：右上角整片既不是蓝色也不是红色（色相 170°，蓝色需 210°–252°，红色需不超过 18°）",
            {Found(Finding::BackgroundNotPlain, 0)})
            .backgroundFault = hue;
    }
    {
        // Row and column count from zero, so row 3 is worded as the 4th row. For the right strip
        // the column counts from the right edge: in a 295-wide photo, column 290 is fifth from the
        // last column, 294.
        BackgroundPixel pixel;
        pixel.row = 3;
        pixel.column = 290;
        pixel.strip = Strip::Right;
        add("a pixel counted from the right edge", "背景：右上角第 4 行倒数第 5 列不是白、蓝或红色",
            {Found(Finding::BackgroundNotPlain, 0)})
            .backgroundFailure = pixel;
    }
    add("two faces", "检测到 2 张人脸，照片中只能有一个人", {Found(Finding::SeveralFaces, 2)});
    add("face too low", "头部过低：下巴以下占照片高度 62%，应在 65%–80% 之间", {Found(Finding::FaceTooLow, 0.62, 0.65, 0.8)});
    // FaceTooSmall carries 0.7 yet reads as 30%. The text gives 1 − measured as the share of the
    // width, with the limits shown as given.
    add("face too small, told as the width it takes", "头部过小：人脸宽度占照片 30%，应在 40%–60% 之间",
        {Found(Finding::FaceTooSmall, 0.7, 0.4, 0.6)});
    add("crown cut off", "头顶被裁切：头顶在照片上沿之外", {Found(Finding::CrownCutOff, 0)});
    // Float limits such as 0.62f are not exactly 0.62, but one-decimal rounding still shows 62%.
    add("head too small, hair included", "头部（含头发）占照片高度 55%，应在 62%–75% 之间",
        {Found(Finding::HeadTooSmall, 0.55, 0.62f, 0.75f)});
    add("head too large", "头部（含头发）占照片高度 78.5%，应在 62%–75% 之间",
        {Found(Finding::HeadTooLarge, 0.785, 0.62f, 0.75f)});
    // 0.012 gives 1.2%, and 0.03f gives 3% once the ".0" is dropped.
    add("crown too close to the top", "头顶上方留白占照片高度 1.2%，应在 3%–12% 之间",
        {Found(Finding::CrownTooClose, 0.012, 0.03f, 0.12f)});
    add("head sitting low", "头顶上方留白占照片高度 20%，应在 3%–12% 之间", {Found(Finding::CrownTooFar, 0.2, 0.03f, 0.12f)});
    // The measured ratio 1.05 is worded as a 5% vertical stretch.
    add("stretched when saved", "注意：比例与 295 × 413 不同，保存时会纵向拉伸 5%", {Found(Finding::StretchedOnSave, 1.05)});
    // Undecodable is worded by its decodeFailure; Truncated gets the incomplete-file sentence.
    add("cut short", "照片文件不完整（可能复制或下载中断），请重新导出", {Found(Finding::Undecodable, 0)}).decodeFailure =
        DecodeFailure::Truncated;
    add("normalised only", "已调整为 295 × 413 像素（当前设置不做检查），可点击“保存照片”",
        {Found(Finding::AcceptedNormalised, 0)});

    // Only the first reason of each outcome is worded here. DescribeOutcome below covers further
    // findings.
    for (const Case& c : cases)
        EXPECT_EQ(WordReason(c.outcome.reasons.front(), c.outcome, Calibrated()), c.text) << c.name;
}

// The loop covers every integer value from Accepted to HeadNotMeasured. A measured 1.5 with no
// limits and an empty outcome is the least each wording must handle.
TEST(ReasonWords, EveryFindingIsWorded)
{
    // A finding the engine adds later must not leave the line empty.
    for (int finding = int(Finding::Accepted); finding <= int(Finding::HeadNotMeasured); ++finding)
        EXPECT_FALSE(WordReason(Found(Finding(finding), 1.5), CheckOutcome{}, Calibrated()).empty()) << finding;
}

TEST(ReasonWords, AdvisoriesNameFiguresAndAdvice)
{
    struct Case {
        Advisory advisory;
        AdvisoryWords words;
    };
    // -9.14 reads as 9.1°, with the sign dropped. Brightness keeps one decimal, even a trailing
    // zero (251.04 → 251.0). The 247.5 limit rounds half away to 248, and shares such as 0.1534
    // read as 15.3%.
    const Case cases[] = {
        {{AdvisoryKind::HeadTilted, -9.14, 7, Direction::Lower}, {"头部歪斜", "双眼连线倾斜 9.1°，应不超过 7°", "请摆正头部"}},
        {{AdvisoryKind::FaceTooDark, 85.25, 90, Direction::Raise},
         {"面部偏暗", "亮部 85.3，应至少 90", "请加强照明或增加曝光"}},
        {{AdvisoryKind::FaceTooBright, 251.04, 247.5, Direction::Lower},
         {"面部过亮", "亮部 251.0，应低于 248", "请减弱照明或降低曝光"}},
        {{AdvisoryKind::Blurred, 0.1534, 0.185, Direction::Raise},
         {"面部不够清晰", "细节 15.3%，应至少 18.5%", "请对准双眼对焦，拿稳相机"}},
        {{AdvisoryKind::BusyBackground, 0.081, 0.065, Direction::Lower},
         {"头部周围背景杂乱", "8.1% 有明显轮廓，应不超过 6.5%", "请在纯色墙前拍摄"}},
    };
    for (const Case& c : cases) {
        const AdvisoryWords words = WordAdvisory(c.advisory);
        EXPECT_EQ(words.name, c.words.name);
        EXPECT_EQ(words.figures, c.words.figures) << c.words.name;
        EXPECT_EQ(words.advice, c.words.advice) << c.words.name;
    }
    // This loop checks every kind from Blurred to BusyBackground by integer value, so that none
    // leaves a field empty.
    for (int kind = int(AdvisoryKind::Blurred); kind <= int(AdvisoryKind::BusyBackground); ++kind) {
        const AdvisoryWords words = WordAdvisory({AdvisoryKind(kind), 0.5, 0.25, Direction::Lower});
        EXPECT_TRUE(!words.name.empty() && !words.figures.empty() && !words.advice.empty()) << kind;
    }
}

TEST(ReasonWords, OutcomeNamesFurtherFindingsAndAdvisories)
{
    // The expected text gives the first reason in full, then a line naming the further findings,
    // then each further finding's own sentence, and the advisory last. BackgroundNotPlain without
    // a fault gets the general background sentence.
    CheckOutcome outcome;
    outcome.reasons = {Found(Finding::FaceTooLow, 0.62, 0.65, 0.8)};
    outcome.further = {Found(Finding::FaceTooSmall, 0.7, 0.4, 0.6), Found(Finding::BackgroundNotPlain, 0)};
    outcome.advisories = {{AdvisoryKind::HeadTilted, 9.14, 7, Direction::Lower}};
    EXPECT_EQ(DescribeOutcome(outcome, Calibrated()),
              (ReasonWords{ReasonTone::Failure, "头部过低：下巴以下占照片高度 62%，应在 65%–80% 之间\n"
                                                "另外：头部过小、背景不是单一纯色\n"
                                                "头部过小：人脸宽度占照片 30%，应在 40%–60% 之间\n"
                                                "背景不是单一纯色，应为白、蓝或红色\n"
                                                "注意：头部歪斜（双眼连线倾斜 9.1°，应不超过 7°，请摆正头部）"}));

    // An accepted outcome that carries advisories takes the Warning tone, with the advisory's
    // figures and advice on a second line.
    CheckOutcome accepted;
    accepted.accepted = true;
    accepted.reasons = {Found(Finding::Accepted, 0)};
    accepted.advisories = outcome.advisories;
    EXPECT_EQ(DescribeOutcome(accepted, Calibrated()),
              (ReasonWords{ReasonTone::Warning, "审核通过，但请注意：头部歪斜\n双眼连线倾斜 9.1°，应不超过 7°，请摆正头部"}));
}

TEST(FixWords, DoneAndRefused)
{
    struct Done {
        bool cropped;
        bool turned;
        CheckStage failedAt;
        const char* text;
    };
    // The re-compression phrase appears only when the original failed at the FileSize stage. With
    // no crop, turn or re-compression, the text falls back to re-saving at the standard size.
    const Done done[] = {
        {true, true, CheckStage::Face, "已按标准构图裁剪并旋转"},
        {true, false, CheckStage::FileSize, "已按标准构图裁剪，并重新压缩以符合文件大小要求"},
        {false, true, CheckStage::Face, "已旋转"},
        {false, false, CheckStage::FileSize, "已重新压缩以符合文件大小要求"},
        {false, false, CheckStage::Face, "已按标准尺寸重新保存"},
    };
    for (const Done& c : done) {
        PhotoFix fix;
        if (c.cropped)
            fix.crop = cv::Rect(0, 0, 10, 14);
        if (c.turned)
            fix.turnedBy = 6;
        CheckOutcome original;
        original.stage = c.failedAt;
        EXPECT_EQ(FixDoneText(fix, original), c.text);
    }

    // The face count in the refusal text comes from fix.faces.
    PhotoFix several;
    several.refusal = FixRefusal::SeveralFaces;
    several.faces = 3;
    EXPECT_EQ(FixRefusedText(several), "无法自动调整：整张照片中检测到 3 张人脸，只能有一人");
    PhotoFix notOffered;
    notOffered.refusal = FixRefusal::NotOffered;
    EXPECT_EQ(FixRefusedText(notOffered), "无法自动调整这张照片");
    EXPECT_EQ(kFixActionLabel, "自动调整");
}

TEST(FixWords, DescribeFixLeadsWithTheStepsThenTheCopysVerdict)
{
    CheckOutcome original;
    original.stage = CheckStage::Face;
    PhotoFix fix;
    fix.crop = cv::Rect(0, 0, 10, 14);
    // emplace gives the fix an outcome for its copy. The crop makes the fix count as made, so that
    // outcome is worded.
    CheckOutcome& copy = fix.outcome.emplace();
    copy.accepted = true;
    copy.reasons = {Found(Finding::Accepted, 0)};
    const ReasonWords accepted = DescribeOutcome(copy, Calibrated());
    EXPECT_EQ(DescribeFix(fix, original, Calibrated()),
              (ReasonWords{accepted.tone, "已按标准构图裁剪。" + accepted.text}));

    // The copy is reset in place, so the same fix now carries a rejected outcome. The tone becomes
    // Failure, and the still-not-passed wording joins the steps to the copy's text.
    copy = {};
    copy.stage = CheckStage::Face;
    copy.reasons = {Found(Finding::FaceTooLow, 0.45)};
    const ReasonWords rejected = DescribeOutcome(copy, Calibrated());
    EXPECT_EQ(DescribeFix(fix, original, Calibrated()),
              (ReasonWords{ReasonTone::Failure, "已按标准构图裁剪，但调整后的照片仍未通过：" + rejected.text}));

    // A refused fix carries no outcome, so only the refusal sentence is given.
    PhotoFix refused;
    refused.refusal = FixRefusal::HeadAtEdge;
    EXPECT_EQ(DescribeFix(refused, original, Calibrated()),
              (ReasonWords{ReasonTone::Failure, "无法自动调整：头部离照片边缘太近，无法按标准构图裁剪"}));
}
