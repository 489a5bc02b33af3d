// The head rule: where the crown is found on drawn heads over studio backdrops and on committed
// photos, and which reasons the measured head gives against the bounds.
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "rules/face.h"
#include "rules/head.h"
#include "velmora/photo_checker.h"
#include "velmora/settings.h"

namespace fs = std::filesystem;

namespace velmora {

void PrintTo(CrownState s, std::ostream* os)
{
    switch (s) {
    case CrownState::Found: *os << "Found"; return;
    case CrownState::CutOff: *os << "CutOff"; return;
    case CrownState::Unclear: *os << "Unclear"; return;
    }
    *os << "CrownState(" << static_cast<int>(s) << ")";
}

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
        // Both bounds are inclusive.
        ReasonCase{"AtTheBounds", Found(0.62f, 0.12f), kBounds, {}},
        ReasonCase{"JustPastTheBounds", Found(0.6199, 0.1201), kBounds, {Finding::HeadTooSmall, Finding::CrownTooFar}},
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
    EXPECT_TRUE(reasons[0].lowInclusive && reasons[0].highInclusive);
    EXPECT_EQ(reasons[0].key, "head_h_min");
    EXPECT_EQ(reasons[1].key, "crown_min");
    EXPECT_EQ(reasons[1].direction, Direction::Raise);
}

// ---- The crown on drawn heads -----------------------------------------------------------------

const fs::path kProgramDir = VELMORA_PROGRAM_DIR;
const fs::path kFixturesDir = VELMORA_FIXTURES_DIR;

// A drawn head on a studio backdrop, in the normalised size: the hair an ellipse whose top is
// at `crown`, the face a skin ellipse below it; the face box where the detector puts it.
struct Scene {
    const char* name;
    cv::Scalar backdrop;  // BGR
    cv::Scalar hair;
    int crown;            // top row of the hair; negative: above the photo
    double vignette = 0;  // darkening at the corners, share of the brightness
    double gradient = 0;  // darkening from left to right, share of the brightness
    double noise = 0;     // sensor noise sigma, levels
    bool busy = false;    // a patterned wall instead of a plain backdrop
    CrownState state;
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

const cv::Size kPhoto{295, 413};
// The box of a head 67 % of the height: the box top some 0.25 of the head below the crown.
cv::Rect FaceBox(int crown) { return {88, crown + 70, 120, 120}; }

cv::Mat Draw(const Scene& s)
{
    cv::Mat photo(kPhoto, CV_32FC3, s.backdrop);
    if (s.busy)
        for (int x = 0; x < kPhoto.width; x += 12)
            cv::rectangle(photo, cv::Rect(x, 0, 6, kPhoto.height), s.backdrop * 0.55, cv::FILLED);
    cv::Mat gain(kPhoto, CV_32F);
    for (int y = 0; y < kPhoto.height; ++y)
        for (int x = 0; x < kPhoto.width; ++x) {
            const double dx = (x - kPhoto.width / 2.0) / kPhoto.width, dy = (y - kPhoto.height / 2.0) / kPhoto.height;
            gain.at<float>(y, x) = static_cast<float>((1 - s.vignette * 2 * (dx * dx + dy * dy)) *
                                                      (1 - s.gradient * (double(x) / kPhoto.width)));
        }
    cv::Mat gain3;
    cv::merge(std::vector<cv::Mat>(3, gain), gain3);
    photo = photo.mul(gain3);
    const cv::Rect box = FaceBox(s.crown);
    const cv::Point centre(box.x + box.width / 2, s.crown + 140);
    cv::ellipse(photo, centre, cv::Size(105, 140), 0, 0, 360, s.hair, cv::FILLED);
    // The forehead starts at the box's top, where the detector places it on a low hairline.
    cv::ellipse(photo, cv::Point(centre.x, box.y - 2 + 85), cv::Size(62, 85), 0, 0, 360, cv::Scalar(150, 170, 215),
                cv::FILLED);
    cv::rectangle(photo, cv::Rect(40, box.y + box.height + 60, 215, kPhoto.height), s.hair * 0.5, cv::FILLED);
    if (s.noise > 0) {
        cv::Mat noise(kPhoto, CV_32FC3);
        cv::RNG rng(7);
        rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(s.noise));
        photo += noise;
    }
    cv::Mat bytes;
    photo.convertTo(bytes, CV_8UC3);
    // Through a JPEG, as photos arrive.
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", bytes, jpeg, {cv::IMWRITE_JPEG_QUALITY, 80});
    return cv::imdecode(jpeg, cv::IMREAD_COLOR);
}

const cv::Scalar kWhite{250, 250, 250}, kBlue{219, 142, 67}, kRed{30, 20, 200};
const cv::Scalar kDarkHair{30, 35, 40}, kGreyHair{200, 200, 200}, kBlondHair{150, 200, 225};

class CrownScene : public testing::TestWithParam<Scene> {};

TEST_P(CrownScene, TellsFoundCutAndUnassessable)
{
    const Scene& s = GetParam();
    const CrownFinding found = FindCrown(Draw(s), FaceBox(s.crown));
    EXPECT_EQ(found.state, s.state);
    if (s.state == CrownState::Found)
        EXPECT_NEAR(found.row, s.crown, 3);
    else
        EXPECT_EQ(found.row, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Backdrops, CrownScene,
    testing::Values(Scene{"white_dark_hair", kWhite, kDarkHair, 30, 0, 0, 0, false, CrownState::Found},
                    Scene{"blue_dark_hair_vignette_noise", kBlue, kDarkHair, 30, 0.10, 0, 3, false, CrownState::Found},
                    Scene{"red_dark_hair_gradient", kRed, kDarkHair, 45, 0, 0.08, 2, false, CrownState::Found},
                    Scene{"white_grey_hair_vignette", kWhite, kGreyHair, 20, 0.10, 0.05, 2, false, CrownState::Found},
                    Scene{"white_blond_hair", kWhite, kBlondHair, 35, 0.06, 0, 2, false, CrownState::Found},
                    Scene{"crown_just_under_the_edge", kBlue, kDarkHair, 4, 0.08, 0, 2, false, CrownState::Found},
                    Scene{"crown_at_the_edge", kWhite, kDarkHair, 0, 0, 0, 2, false, CrownState::CutOff},
                    Scene{"crown_cut_by_5_percent", kWhite, kDarkHair, -21, 0.08, 0.05, 2, false, CrownState::CutOff},
                    Scene{"crown_cut_on_red", kRed, kDarkHair, -40, 0, 0, 2, false, CrownState::CutOff},
                    Scene{"face_at_the_top", kBlue, kDarkHair, -75, 0, 0, 0, false, CrownState::CutOff},
                    Scene{"hair_the_backdrop_colour", kWhite, kWhite, 30, 0, 0, 2, false, CrownState::Unclear},
                    Scene{"striped_wall", kWhite, kDarkHair, 30, 0, 0, 2, true, CrownState::Unclear}),
    [](const testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

TEST(Crown, UnusableInputIsNotAssessed)
{
    const cv::Mat grey(kPhoto, CV_8UC1, cv::Scalar(200));
    const cv::Mat colour(kPhoto, CV_8UC3, cv::Scalar(250, 250, 250));
    struct Case {
        const char* name;
        cv::Mat photo;
        cv::Rect face;
    };
    for (const Case& c : {Case{"empty", cv::Mat(), {88, 100, 120, 120}}, Case{"grey", grey, {88, 100, 120, 120}},
                          Case{"no box", colour, {88, 100, 0, 0}}, Case{"box off the photo", colour, {400, 100, 120, 120}},
                          Case{"box over the side strips", colour, {-40, 100, 30, 30}}}) {
        const CrownFinding found = FindCrown(c.photo, c.face);
        EXPECT_EQ(found.state, CrownState::Unclear) << c.name;
    }
}

// Real photos of the committed calibration set, where the framing put the crown and the chin:
// the measure lands near them, and a photo with the crown cut off says so.
struct RealPhoto {
    const char* file;
    double head;   // crown to chin over the height; 0 for a cut crown
    double crown;  // free rows above the crown over the height
};

class HeadOfRealPhoto : public testing::TestWithParam<RealPhoto> {};

TEST_P(HeadOfRealPhoto, LandsNearTheFraming)
{
    static std::optional<FaceDetector> detector = FaceDetector::Load(kProgramDir / kFaceCascadeFileName);
    ASSERT_TRUE(detector);
    CheckSettings settings;
    ASSERT_TRUE(ReadCheckSettingsFile(kProgramDir / "setting.ini", settings));
    const cv::Mat source = cv::imread((kFixturesDir / "calibration" / GetParam().file).string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(source.empty());
    cv::Mat photo;
    cv::resize(source, photo, cv::Size(settings.dst_width, settings.dst_height), 0, 0, cv::INTER_LINEAR);
    const std::vector<cv::Rect> faces = detector->Detect(photo, settings.jc_precision);
    ASSERT_EQ(faces.size(), 1u);
    const HeadMeasure m = MeasureHead(photo, faces.front());
    if (GetParam().head == 0) {
        EXPECT_EQ(m.crown, CrownState::CutOff);
        return;
    }
    ASSERT_EQ(m.crown, CrownState::Found);
    EXPECT_NEAR(m.crownMargin, GetParam().crown, 0.02);
    EXPECT_EQ(m.crownRow, std::lround(m.crownMargin * photo.rows));
    EXPECT_NEAR(m.headShare, GetParam().head, 0.05);
    EXPECT_NEAR(m.headShare, (m.chinRow - m.crownRow) / photo.rows, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Calibration, HeadOfRealPhoto,
                         testing::Values(RealPhoto{"standard_collins_white_1.jpg", 0.639, 0.093},
                                         RealPhoto{"standard_collins_red_1.jpg", 0.687, 0.056},
                                         RealPhoto{"standard_hopper_white_1.jpg", 0.634, 0.064},
                                         RealPhoto{"standard_franz_blue_1.jpg", 0.674, 0.054},
                                         RealPhoto{"small_collins_white_3.jpg", 0.453, 0.085},
                                         RealPhoto{"cropped_collins_white_3.jpg", 0, 0}));

}  // namespace
}  // namespace velmora
