// The shipped setting.ini against the calibration photos: real faces framed at standard and at
// clearly wrong geometry, on plain and on cluttered backdrops (tests/fixtures/calibration).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration_manifest.h"
#include "rules/background.h"
#include "rules/face.h"
#include "rules/file_tests.h"
#include "photo_fixtures.h"
#include "velmora/export.h"
#include "velmora/photo_checker.h"

namespace {

using namespace velmora;

// Root of the calibration photos: the manifest is read from here, and each entry's file name is
// relative to it.
const std::filesystem::path kCalibration = Fixture("calibration");

// Tally of photos judged as their class expects; with no photos Rate gives 0, so an empty class
// fails its rate check instead of dividing by zero.
struct Share {
    int hits = 0;
    int total = 0;
    double Rate() const { return total == 0 ? 0.0 : double(hits) / total; }
};

class Calibration : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test walks the manifest and dereferences the detector, so a short manifest or a
        // cascade that fails to load stops the test here.
        ASSERT_GE(Entries().size(), 100u) << "manifest.tsv missing or cut short";
        ASSERT_TRUE(detector.has_value());
    }

    static const std::vector<CalibrationEntry>& Entries()
    {
        // The function-local static reads the manifest once for the whole test program, and every
        // test shares it; the settings and detector below are rebuilt for each test.
        static const std::vector<CalibrationEntry> entries = ReadCalibrationManifest(kCalibration);
        return entries;
    }
    const CheckSettings settings = InstalledSettings();
    std::optional<FaceDetector> detector = FaceDetector::Load(ProgramDir() / kFaceCascadeFileName);
};

TEST_F(Calibration, FaceStageAcceptsStandardAndRefusesClearlyWrongGeometry)
{
    const struct {
        const char* kind;
        bool accepted;  // what the face stage should say of the class
    } classes[] = {
        {"standard", true}, {"small", false}, {"large", false}, {"cropped", false}, {"low", false},
    };
    std::map<std::string, Share> shares;
    // Entries whose kind matches no class are read but not counted.
    for (const CalibrationEntry& e : Entries()) {
        CheckVerdict verdict;
        // Only FaceAccepted counts as accepted, so for the wrong-geometry classes either refusal
        // (no single face or badly placed) is a hit.
        const bool accepted =
            InspectFace(*detector, NormalisedCalibrationPhoto(e.file, settings), settings, verdict).result == FaceResult::FaceAccepted;
        for (const auto& c : classes)
            if (e.kind == c.kind) {
                ++shares[e.kind].total;
                // The bool adds 0 or 1: a hit is a photo whose outcome matches its class's
                // expectation.
                shares[e.kind].hits += accepted == c.accepted;
            }
    }
    for (const auto& c : classes) {
        SCOPED_TRACE(c.kind);
        const Share& s = shares[c.kind];
        // At least 10 photos per class keep the rate meaningful: 9 of 10 gives exactly 0.90 and
        // passes, 8 of 10 fails.
        EXPECT_GE(s.total, 10);
        EXPECT_GE(s.Rate(), 0.90) << s.hits << " of " << s.total << " judged as their class";
    }
}

TEST_F(Calibration, BackgroundStagePassesPlainStudioColoursAndRefusesScenes)
{
    const struct {
        const char* backdrop;  // standard framings on this colour, or every cluttered photo
        bool passes;
        double atLeast;
    } classes[] = {
        {"white", true, 0.95}, {"blue", true, 0.95}, {"red", true, 0.95}, {"cluttered", false, 0.80},
    };
    std::map<std::string, Share> shares;
    for (const CalibrationEntry& e : Entries()) {
        // Standard framings are grouped by backdrop colour, any other entry by its kind, so the
        // off-geometry framings match no class here and are skipped.
        const std::string key = e.kind == "standard" ? e.backdrop : e.kind;
        // A photo passes when the background walk reports no first failure.
        const bool passed = !WalkBackground(NormalisedCalibrationPhoto(e.file, settings), settings).firstFailure;
        for (const auto& c : classes)
            if (key == c.backdrop) {
                ++shares[key].total;
                shares[key].hits += passed == c.passes;
            }
    }
    for (const auto& c : classes) {
        SCOPED_TRACE(c.backdrop);
        const Share& s = shares[c.backdrop];
        EXPECT_GE(s.total, 10);
        // Plain colours need 95 % passing, while cluttered scenes need only 80 % refused.
        EXPECT_GE(s.Rate(), c.atLeast) << s.hits << " of " << s.total << " judged as their class";
    }
}

// A photo this program saved, with its stamp cut off (as an upload form may do), must pass the
// whole check again: the saved size, quality and pixels have to fit the shipped settings too.
TEST_F(Calibration, SavedStandardPhotoPassesAgainWithoutItsStamp)
{
    TempDir dir;
    PhotoChecker checker(settings, ProgramDir());
    Share accepted;
    for (const CalibrationEntry& e : Entries()) {
        if (e.kind != "standard")
            continue;
        SCOPED_TRACE(e.file);
        ++accepted.total;
        // A standard photo refused on the first check counts against the rate but is not saved or
        // re-checked.
        const CheckOutcome first = checker.Check(kCalibration / e.file);
        if (!first.accepted)
            continue;
        ++accepted.hits;

        const auto saved = dir.path() / e.file;
        ASSERT_TRUE(ExportAcceptedPhoto(first.display, first.verdict.stamped, saved));
        ASSERT_TRUE(HasCheckStamp(saved));
        // Cutting kCheckStamp.size() bytes off the end drops the stamp, which the next assertion
        // confirms.
        std::filesystem::resize_file(saved, std::filesystem::file_size(saved) - kCheckStamp.size());
        ASSERT_FALSE(HasCheckStamp(saved));

        const CheckOutcome outcome = checker.Check(saved);
        // The tip is printed as its number, or 0 when the outcome gives none.
        EXPECT_TRUE(outcome.accepted) << "tip " << (outcome.tip ? static_cast<int>(*outcome.tip) : 0) << ", "
                                      << std::filesystem::file_size(saved) << " bytes";
    }
    // The first-pass acceptance of standard photos is held to 90 %, apart from the per-photo
    // re-check expectations above.
    EXPECT_GE(accepted.Rate(), 0.90) << accepted.hits << " of " << accepted.total << " standard photos accepted";
}

}  // namespace
