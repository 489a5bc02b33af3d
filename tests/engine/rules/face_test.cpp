/*
 * Tests the face stage against the real cascade and the fixture photos, each resized to 295 x 413
 * as the check sequence would hand them over. The fixture cases check the verdict and that
 * InspectFace and CheckFace write only faceOk and positionOk, and the same flags. The detector
 * arguments, unusable photos, PlaceFace's ratio arithmetic and the strictness of its bounds are
 * probed with PinnedSettings, so the shipped setting.ini cannot move them. The cascade tests cover
 * loading from a non-ASCII path, refusing bad files, and separate detectors on two threads
 * agreeing with the shared one.
 */
#include "rules/face.h"
#include "velmora/photo_checker.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace fs = std::filesystem;

// Readable failure messages: gtest finds these by argument-dependent lookup.
namespace velmora {
// Unknown values fall through the switch and are printed as their number.
void PrintTo(FaceResult r, std::ostream* os)
{
    switch (r) {
    case FaceResult::NoSingleFace: *os << "NoSingleFace"; return;
    case FaceResult::BadlyPlacedFace: *os << "BadlyPlacedFace"; return;
    case FaceResult::FaceAccepted: *os << "FaceAccepted"; return;
    }
    *os << "FaceResult(" << static_cast<int>(r) << ")";
}
}  // namespace velmora

namespace {

// Both directories come from macros defined by the build.
const fs::path kProgramDir = VELMORA_PROGRAM_DIR;
const fs::path kFixturesDir = VELMORA_FIXTURES_DIR;

// Fixed ratio bounds (the example values setting.ini ships with), so that a recalibrated
// setting.ini does not move the boundaries these cases probe.
CheckSettings PinnedSettings()
{
    CheckSettings s;
    s.ratio_y_min = 0.07f;
    s.ratio_y_max = 0.30f;
    s.ratio_x_min = 0.20f;
    s.ratio_x_max = 0.52f;
    // Also passed to the detector as its neighbour count, as PassesTheDetectorArguments shows.
    s.jc_precision = 5;
    return s;
}

// One detector for the whole test program, as one thread of the checker would hold it.
FaceDetector& Detector()
{
    // Loaded once on first call; if loading fails, every call throws, failing each test that needs
    // the detector.
    static std::optional<FaceDetector> detector = FaceDetector::Load(kProgramDir / kFaceCascadeFileName);
    if (!detector)
        throw std::runtime_error("the installed cascade does not load");
    return *detector;
}

// A fixture as the check sequence hands it over: decoded and normalised to 295 x 413.
Image Normalised(const std::string& name)
{
    const Image decoded = cv::imread((kFixturesDir / name).string(), cv::IMREAD_COLOR);
    // An unreadable fixture comes back empty, which callers assert against.
    if (decoded.empty())
        return decoded;
    Image normal;
    // The size is fixed here, not taken from the settings' dst_width and dst_height.
    cv::resize(decoded, normal, cv::Size(295, 413), 0, 0, cv::INTER_LINEAR);
    return normal;
}

// A scratch directory removed at the end of the test.
class TempDir {
public:
    // A random number in the name keeps concurrent runs apart; remove_all first clears anything
    // left under the same name.
    explicit TempDir(const std::string& leaf)
        : path_(fs::temp_directory_path() /
                ("velmora_face_" + std::to_string(std::random_device{}()) + "_" + leaf))
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// ---- The fixtures through the real detector and cascade ----

struct FixtureCase {
    const char* file;
    std::size_t faces;
    FaceResult result;
};

void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.file;
}

class FaceFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FaceFixture, GivesItsVerdictAndWritesOnlyItsFlags)
{
    const FixtureCase& c = GetParam();
    const Image photo = Normalised(c.file);
    ASSERT_FALSE(photo.empty()) << c.file;

    // Start from the opposite of what the check should leave, to see every write.
    CheckVerdict verdict;
    // faceOk starts true only where the check should clear it, and positionOk true except where it
    // should be set, so any write shows up.
    verdict.faceOk = c.result == FaceResult::NoSingleFace;
    verdict.positionOk = c.result != FaceResult::FaceAccepted;
    const CheckVerdict before = verdict;

    const FaceReport report = InspectFace(Detector(), photo, PinnedSettings(), verdict);
    EXPECT_EQ(report.result, c.result);
    EXPECT_EQ(report.faces.size(), c.faces);
    // A placement exists only when exactly one face was found.
    EXPECT_EQ(report.placement.has_value(), c.faces == 1);
    EXPECT_EQ(verdict.faceOk, c.faces == 1);
    if (c.faces == 1)
        EXPECT_EQ(verdict.positionOk, c.result == FaceResult::FaceAccepted);
    else
        EXPECT_EQ(verdict.positionOk, before.positionOk) << "positionOk must stay untouched";
    EXPECT_EQ(verdict.jpeg, before.jpeg);
    EXPECT_EQ(verdict.backgroundOk, before.backgroundOk);

    // CheckFace on a copy of the starting verdict must return the same result and leave flags
    // equal to InspectFace's.
    CheckVerdict again = before;
    EXPECT_EQ(CheckFace(Detector(), photo, PinnedSettings(), again), c.result);
    EXPECT_EQ(again, verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FaceFixture,
    ::testing::Values(FixtureCase{"id_white.jpg", 1, FaceResult::FaceAccepted},
                      FixtureCase{"id_blue.jpg", 1, FaceResult::FaceAccepted},
                      FixtureCase{"two_faces.jpg", 2, FaceResult::NoSingleFace},
                      FixtureCase{"no_face.jpg", 0, FaceResult::NoSingleFace},
                      FixtureCase{"face_low.jpg", 1, FaceResult::BadlyPlacedFace},
                      FixtureCase{"face_large.jpg", 1, FaceResult::BadlyPlacedFace}),
    [](const auto& param) {
        // The test name is the file name up to its first dot, e.g. "id_white.jpg" gives
        // "id_white".
        std::string name = param.param.file;
        return name.substr(0, name.find('.'));
    });

TEST(FaceDetection, FaceCountDecidesWhateverTheRatioBounds)
{
    CheckSettings open = PinnedSettings();
    // Infinite bounds let every placement through, so only the face count can refuse.
    open.ratio_y_min = open.ratio_x_min = -std::numeric_limits<float>::infinity();
    open.ratio_y_max = open.ratio_x_max = std::numeric_limits<float>::infinity();
    const struct {
        const char* file;
        FaceResult result;
    } cases[] = {
        {"two_faces.jpg", FaceResult::NoSingleFace},
        {"no_face.jpg", FaceResult::NoSingleFace},
        // Rejected by the shipped bounds only for their placement.
        {"face_low.jpg", FaceResult::FaceAccepted},
        {"face_large.jpg", FaceResult::FaceAccepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CheckVerdict verdict;
        EXPECT_EQ(CheckFace(Detector(), Normalised(c.file), open, verdict), c.result);
    }
}

TEST(FaceDetection, PassesTheDetectorArguments)
{
    const Image photo = Normalised("id_white.jpg");
    ASSERT_FALSE(photo.empty());

    // Faces under 100 pixels are never reported: at 50 % the accepted face (about 95 pixels
    // then) is still found with a smaller minimum, but not with this one.
    Image shrunk(photo.size(), photo.type(), cv::Scalar(255, 255, 255));
    // The 148 x 206 copy sits near the centre: (295 − 148) / 2 = 73.5 truncated to 73, (413 − 206)
    // / 2 = 103.5 truncated to 103.
    cv::resize(photo, shrunk(cv::Rect(73, 103, 148, 206)), cv::Size(148, 206), 0, 0,
               cv::INTER_AREA);
    CheckVerdict verdict;
    const FaceReport small = InspectFace(Detector(), shrunk, PinnedSettings(), verdict);
    EXPECT_EQ(small.result, FaceResult::NoSingleFace);
    EXPECT_TRUE(small.faces.empty());

    // The neighbour count comes from the settings, not a constant.
    CheckSettings strict = PinnedSettings();
    // With 500 neighbours required, even the accepted face is no longer reported.
    strict.jc_precision = 500;
    EXPECT_EQ(CheckFace(Detector(), photo, strict, verdict), FaceResult::NoSingleFace);
}

TEST(FaceDetection, UnusablePhotoFindsNoFace)
{
    const struct {
        const char* what;
        Image photo;
    } cases[] = {
        {"empty", Image()},
        {"one channel", Image(413, 295, CV_8UC1, cv::Scalar(128))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CheckVerdict verdict;
        // Both flags start true: the check must clear faceOk and leave positionOk untouched.
        verdict.faceOk = verdict.positionOk = true;
        EXPECT_EQ(CheckFace(Detector(), c.photo, PinnedSettings(), verdict),
                  FaceResult::NoSingleFace);
        EXPECT_FALSE(verdict.faceOk);
        EXPECT_TRUE(verdict.positionOk);
    }
}

// ---- Ratio arithmetic ----

struct PlacementCase {
    cv::Rect face;
    int dstWidth;
    int dstHeight;
    float ratioY;
    float ratioX;
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.face << " in " << c.dstWidth << "x" << c.dstHeight;
}

class FacePlacementRatios : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(FacePlacementRatios, RoundLikeTheStoredThresholds)
{
    const PlacementCase& c = GetParam();
    CheckSettings s = PinnedSettings();
    s.dst_width = c.dstWidth;
    s.dst_height = c.dstHeight;
    const FacePlacement p = PlaceFace(c.face, s);
    EXPECT_EQ(p.ratioY, c.ratioY);
    EXPECT_EQ(p.ratioX, c.ratioX);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FacePlacementRatios,
    ::testing::Values(
        // cy 160, chin 250.
        PlacementCase{{90, 100, 120, 120}, 295, 413, 0.394673109f, 0.593220353f},
        // cy = trunc(161.5) = 161, chin 251.75.
        PlacementCase{{90, 101, 121, 121}, 295, 413, 0.390435845f, 0.589830518f},
        // The centre 50.5 truncates to 50; rounding to nearest would give 51.
        PlacementCase{{0, 0, 101, 101}, 295, 413, 0.69552058f, 0.657627106f},
        // A width whose ratio differs by one unit when the quotient is taken in single precision.
        PlacementCase{{89, 96, 116, 116}, 295, 413, 0.416464895f, 0.606779635f},
        // The normalised size comes from the settings.
        PlacementCase{{10, 33, 48, 101}, 300, 400, 0.603124976f, 0.839999974f}));

TEST(FacePlacement, AcceptsTheExampleFaceWithTheShippedBounds)
{
    // cy 175, chin 317.5: a face box two thirds of the width, as on a one-inch photo.
    const FacePlacement p = PlaceFace({52, 80, 190, 190}, PinnedSettings());
    EXPECT_TRUE(p.wellPlaced);
    // 95.5 / 413 and 105 / 295 lie inside the pinned bounds 0.07 to 0.30 and 0.20 to 0.52.
    EXPECT_NEAR(p.ratioY, 0.23123, 5e-6);
    EXPECT_NEAR(p.ratioX, 0.35593, 5e-6);
}

TEST(FacePlacement, BoundsAreStrict)
{
    const cv::Rect face(52, 80, 190, 190);
    const FacePlacement exact = PlaceFace(face, PinnedSettings());
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* bound;
        // A pointer to the bound under test, so one loop can set each of the four in turn.
        float CheckSettings::*field;
        float beyond;  // direction in which the bound lets the value through
    } cases[] = {
        {"ratio_y_min", &CheckSettings::ratio_y_min, -inf},
        {"ratio_y_max", &CheckSettings::ratio_y_max, inf},
        {"ratio_x_min", &CheckSettings::ratio_x_min, -inf},
        {"ratio_x_max", &CheckSettings::ratio_x_max, inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        // The y bounds are compared with ratioY and the x bounds with ratioX.
        const bool onY = c.field == &CheckSettings::ratio_y_min || c.field == &CheckSettings::ratio_y_max;
        const float value = onY ? exact.ratioY : exact.ratioX;
        CheckSettings s = PinnedSettings();
        s.*(c.field) = value;
        EXPECT_FALSE(PlaceFace(face, s).wellPlaced) << "a bound equal to the ratio must reject";
        // nextafter moves the bound one float step in the direction that admits the ratio, so the
        // accepting side is probed as tightly as the rejecting one.
        s.*(c.field) = std::nextafter(value, c.beyond);
        EXPECT_TRUE(PlaceFace(face, s).wellPlaced) << "one unit beyond must accept";
    }
}

// ---- The cascade file ----

TEST(FaceCascade, LoadsOnlyAReadableCascade)
{
    // A non-ASCII directory: the file is opened through its native path.
    TempDir dir("程序目录");
    const fs::path cascade = dir.path() / kFaceCascadeFileName;
    const struct {
        const char* what;
        std::function<void()> make;
        bool loads;
    } cases[] = {
        {"the installed cascade", [&] { fs::copy_file(kProgramDir / kFaceCascadeFileName, cascade); }, true},
        {"text that is no cascade",
         [&] { WriteText(cascade, "<?xml version=\"1.0\"?>\n<opencv_storage>\n</opencv_storage>\n"); }, false},
        {"garbage", [&] { WriteText(cascade, std::string(540616, 'x')); }, false},
        {"an empty file", [&] { WriteText(cascade, ""); }, false},
        {"nothing", [] {}, false},
        {"a directory in its place", [&] { fs::create_directory(cascade); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's file or directory, so "nothing" really leaves the path
        // absent.
        fs::remove_all(cascade);
        c.make();
        std::optional<FaceDetector> detector = FaceDetector::Load(cascade);
        // ASSERT stops the loop at the first wrong outcome, so later cases do not run on a bad
        // state.
        ASSERT_EQ(detector.has_value(), c.loads);
        if (detector) {
            // A loaded cascade must behave like the installed one: one face on id_white.jpg with
            // neighbour count 5.
            EXPECT_EQ(detector->Detect(Normalised("id_white.jpg"), 5).size(), 1u);
        }
    }
}

TEST(FaceCascade, DetectorsOnTwoThreadsFindWhatOneFindsAlone)
{
    const std::vector<std::string> files = {"id_white.jpg", "two_faces.jpg", "face_low.jpg", "no_face.jpg"};
    std::vector<std::vector<cv::Rect>> alone;
    for (const std::string& file : files)
        alone.push_back(Detector().Detect(Normalised(file), 5));

    // One result list per thread, each thread loading its own detector rather than sharing the
    // static one.
    std::vector<std::vector<cv::Rect>> together[2];
    std::vector<std::thread> threads;
    for (auto& found : together)
        threads.emplace_back([&files, &found] {
            std::optional<FaceDetector> own = FaceDetector::Load(kProgramDir / kFaceCascadeFileName);
            // If loading fails the rounds are skipped, the list stays empty, and the size check
            // below fails.
            for (int round = 0; round < 3 && own; ++round)
                for (const std::string& file : files)
                    found.push_back(own->Detect(Normalised(file), 5));
        });
    for (auto& thread : threads)
        thread.join();
    for (const auto& found : together) {
        ASSERT_EQ(found.size(), 3 * files.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i], alone[i % files.size()]) << files[i % files.size()];
    }
}

}  // namespace
