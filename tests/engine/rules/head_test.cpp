// The head rule: where the crown is found on drawn portraits, and which reasons the measured head
// gives against the bounds.
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "rules/head.h"

namespace velmora {
namespace {

// ---- Reasons against the bounds --------------------------------------------------------------

HeadMeasure Found(double headShare, double crownMargin)
{
    HeadMeasure head;
    head.crown = CrownState::Found;
    head.headShare = headShare;
    head.crownMargin = crownMargin;
    return head;
}

HeadMeasure WithCrown(CrownState state)
{
    HeadMeasure head = Found(0.3, 0.0);  // figures a found crown would fail on
    head.crown = state;
    return head;
}

struct ReasonCase {
    const char* name;
    HeadMeasure head;
    HeadBounds bounds;
    std::vector<Finding> findings;
};

const HeadBounds kBounds{0.62f, 0.75f, 0.03f, 0.12f};

class HeadReasonsTable : public testing::TestWithParam<ReasonCase> {};

TEST_P(HeadReasonsTable, NameWhatFailsInOrder)
{
    const ReasonCase& c = GetParam();
    std::vector<Finding> findings;
    for (const Reason& reason : HeadReasons(c.head, c.bounds))
        findings.push_back(reason.finding);
    EXPECT_EQ(findings, c.findings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadReasonsTable,
    testing::Values(
        ReasonCase{"InsideBoth", Found(0.67, 0.075), kBounds, {}},
        ReasonCase{"SmallHead", Found(0.55, 0.075), kBounds, {Finding::HeadTooSmall}},
        ReasonCase{"LargeHead", Found(0.80, 0.075), kBounds, {Finding::HeadTooLarge}},
        ReasonCase{"AtTheBoundIsOutside", Found(0.62f, 0.12f), kBounds, {Finding::HeadTooSmall, Finding::CrownTooFar}},
        ReasonCase{"CrownTight", Found(0.67, 0.01), kBounds, {Finding::CrownTooClose}},
        ReasonCase{"SmallAndLow", Found(0.50, 0.30), kBounds, {Finding::HeadTooSmall, Finding::CrownTooFar}},
        // A cut crown says nothing about the head's height: only the cut is told.
        ReasonCase{"CutOff", WithCrown(CrownState::CutOff), kBounds, {Finding::CrownCutOff}},
        // Could not assess is not a bad photo: no reason here; the check notes it apart.
        ReasonCase{"Unclear", WithCrown(CrownState::Unclear), kBounds, {}},
        ReasonCase{"OpenBounds", Found(0.2, 0.9), HeadBounds{{}, 0.75f, {}, {}}, {}},
        ReasonCase{"OnlyUpperBound", Found(0.9, 0.0), HeadBounds{{}, 0.75f, {}, {}}, {Finding::HeadTooLarge}},
        ReasonCase{"CutWithOpenBounds", WithCrown(CrownState::CutOff), HeadBounds{{}, {}, {}, 0.5f}, {Finding::CrownCutOff}}),
    [](const testing::TestParamInfo<ReasonCase>& param) { return param.param.name; });

TEST(HeadReasons, CarryTheFigureTheBoundsAndTheKey)
{
    const std::vector<Reason> reasons = HeadReasons(Found(0.55, 0.01), kBounds);
    ASSERT_EQ(reasons.size(), 2u);
    EXPECT_DOUBLE_EQ(reasons[0].measured, 0.55);
    EXPECT_EQ(reasons[0].low, 0.62f);
    EXPECT_EQ(reasons[0].high, 0.75f);
    EXPECT_EQ(reasons[0].direction, Direction::Raise);
    EXPECT_EQ(reasons[0].key, "head_h_min");
    EXPECT_EQ(reasons[1].key, "crown_min");
    EXPECT_EQ(reasons[1].direction, Direction::Raise);
}

// ---- The crown on drawn portraits ------------------------------------------------------------

// A 295 x 413 portrait on a plain light backdrop: dark hair from `crown` down, a skin-coloured
// face inside it, and the face box the detector would give.
struct Drawn {
    Image photo;
    cv::Rect face;
};

Drawn DrawPortrait(int crown, cv::Scalar backdrop = {235, 235, 235})
{
    Drawn d{Image(413, 295, CV_8UC3, backdrop), {}};
    const int headHeight = 280;
    const cv::Point centre(147, crown + headHeight / 2);
    cv::ellipse(d.photo, centre, {95, headHeight / 2}, 0, 0, 360, {30, 30, 40}, cv::FILLED);   // hair
    cv::ellipse(d.photo, centre + cv::Point(0, 30), {75, 105}, 0, 0, 360, {120, 150, 200}, cv::FILLED);  // face
    cv::rectangle(d.photo, {40, crown + headHeight - 10, 215, 413}, {60, 60, 60}, cv::FILLED);  // shoulders
    d.face = cv::Rect(147 - 70, crown + 85, 140, 140);
    return d;
}

TEST(MeasureHead, FindsTheCrownBelowPlainBackdrop)
{
    for (const int crown : {12, 30, 55}) {
        const Drawn d = DrawPortrait(crown);
        const HeadMeasure head = MeasureHead(d.photo, d.face);
        ASSERT_EQ(head.crown, CrownState::Found) << crown;
        EXPECT_NEAR(head.crownRow, crown, 2) << crown;
        EXPECT_NEAR(head.crownMargin, crown / 413.0, 0.005) << crown;
        EXPECT_GT(head.chinRow, d.face.y + d.face.height / 2) << crown;
        EXPECT_NEAR(head.headShare, (head.chinRow - head.crownRow) / 413.0, 1e-9) << crown;
    }
}

TEST(MeasureHead, TellsAHeadRunningOutAtTheTop)
{
    for (const int crown : {-40, -12, -1}) {
        const Drawn d = DrawPortrait(crown);
        EXPECT_EQ(MeasureHead(d.photo, d.face).crown, CrownState::CutOff) << crown;
    }
}

TEST(MeasureHead, SaysSoWhenTheBackdropAboveTheHeadIsNotPlain)
{
    Drawn d = DrawPortrait(40);
    // A shelf of dark and light books across the top, behind the head.
    std::mt19937 random(7);
    for (int x = 0; x < d.photo.cols; x += 9)
        cv::rectangle(d.photo, {x, 0, 9, 35}, cv::Scalar::all(static_cast<double>(random() % 2 ? 20 : 235)), cv::FILLED);
    EXPECT_EQ(MeasureHead(d.photo, d.face).crown, CrownState::Unclear);
}

TEST(MeasureHead, NeverGuessesOnAFaceBoxOutsideThePhoto)
{
    const Drawn d = DrawPortrait(30);
    for (const cv::Rect face : {cv::Rect(-500, -500, 10, 10), cv::Rect(290, 0, 40, 40), cv::Rect(0, 500, 50, 50)})
        EXPECT_NE(MeasureHead(d.photo, face).crown, CrownState::Found) << face;
}

}  // namespace
}  // namespace velmora
