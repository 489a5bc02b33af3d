/*
 * Tests the photo checker end to end: each table row writes a generated or fixture photo into a
 * temporary directory, adjusts a copy of the installed settings, runs Check and compares the
 * outcome with the row. The main table checks the tip, the merged verdict flags, the first reason
 * and the picture shown. Further tables check the figures, ranges and directions each reason
 * carries, and the extra findings measured after the verdict is fixed. Separate tests cover file
 * errors kept apart from verdicts, a trusted and a distrusted stamp, and bytes against files. The
 * head rule is compared with the face box alone over every committed fixture.
 */
#include "velmora/photo_checker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jpeg/decode.h"
#include "photo_fixtures.h"

using namespace velmora;

namespace {

// What a row of the table gives the sequence.
struct Photo {
    const char* name;
    std::string bytes;
};

// One row of the sequence table. The photo comes from a function, a settings adjuster is applied
// to the installed settings, and the expected tip, merged flags, accepted size and first finding
// are compared with the outcome.
struct SequenceCase {
    const char* name;
    // A function rather than stored bytes, so each fixture is read or encoded only when its row
    // runs.
    std::string (*photo)();
    void (*adjust)(CheckSettings&);
    std::optional<TipImage> tip;  // nullopt: accepted
    CheckVerdict expected;        // merged into a verdict with every flag set, see below
    // Compared with the shown picture only when the photo is accepted; rejected rows put kNone
    // here.
    cv::Size acceptedSize;
    Finding finding;              // the first reason
};

// Lets gtest print a row by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const SequenceCase& row, std::ostream* os) { *os << row.name; }

// Every fixture helper returns the whole file as a string, so a row can cut, pad or stamp the
// bytes before they are written.
std::string FixtureBytes(const char* name) { return ReadWholeFile(Fixture(name)); }
std::string IdWhite() { return FixtureBytes("id_white.jpg"); }
std::string IdBlue() { return FixtureBytes("id_blue.jpg"); }
std::string TwoFaces() { return FixtureBytes("two_faces.jpg"); }
std::string NoFace() { return FixtureBytes("no_face.jpg"); }
std::string FaceLow() { return FixtureBytes("face_low.jpg"); }
std::string FaceLarge() { return FixtureBytes("face_large.jpg"); }
// Generated pictures of a given width and height, width first: the 100 by 150 picture fails as too
// narrow. These rows probe format and dimensions without a fixture.
std::string Png() { return Encode(WhitePicture(300, 400), ".png"); }
std::string Square() { return Encode(WhitePicture(300, 300), ".jpg"); }
std::string TwiceAsHigh() { return Encode(WhitePicture(200, 400), ".jpg"); }
std::string HundredWide() { return Encode(WhitePicture(100, 150), ".jpg"); }
std::string HundredOneWide() { return Encode(WhitePicture(101, 150), ".jpg"); }
std::string Small() { return Encode(WhitePicture(100, 100), ".jpg"); }
// WithStamp is applied to any bytes, even PNG or truncated ones. The stamped rows show which
// checks still come before the stamp is honoured: PNG is still NotJpeg, and a truncated file is
// still Undecodable, yet no flag is written false.
std::string StampedIdWhite() { return WithStamp(IdWhite()); }
std::string StampedSquare() { return WithStamp(Square()); }
std::string StampedPng() { return WithStamp(Png()); }
// Two bytes and nothing after them. The row expects Undecodable, so these bytes get past the
// format check but not the decoder.
std::string StartOfImageOnly() { return "\xFF\xD8"; }
std::string TruncatedIdWhite()
{
    // Keeps the first half of the fixture, rounded down (a 10001-byte file keeps 5000 bytes). The
    // rows expect Undecodable rather than NotJpeg, so the cut file still passes the format check.
    const std::string whole = IdWhite();
    return whole.substr(0, whole.size() / 2);
}
std::string StampedTruncated() { return WithStamp(TruncatedIdWhite()); }
std::string CornerNotPlain()
{
    cv::Mat photo = cv::imread(Fixture("id_white.jpg").string(), cv::IMREAD_COLOR);
    // A filled black 6 by 6 square flush with the right edge, 40 rows down. Only the right
    // background strip is disturbed, which the measurement test below relies on.
    cv::rectangle(photo, cv::Rect(photo.cols - 6, 40, 6, 6), cv::Scalar(0, 0, 0), cv::FILLED);
    return Encode(photo, ".jpg", {cv::IMWRITE_JPEG_QUALITY, 95});
}

// Leaves the installed settings unchanged.
void Installed(CheckSettings&) {}
// cast 1 makes the checker normalise only. Any decodable JPEG is accepted at 295 by 413, the file
// size window is ignored, and the stamped flag is written false.
void CastOne(CheckSettings& s) { s.cast = 1; }
void CastTwo(CheckSettings& s)
{
    // cast 2 runs the full checks. With the minimum lifted, the small test picture reaches the
    // dimensions stage instead of failing on file size.
    s.cast = 2;
    s.pic_min_size = 0;
}
void RejectEverything(CheckSettings& s)
{
    // Limits no photo could meet, together with cast 1. The stamped row using them shows that the
    // stamp is accepted before any check or normalising runs, at the photo's stored size.
    s.cast = 1;
    s.min_width = 100000;
    s.pic_max_size = 0;
}
void ZeroSizeWindow(CheckSettings& s)
{
    // A maximum of 0 puts every file above the window, so these rows fail with FileTooLarge. The
    // minimum of 0 keeps the lower bound out of the way.
    s.pic_min_size = 0;
    s.pic_max_size = 0;
}
// Every file reaches the decoder, and the pixel minimum is the rules' own default, so that
// the rows probe the aspect and the minimum whatever setting.ini ships.
void NoSizeLimits(CheckSettings& s)
{
    s.pic_min_size = 0;
    // -1 leaves the window without an upper bound; the open-ended window row expects no high in
    // its reason.
    s.pic_max_size = -1;
    // Widths and heights must exceed these values, not just reach them: 100 pixels wide is
    // TooNarrow, and 101 passes to the face stage.
    s.min_width = 100;
    s.min_height = 100;
}
// bgc 0 selects the white rule and bgc 1 the red-or-blue one, the BackgroundRule values the
// grey-wall test checks.
void WhiteOnly(CheckSettings& s) { s.bgc = 0; }
void RedOrBlue(CheckSettings& s) { s.bgc = 1; }
// jc_a 0 gives background strips with no pixels. The row expects a BackgroundNotPlain refusal
// while the merged background flag still reads true, so that flag is not written false.
void NoStrips(CheckSettings& s) { s.jc_a = 0; }

// Flags that a check did not write keep the previous check's values; every row merges its
// outcome into a verdict with all flags set, so a flag that reads true below was not written
// or written true.
constexpr CheckVerdict kAllTrue{true, true, true, true, true, true, true};
// Builds a verdict in the stage order used everywhere here: JPEG, stamped, file size, dimensions,
// background, face, position. Rows write 1 for flags that must read true; it converts to true.
constexpr CheckVerdict Flags(bool jpeg, bool stamped, bool size, bool dims, bool bg, bool face, bool pos)
{
    return {jpeg, stamped, size, dims, bg, face, pos};
}

// The size every normalised accepted photo is shown at: 295 wide, 413 high.
const cv::Size kNormalised(295, 413);
const cv::Size kNone(0, 0);

using F = Finding;
// Each row is one photo through the whole sequence, and the merged flags show where it stopped.
// For example, Flags(1, false, 1, false, 1, 1, 1) passed format and file size, is not stamped, and
// failed dimensions; the later stages were never written, so they keep the true of kAllTrue.
const SequenceCase kCases[] = {
    {"PngRenamedIsTipOne", Png, Installed, TipImage::NotJpeg, Flags(false, 1, 1, 1, 1, 1, 1), kNone, F::NotJpeg},
    {"StartOfImageOnlyIsUndecodable", StartOfImageOnly, NoSizeLimits, TipImage::BadDimensions,
     Flags(1, false, 1, false, 1, 1, 1), kNone, F::Undecodable},
    {"StampedIsAcceptedAsStored", StampedIdWhite, Installed, std::nullopt, kAllTrue, cv::Size(354, 472),
     F::AcceptedStamped},
    {"StampedSkipsEveryCheckEvenInNormaliseMode", StampedSquare, RejectEverything, std::nullopt, kAllTrue,
     cv::Size(300, 300), F::AcceptedStamped},
    {"StampedPngIsStillTipOne", StampedPng, Installed, TipImage::NotJpeg, Flags(false, 1, 1, 1, 1, 1, 1), kNone,
     F::NotJpeg},
    {"StampedButTruncatedIsTipFour", StampedTruncated, Installed, TipImage::BadDimensions, kAllTrue, kNone,
     F::Undecodable},
    {"NormaliseOnlyStretchesSmallPhoto", Small, CastOne, std::nullopt, Flags(1, false, 1, 1, 1, 1, 1), kNormalised,
     F::AcceptedNormalised},
    {"NormaliseOnlyIgnoresSizeWindow", Small, [](CheckSettings& s) { s.cast = 1; s.pic_max_size = 0; },
     std::nullopt, Flags(1, false, 1, 1, 1, 1, 1), kNormalised, F::AcceptedNormalised},
    {"NormaliseOnlyStillRejectsPng", Png, CastOne, TipImage::NotJpeg, Flags(false, 1, 1, 1, 1, 1, 1), kNone,
     F::NotJpeg},
    {"NormaliseOnlyUndecodableIsTipFour", TruncatedIdWhite, CastOne, TipImage::BadDimensions,
     Flags(1, false, 1, 1, 1, 1, 1), kNone, F::Undecodable},
    {"CastTwoRunsFullChecks", Small, CastTwo, TipImage::BadDimensions, Flags(1, false, 1, false, 1, 1, 1), kNone,
     F::TooNarrow},
    {"SizeWindowRejectsWithTipThree", IdWhite, ZeroSizeWindow, TipImage::FileSizeOutsideWindow,
     Flags(1, false, false, 1, 1, 1, 1), kNone, F::FileTooLarge},
    {"HundredPixelsWideIsTooNarrow", HundredWide, NoSizeLimits, TipImage::BadDimensions,
     Flags(1, false, 1, false, 1, 1, 1), kNone, F::TooNarrow},
    {"HundredOnePixelsWidePassesDimensions", HundredOneWide, NoSizeLimits, TipImage::NoSingleFace,
     Flags(1, false, 1, 1, 1, false, 1), kNone, F::NoFace},
    {"SquareIsRejected", Square, NoSizeLimits, TipImage::BadDimensions, Flags(1, false, 1, false, 1, 1, 1), kNone,
     F::NotUpright},
    {"TwiceAsHighIsRejected", TwiceAsHigh, NoSizeLimits, TipImage::BadDimensions,
     Flags(1, false, 1, false, 1, 1, 1), kNone, F::TooElongated},
    {"TruncatedIsTipFour", TruncatedIdWhite, NoSizeLimits, TipImage::BadDimensions,
     Flags(1, false, 1, false, 1, 1, 1), kNone, F::Undecodable},
    {"DarkCornerIsTipSix", CornerNotPlain, NoSizeLimits, TipImage::BackgroundNotPlain,
     Flags(1, false, 1, 1, false, 1, 1), kNone, F::BackgroundNotPlain},
    {"BlueBackgroundFailsWhiteRule", IdBlue, WhiteOnly, TipImage::BackgroundNotPlain,
     Flags(1, false, 1, 1, false, 1, 1), kNone, F::BackgroundNotPlain},
    {"BlueBackgroundPassesRedOrBlueRule", IdBlue, RedOrBlue, std::nullopt, Flags(1, false, 1, 1, 1, 1, 1),
     kNormalised, F::Accepted},
    // Settings files with empty strips are refused at load; a checker given them anyway
    // judges no background rather than passing every photo.
    {"NoStripsIsNeverAPass", IdWhite, NoStrips, TipImage::BackgroundNotPlain, Flags(1, false, 1, 1, 1, 1, 1),
     kNone, F::BackgroundNotPlain},
    {"NoFaceIsTipSeven", NoFace, Installed, TipImage::NoSingleFace, Flags(1, false, 1, 1, 1, false, 1), kNone,
     F::NoFace},
    {"TwoFacesIsTipSeven", TwoFaces, Installed, TipImage::NoSingleFace, Flags(1, false, 1, 1, 1, false, 1), kNone,
     F::SeveralFaces},
    {"FaceTooLowIsTipEight", FaceLow, Installed, TipImage::FaceBadlyPlaced, Flags(1, false, 1, 1, 1, 1, false),
     kNone, F::FaceTooLow},
    {"FaceTooLargeIsTipEight", FaceLarge, Installed, TipImage::FaceBadlyPlaced,
     Flags(1, false, 1, 1, 1, 1, false), kNone, F::FaceTooLarge},
    {"TypicalPhotoIsAccepted", IdWhite, Installed, std::nullopt, Flags(1, false, 1, 1, 1, 1, 1), kNormalised,
     F::Accepted},
};

// Each parameterised test gets its own temporary directory, so every row writes photo.jpg afresh.
class Sequence : public testing::TestWithParam<SequenceCase> {
protected:
    TempDir dir;
};

TEST_P(Sequence, GivesVerdictTipPictureAndReason)
{
    const SequenceCase& row = GetParam();
    // The name always ends in .jpg, whatever the bytes. The renamed PNG is still refused, so the
    // format check goes by the contents.
    const auto photo = dir.path() / "photo.jpg";
    WriteFile(photo, row.photo());
    CheckSettings settings = InstalledSettings();
    // Rows change only the keys they name; the rest keep the shipped values.
    row.adjust(settings);

    PhotoChecker checker(settings, ProgramDir());
    const CheckOutcome outcome = checker.Check(photo);
    CheckVerdict kept = kAllTrue;
    // MergeInto overwrites only the flags the check wrote. Starting from all true, a false flag
    // afterwards was written false by a stage that was reached.
    outcome.MergeInto(kept);

    EXPECT_EQ(outcome.error, CheckError::None);
    // A row without a tip expects acceptance, and every refused row names a tip.
    EXPECT_EQ(outcome.accepted, !row.tip.has_value());
    EXPECT_EQ(outcome.tip, row.tip);
    EXPECT_EQ(kept, row.expected);
    // Accepted photos carry a reason too (Accepted, AcceptedNormalised or AcceptedStamped), so
    // every row expects at least one.
    ASSERT_FALSE(outcome.reasons.empty());
    EXPECT_EQ(outcome.reasons.front().finding, row.finding);
    if (outcome.accepted) {
        // Accepted photos are shown as three-channel 8-bit pictures, at the normalised size or,
        // when stamped, at the stored size.
        EXPECT_EQ(outcome.display.size(), row.acceptedSize);
        EXPECT_EQ(outcome.display.type(), CV_8UC3);
    } else {
        // A refused photo's display must equal, pixel for pixel, the tip picture decoded from the
        // program directory: the largest absolute difference is 0.
        const Image tip = DecodeJpegFile(ProgramDir() / TipPicturePath(*row.tip));
        ASSERT_FALSE(tip.empty());
        EXPECT_EQ(cv::norm(outcome.display, tip, cv::NORM_INF), 0.0) << "the tip picture is shown";
    }
}

// Rows are named by their name field, so each name must be a valid gtest name of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Sequence, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SequenceFlags, OnlyTheStagesReachedAreWritten)
{
    TempDir dir;
    // A 300 by 300 picture fails at dimensions. The verdict has only JPEG and file size true, and
    // written shows that exactly the first four stages set their flags; background, face and
    // position stay false and unwritten.
    WriteFile(dir.path() / "p.jpg", Square());
    CheckSettings settings = InstalledSettings();
    NoSizeLimits(settings);
    PhotoChecker checker(settings, ProgramDir());
    const CheckOutcome outcome = checker.Check(dir.path() / "p.jpg");
    EXPECT_EQ(outcome.verdict, Flags(true, false, true, false, false, false, false));
    EXPECT_EQ(outcome.written, Flags(true, true, true, true, false, false, false));
    EXPECT_EQ(outcome.stage, CheckStage::Dimensions);
}

// ---- The reason data: measured figures, allowed ranges and the way to go ----

struct ReasonCase {
    const char* name;
    std::string (*photo)();
    void (*adjust)(CheckSettings&);
    // An empty list means only that the photo passes the file size window; it may still fail a
    // later stage.
    std::vector<Reason> reasons;  // measured values compared to within 1e-4
};

Reason Expect(Finding finding, double measured, std::optional<double> low, std::optional<double> high,
              Direction direction, std::string_view key = {}, bool inclusive = false)
{
    // Builds an expected reason. inclusive sets both bounds together, since every row here needs
    // them equal, and key defaults to none.
    Reason r;
    r.finding = finding;
    r.measured = measured;
    r.low = low;
    r.high = high;
    r.lowInclusive = r.highInclusive = inclusive;
    r.direction = direction;
    r.key = key;
    return r;
}

// Landscape: height over width is 354 / 472 = 0.75, below the upright range of 1 to 2, so the
// reason asks to raise it.
std::string Wide() { return Encode(WhitePicture(472, 354), ".jpg"); }
// Upright but under 300 pixels both ways, so both dimension reasons appear, width first.
std::string TinyButUpright() { return Encode(WhitePicture(60, 80), ".jpg"); }

// A photo whose file length is exactly known: the fixture padded after its end marker.
std::string IdWhitePaddedTo(std::size_t length)
{
    std::string bytes = IdWhite();
    // Pads with zero bytes up to length and never shortens: a length below the fixture's own size
    // leaves it whole. 300 * 1024 gives exactly 307200 bytes.
    bytes.resize(std::max(length, bytes.size()), '\0');
    return bytes;
}
std::string IdWhite300KiB() { return IdWhitePaddedTo(300 * 1024); }

void Window100To200(CheckSettings& s)
{
    // The window's reason reports 100 * 1024 = 102400 and 200 * 1024 = 204800 bytes, both
    // inclusive, so the 307200-byte file lies above it and is asked to get smaller.
    s.pic_min_size = 100;
    s.pic_max_size = 200;
}
void Window100ToAny(CheckSettings& s)
{
    // No upper bound. The unpadded fixture falls below 102400 bytes, so it fails FileTooSmall with
    // no high in its range.
    s.pic_min_size = 100;
    s.pic_max_size = -1;
}
void Pixels300(CheckSettings& s)
{
    // Starts from NoSizeLimits, so only the 300-pixel minimums decide.
    NoSizeLimits(s);
    s.min_width = 300;
    s.min_height = 300;
}
// Ratio bounds that the fixtures' faces fall outside in a known way.
void FaceBounds(CheckSettings& s)
{
    // FaceLow's face measures 0.004843 on the y ratio, below 0.07. FaceLarge's measures 0.166102
    // on the x ratio, below 0.20. Both reasons therefore ask to raise.
    s.ratio_y_min = 0.07f;
    s.ratio_y_max = 0.30f;
    s.ratio_x_min = 0.20f;
    s.ratio_x_max = 0.52f;
}
void FaceBoundsAllTooTight(CheckSettings& s)
{
    // Bounds the typical fixture's face cannot meet on either axis, so both ratio reasons are
    // reported.
    s.ratio_y_min = 0.5f;
    s.ratio_y_max = 0.6f;
    s.ratio_x_min = 0.1f;
    s.ratio_x_max = 0.2f;
}

// Each row lists every reason in order. A measured value of -1 leaves the detector's figure
// unpinned. The 0 in the FileTooSmall row is replaced by the written file's length.
const ReasonCase kReasons[] = {
    {"FileInsideOpenEndedWindowPasses", IdWhite300KiB, Window100ToAny, {}},
    {"FileAboveWindow", IdWhite300KiB, Window100To200,
     {Expect(F::FileTooLarge, 300 * 1024, 100 * 1024, 200 * 1024, Direction::Lower, "pic_max_size", true)}},
    {"FileBelowWindowWithoutMaximum", IdWhite, Window100ToAny,
     {Expect(F::FileTooSmall, 0, 100 * 1024, std::nullopt, Direction::Raise, "pic_min_size", true)}},
    {"LandscapeIsNotUpright", Wide, NoSizeLimits,
     {Expect(F::NotUpright, 354.0 / 472.0, 1, 2, Direction::Raise)}},
    {"EveryFailingDimensionIsTold", TinyButUpright, Pixels300,
     {Expect(F::TooNarrow, 60, 300, std::nullopt, Direction::Raise, "min_width"),
      Expect(F::TooShort, 80, 300, std::nullopt, Direction::Raise, "min_height")}},
    // The head rule's reasons follow the face box's: the head sits low, or runs out at the top.
    {"FaceTooLow", FaceLow, FaceBounds,
     {Expect(F::FaceTooLow, 0.004843, 0.07, 0.30, Direction::Raise, "ratio_y_min"),
      Expect(F::CrownTooFar, -1, 0.005, 0.17, Direction::Lower, "crown_max", true)}},
    {"FaceTooLarge", FaceLarge, FaceBounds,
     {Expect(F::FaceTooLarge, 0.166102, 0.20, 0.52, Direction::Raise, "ratio_x_min"), Expect(F::CrownCutOff, 0, {}, {}, Direction::None)}},
    {"BothRatiosFailing", IdWhite, FaceBoundsAllTooTight,
     {Expect(F::FaceTooLow, -1, 0.5, 0.6, Direction::Raise, "ratio_y_min"),
      Expect(F::FaceTooSmall, -1, 0.1, 0.2, Direction::Lower, "ratio_x_max")}},
};

void PrintTo(const ReasonCase& row, std::ostream* os) { *os << row.name; }

class Reasons : public testing::TestWithParam<ReasonCase> {
protected:
    TempDir dir;
};

TEST_P(Reasons, CarryFiguresRangeAndDirection)
{
    const ReasonCase& row = GetParam();
    const auto photo = dir.path() / "photo.jpg";
    // Kept so that fileBytes and the FileTooSmall figure can be compared with the exact length
    // written.
    const std::string bytes = row.photo();
    WriteFile(photo, bytes);
    CheckSettings settings = InstalledSettings();
    row.adjust(settings);
    const CheckOutcome outcome = PhotoChecker(settings, ProgramDir()).Check(photo);
    EXPECT_EQ(outcome.fileBytes, bytes.size());

    if (row.reasons.empty()) {
        // The row only states that the file size stage passed, so the test checks nothing more.
        EXPECT_NE(outcome.tip, TipImage::FileSizeOutsideWindow);
        return;
    }
    // Counts must match first, so the indexed loop never reads past either list.
    ASSERT_EQ(outcome.reasons.size(), row.reasons.size());
    for (std::size_t i = 0; i < row.reasons.size(); ++i) {
        Reason want = row.reasons[i];
        const Reason& got = outcome.reasons[i];
        // The unpadded fixture's length is not fixed here, so the expected figure becomes the
        // length just written.
        if (want.finding == F::FileTooSmall)
            want.measured = static_cast<double>(bytes.size());
        if (want.measured < 0)  // measured by the detector: only the side of the range matters
            want.measured = got.measured;
        // Figures must match within 1e-4, bounds within 1e-6.
        EXPECT_NEAR(got.measured, want.measured, 1e-4) << i;
        EXPECT_EQ(got.finding, want.finding) << i;
        // Whether each bound is present must match before its value is compared; ASSERT stops the
        // row so an absent optional is never dereferenced.
        ASSERT_EQ(got.low.has_value(), want.low.has_value()) << i;
        if (want.low) {
            EXPECT_NEAR(*got.low, *want.low, 1e-6) << i;
        }
        ASSERT_EQ(got.high.has_value(), want.high.has_value()) << i;
        if (want.high) {
            EXPECT_NEAR(*got.high, *want.high, 1e-6) << i;
        }
        EXPECT_EQ(got.lowInclusive, want.lowInclusive) << i;
        EXPECT_EQ(got.highInclusive, want.highInclusive) << i;
        EXPECT_EQ(got.direction, want.direction) << i;
        EXPECT_EQ(got.key, want.key) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Reasons, testing::ValuesIn(kReasons),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SequenceMeasurements, TellFirstFailingPixelFacesAndOrientation)
{
    TempDir dir;
    CheckSettings settings = InstalledSettings();
    NoSizeLimits(settings);
    PhotoChecker checker(settings, ProgramDir());

    WriteFile(dir.path() / "corner.jpg", CornerNotPlain());
    CheckOutcome outcome = checker.Check(dir.path() / "corner.jpg");
    ASSERT_TRUE(outcome.backgroundFailure.has_value());
    EXPECT_EQ(outcome.backgroundFailure->strip, Strip::Right);
    // The dark patch is reported in the right strip, at a column within the last jc_b columns of
    // the normalised width.
    EXPECT_GE(outcome.backgroundFailure->column, settings.dst_width - settings.jc_b);
    // The background failure stops the sequence, so the detector's faces stay empty.
    EXPECT_TRUE(outcome.faces.empty()) << "the face stage was not reached";
    // storedSize is the file's own size, not the normalised one.
    EXPECT_EQ(outcome.storedSize, cv::Size(354, 472));

    // The same checker is reused, so a Check must not carry over the previous outcome's background
    // failure.
    outcome = checker.Check(Fixture("id_white.jpg"));
    EXPECT_FALSE(outcome.backgroundFailure.has_value());
    EXPECT_EQ(outcome.faces.size(), 1u);
    ASSERT_TRUE(outcome.placement.has_value());
    EXPECT_TRUE(outcome.placement->wellPlaced);
    EXPECT_FALSE(outcome.orientation.has_value());

    // The exif6 fixture is stored 472 wide by 354 high, with orientation 6. The checker judges the
    // stored pixels, so it refuses the photo as not upright.
    outcome = checker.Check(Fixture("id_white_exif6.jpg"));
    EXPECT_EQ(outcome.tip, TipImage::BadDimensions);
    EXPECT_EQ(outcome.orientation, 6) << "stored sideways, shown upright by viewers";
    EXPECT_EQ(outcome.storedSize, cv::Size(472, 354));
    EXPECT_EQ(outcome.reasons.front().finding, F::NotUpright);
}

TEST(SequenceMeasurements, StretchIsNotedOnAcceptedPhotosOnly)
{
    TempDir dir;
    CheckSettings settings = InstalledSettings();
    // cast 1, so every picture below is accepted and normalised to 295 by 413, whatever its shape.
    settings.cast = 1;
    PhotoChecker checker(settings, ProgramDir());
    // stretch is the output's height over width divided by the photo's. For 354 by 471 that is 1.4
    // / (471 / 354) ≈ 1.05223, a note; 354 by 472 gives exactly 1.05, no note. The threshold lets
    // 5 % pass.
    const struct {
        int width, height;
        std::optional<double> stretch;  // output aspect over the photo's
    } rows[] = {
        {295, 413, std::nullopt},
        {300, 413, std::nullopt},  // 1.7 % wider: not worth a word
        {354, 472, std::nullopt},  // exactly 5 %: the common 3 : 4 scan is not noted
        {354, 471, (413.0 * 354) / (295.0 * 471)},
        {100, 100, 413.0 / 295.0},
        {300, 600, (413.0 / 295.0) / 2.0},
    };
    for (const auto& row : rows) {
        WriteFile(dir.path() / "p.jpg", Encode(WhitePicture(row.width, row.height), ".jpg"));
        const CheckOutcome outcome = checker.Check(dir.path() / "p.jpg");
        ASSERT_TRUE(outcome.accepted);
        EXPECT_EQ(outcome.reasons.front().finding, F::AcceptedNormalised);
        // Finds the note by its finding through a projection; it may sit anywhere after the first
        // reason.
        const auto note = std::ranges::find(outcome.reasons, F::StretchedOnSave, &Reason::finding);
        ASSERT_EQ(note != outcome.reasons.end(), row.stretch.has_value()) << row.width << " x " << row.height;
        if (row.stretch) {
            EXPECT_NEAR(note->measured, *row.stretch, 1e-9);
            // A ratio above 1, such as 1.4 for 100 by 100, expects Lower. The 0.7 of 300 by 600
            // expects Raise.
            EXPECT_EQ(note->direction, *row.stretch > 1 ? Direction::Lower : Direction::Raise);
        }
    }
}

// Anyone can append the stamp: a checker told to distrust it judges the photo as if it were
// not there, and notes that it was ignored; a trusting one accepts even a two-person photo.
TEST(SequenceStamp, DistrustedStampIsCheckedInFull)
{
    // tip and first are the outcomes under distrust; a trusted checker accepts every stamped row
    // as stored.
    const struct {
        const char* name;
        std::string (*photo)();
        std::optional<TipImage> tip;  // when distrusted; nullopt: accepted
        Finding first;
    } rows[] = {
        {"two faces", [] { return WithStamp(TwoFaces()); }, TipImage::NoSingleFace, F::SeveralFaces},
        {"tiny square", StampedSquare, TipImage::FileSizeOutsideWindow, F::FileTooSmall},
        {"typical", StampedIdWhite, std::nullopt, F::Accepted},
        {"unstamped", IdWhite, std::nullopt, F::Accepted},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = row.photo();
        // CheckBytes takes a span of unsigned bytes over the string. The string lives through the
        // loop body, so the span stays valid for both checks.
        const auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        // A fresh checker for each row, so TrustStamp(false) never reaches the next row's trusted
        // check.
        PhotoChecker checker(InstalledSettings(), ProgramDir());
        // Only the unstamped row uses IdWhite itself. The lambda and the stamped helpers are other
        // functions, so comparing function pointers tells the rows apart.
        const bool stamped = row.photo != IdWhite;
        if (stamped) {
            EXPECT_TRUE(checker.CheckBytes(span).accepted) << "a trusted stamp accepts as stored";
        }

        checker.TrustStamp(false);
        const CheckOutcome outcome = checker.CheckBytes(span);
        EXPECT_EQ(outcome.tip, row.tip);
        EXPECT_EQ(outcome.accepted, !row.tip.has_value());
        // Under distrust the stamp flag is still written. It records whether a stamp was present
        // instead of deciding the verdict.
        EXPECT_TRUE(outcome.written.stamped);
        EXPECT_EQ(outcome.verdict.stamped, stamped);
        ASSERT_FALSE(outcome.reasons.empty());
        EXPECT_EQ(outcome.reasons.front().finding, row.first);
        // StampIgnored comes last, after the reasons the full checks gave, and only when there was
        // a stamp.
        EXPECT_EQ(outcome.reasons.back().finding == F::StampIgnored, stamped);
        if (outcome.accepted) {
            EXPECT_EQ(outcome.display.size(), kNormalised);
        }
    }
}

// ---- Could not assess, kept apart from a bad photo ----

TEST(SequenceErrors, AreKeptApartFromVerdicts)
{
    TempDir dir;
    const CheckSettings settings = InstalledSettings();
    PhotoChecker checker(settings, ProgramDir());
    std::filesystem::create_directories(dir.path() / "empty-program-dir");
    // An empty program directory: the checker built on it has no face detector, and the empty last
    // component leaves a trailing separator on the path.
    PhotoChecker blind(settings, dir.path() / "empty-program-dir" / "");
    ASSERT_FALSE(blind.HasFaceDetector());
    ASSERT_TRUE(checker.HasFaceDetector());

    WriteFile(dir.path() / "png.jpg", Png());
    WriteFile(dir.path() / "locked.jpg", IdWhite());
    // perms::none removes every permission bit, so opening the file fails for an ordinary user.
    std::filesystem::permissions(dir.path() / "locked.jpg", std::filesystem::perms::none);
    // As the superuser, or on Windows, where no permission bits exist, it can be read all the same.
    const bool canStillRead = std::ifstream(dir.path() / "locked.jpg").is_open();

    // A file that cannot be read is an error with no reasons. A readable file that fails a stage
    // is a verdict with reasons and no error. Every row still names a tip, and the missing
    // detector only matters once the face stage is reached.
    const struct {
        const char* what;
        PhotoChecker* checker;
        std::filesystem::path photo;
        CheckError error;
        std::optional<TipImage> tip;
    } rows[] = {
        {"missing file", &checker, dir.path() / "removed.jpg", CheckError::FileUnreadable, TipImage::NotJpeg},
        {"a folder", &checker, dir.path(), CheckError::FileUnreadable, TipImage::NotJpeg},
        {"a device", &checker, "/dev/zero", CheckError::FileUnreadable, TipImage::NotJpeg},
        {"no permission", &checker, dir.path() / "locked.jpg",
         canStillRead ? CheckError::None : CheckError::FileUnreadable,
         canStillRead ? std::nullopt : std::optional(TipImage::NotJpeg)},
        {"not a JPEG is a verdict", &checker, dir.path() / "png.jpg", CheckError::None, TipImage::NotJpeg},
        {"no detector, face stage", &blind, Fixture("id_white.jpg"), CheckError::DetectorUnavailable,
         TipImage::NoSingleFace},
        {"no detector, earlier stage", &blind, dir.path() / "png.jpg", CheckError::None, TipImage::NotJpeg},
    };
    for (const auto& row : rows) {
        const CheckOutcome outcome = row.checker->Check(row.photo);
        EXPECT_EQ(outcome.error, row.error) << row.what;
        EXPECT_EQ(outcome.tip, row.tip) << row.what;
        // Reasons are present exactly when there is no error.
        EXPECT_EQ(outcome.reasons.empty(), row.error != CheckError::None) << row.what;
        if (row.error == CheckError::FileUnreadable) {
            // An unreadable file writes only the JPEG flag, which keeps its true; no other stage
            // sets a flag.
            EXPECT_EQ(outcome.written, Flags(true, false, false, false, false, false, false)) << row.what;
        }
    }
    // Gives the owner back every permission, so the file can be removed again.
    std::filesystem::permissions(dir.path() / "locked.jpg", std::filesystem::perms::owner_all);
}

// ---- One reading of the file ----

TEST(SequenceFiles, BytesAndFileGiveTheSameOutcome)
{
    const CheckSettings settings = InstalledSettings();
    PhotoChecker checker(settings, ProgramDir());
    // The exif6 fixture is included so orientation handling is compared through both paths too.
    for (const char* name : {"id_white.jpg", "face_low.jpg", "two_faces.jpg", "id_white_exif6.jpg"}) {
        const std::string bytes = FixtureBytes(name);
        const CheckOutcome fromFile = checker.Check(Fixture(name));
        // Check reads the file, CheckBytes gets the same bytes. Every part of the outcome, display
        // pixels included, must match.
        const CheckOutcome fromBytes =
            checker.CheckBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        EXPECT_EQ(fromFile.tip, fromBytes.tip) << name;
        EXPECT_EQ(fromFile.verdict, fromBytes.verdict) << name;
        EXPECT_EQ(fromFile.reasons, fromBytes.reasons) << name;
        EXPECT_EQ(fromFile.faces, fromBytes.faces) << name;
        EXPECT_EQ(fromFile.fileBytes, fromBytes.fileBytes) << name;
        EXPECT_EQ(cv::norm(fromFile.display, fromBytes.display, cv::NORM_INF), 0.0) << name;
    }
}

TEST(SequenceFiles, MissingTipPictureShowsNothing)
{
    TempDir dir;
    WriteFile(dir.path() / "p.jpg", Png());
    // Default settings are enough here: the PNG fails the format check before any setting matters.
    PhotoChecker checker(CheckSettings{}, dir.path() / "");  // a program directory without tips/
    const CheckOutcome outcome = checker.Check(dir.path() / "p.jpg");
    EXPECT_EQ(outcome.tip, TipImage::NotJpeg);
    // The tip is still chosen, but its picture cannot be loaded, so the display is left empty
    // rather than the check failing.
    EXPECT_TRUE(outcome.display.empty());
}

TEST(SequenceFiles, ShownTipIsACopy)
{
    TempDir dir;
    WriteFile(dir.path() / "p.jpg", Png());
    PhotoChecker checker(InstalledSettings(), ProgramDir());
    CheckOutcome first = checker.Check(dir.path() / "p.jpg");
    // Blacks out the first outcome's picture.
    first.display.setTo(cv::Scalar::all(0));  // whoever shows it may draw on it
    const CheckOutcome second = checker.Check(dir.path() / "p.jpg");
    // The second outcome must still have non-zero pixels, which fails if both outcomes share one
    // buffer.
    EXPECT_GT(cv::norm(second.display, cv::NORM_INF), 0.0);
}

TEST(SequenceFiles, UnusualNamesOpen)
{
    TempDir dir;
    // A leading hyphen, a space and non-ASCII characters in one name.
    const auto named = dir.path() / "-报名 照片.jpg";
    std::filesystem::copy_file(Fixture("id_white.jpg"), named);
    EXPECT_TRUE(PhotoChecker(InstalledSettings(), ProgramDir()).Check(named).accepted);
}

}  // namespace

// ---- Further findings: the later stages, measured for advice once the verdict is fixed ----

namespace further {

// Loads a fixture as a three-channel BGR picture.
cv::Mat Read(const std::string& name) { return cv::imread(Fixture(name).string(), cv::IMREAD_COLOR); }

// A white wall photographed in poor light: the whole photo darker, the wall a light grey.
std::string Dimmed(const std::string& name)
{
    cv::Mat photo = Read(name);
    // Alpha 0.62 and beta 0 scale every channel, so a wall at 255 becomes about 158. The grey-wall
    // test expects a background measure near 0.62.
    photo.convertTo(photo, -1, 0.62, 0);
    return Encode(photo, ".jpg", {cv::IMWRITE_JPEG_QUALITY, 92});
}
std::string DimmedTwoFaces() { return Dimmed("two_faces.jpg"); }
std::string DimmedSmallHead() { return Dimmed("calibration/small_franz_white_3.jpg"); }
std::string DimmedGoodPhoto() { return Dimmed("id_white.jpg"); }

// Two people side by side in a landscape photo: two_faces.jpg widened to 496 x 472. Normalising
// narrows it back to the proportions of the portrait, so the detector sees the faces it finds there.
std::string LandscapeGroup()
{
    cv::Mat photo;
    // 472 high over 496 wide is about 0.95, below 1, so the photo fails as not upright. Its faces
    // are still found in the further findings.
    cv::resize(Read("two_faces.jpg"), photo, cv::Size(496, 472), 0, 0, cv::INTER_AREA);
    return Encode(photo, ".jpg", {cv::IMWRITE_JPEG_QUALITY, 92});
}
std::string LandscapeDimmedGroup()
{
    // The same group picture, dimmed before widening. It fails dimensions first and then, in the
    // further findings, the background and the face count.
    cv::Mat photo = Read("two_faces.jpg");
    photo.convertTo(photo, -1, 0.62, 0);
    cv::resize(photo, photo, cv::Size(496, 472), 0, 0, cv::INTER_AREA);
    return Encode(photo, ".jpg", {cv::IMWRITE_JPEG_QUALITY, 92});
}
// 472 by 354 with no face: the landscape check decides, and the face stage, run only for further
// findings, reports NoFace.
std::string LandscapeBlank() { return Encode(WhitePicture(472, 354), ".jpg"); }

// The face and background keys as shipped today, so that a recalibration does not move the rows.
void Shipped(CheckSettings& s)
{
    s.ratio_y_min = 0.07f;
    s.ratio_y_max = 0.32f;
    s.ratio_x_min = 0.20f;
    s.ratio_x_max = 0.52f;
    s.s_min = 0.1f;
    s.i_min = 0.3f;
    s.i_max = 0.7f;
    // Strips of 100 by 10 give 1000 pixels each, the stripPixels figure the grey-wall test
    // expects.
    s.jc_a = 100;
    s.jc_b = 10;
}
void ShippedZeroSizeWindow(CheckSettings& s)
{
    // Shipped keys plus a window no file fits. The size stage decides, and every later stage runs
    // only for further findings.
    Shipped(s);
    ZeroSizeWindow(s);
}

struct FurtherCase {
    const char* name;
    std::string (*photo)();
    void (*adjust)(CheckSettings&);
    // nullopt means accepted.
    std::optional<TipImage> tip;
    Finding decides;                 // the verdict's first reason, as without further findings
    std::vector<Finding> further;    // in their order
};

void PrintTo(const FurtherCase& row, std::ostream* os) { *os << row.name; }

// further lists findings from the stages after the deciding one, in stage order. Undecodable,
// not-JPEG, stamped and normalise-only photos get none, and a refusal at the face stage has no
// later stage to report.
const FurtherCase kFurther[] = {
    {"BackgroundFailureAlsoTellsTwoFaces", DimmedTwoFaces, Shipped, TipImage::BackgroundNotPlain,
     F::BackgroundNotPlain, {F::SeveralFaces}},
    {"BackgroundFailureAlsoTellsSmallHead", DimmedSmallHead, Shipped, TipImage::BackgroundNotPlain,
     F::BackgroundNotPlain, {F::FaceTooHigh, F::FaceTooSmall, F::HeadTooSmall}},
    {"BackgroundFailureWithGoodFaceTellsNothingMore", DimmedGoodPhoto, Shipped, TipImage::BackgroundNotPlain,
     F::BackgroundNotPlain, {}},
    {"LandscapeGroupAlsoTellsTwoFaces", LandscapeGroup, Shipped, TipImage::BadDimensions, F::NotUpright,
     {F::SeveralFaces}},
    {"LandscapeOnGreyWallTellsBackgroundThenFaces", LandscapeDimmedGroup, Shipped, TipImage::BadDimensions,
     F::NotUpright, {F::BackgroundNotPlain, F::SeveralFaces}},
    {"LandscapeBlankTellsNoFace", LandscapeBlank, NoSizeLimits, TipImage::BadDimensions, F::NotUpright, {F::NoFace}},
    {"FileSizeFailureTellsEveryLaterStage", LandscapeDimmedGroup, ShippedZeroSizeWindow, TipImage::FileSizeOutsideWindow,
     F::FileTooLarge, {F::NotUpright, F::BackgroundNotPlain, F::SeveralFaces}},
    {"FileSizeFailureOfAGoodPhotoTellsNothingMore", IdWhite, ZeroSizeWindow, TipImage::FileSizeOutsideWindow,
     F::FileTooLarge, {}},
    {"FileSizeFailureUndecodableTellsNothingMore", TruncatedIdWhite, ZeroSizeWindow, TipImage::FileSizeOutsideWindow,
     F::FileTooLarge, {}},
    {"UndecodableTellsNothingMore", TruncatedIdWhite, NoSizeLimits, TipImage::BadDimensions, F::Undecodable, {}},
    {"NotJpegTellsNothingMore", Png, Shipped, TipImage::NotJpeg, F::NotJpeg, {}},
    {"StampedTellsNothingMore", [] { return WithStamp(LandscapeGroup()); }, Shipped, std::nullopt,
     F::AcceptedStamped, {}},
    {"NormaliseOnlyTellsNothingMore", LandscapeGroup, CastOne, std::nullopt, F::AcceptedNormalised, {}},
    {"FaceStageDecidesAlone", TwoFaces, Shipped, TipImage::NoSingleFace, F::SeveralFaces, {}},
};

class Further : public testing::TestWithParam<FurtherCase> {
protected:
    TempDir dir;
};

// Reduces reasons to their findings, so whole lists compare in one EXPECT_EQ.
std::vector<Finding> Findings(const std::vector<Reason>& reasons)
{
    std::vector<Finding> findings;
    for (const Reason& r : reasons)
        findings.push_back(r.finding);
    return findings;
}

TEST_P(Further, FollowTheVerdictWithoutChangingIt)
{
    const FurtherCase& row = GetParam();
    const auto photo = dir.path() / "photo.jpg";
    WriteFile(photo, row.photo());
    CheckSettings settings = InstalledSettings();
    row.adjust(settings);
    const CheckOutcome outcome = PhotoChecker(settings, ProgramDir()).Check(photo);

    EXPECT_EQ(outcome.error, CheckError::None);
    EXPECT_EQ(outcome.tip, row.tip);
    ASSERT_FALSE(outcome.reasons.empty());
    EXPECT_EQ(outcome.reasons.front().finding, row.decides);
    EXPECT_EQ(Findings(outcome.further), row.further);
    // The verdict's own measurements stay those of the stages it reached.
    if (row.decides != F::BackgroundNotPlain) {
        EXPECT_FALSE(outcome.backgroundFailure.has_value());
    }
    // faces is filled only when the verdict itself reached the face stage, even if further
    // findings ran the detector.
    if (outcome.stage != CheckStage::Face) {
        EXPECT_TRUE(outcome.faces.empty());
    }
    // Advisories stay empty for every row here.
    EXPECT_TRUE(outcome.advisories.empty());
    // backgroundFault is set exactly when a background failure was reported, as the deciding
    // reason or among the further findings; the bool adds 0 or 1 to the count.
    const bool backgroundTold = std::ranges::count(Findings(outcome.further), F::BackgroundNotPlain) +
                                    (row.decides == F::BackgroundNotPlain) > 0;
    EXPECT_EQ(outcome.backgroundFault.has_value(), backgroundTold);
}

INSTANTIATE_TEST_SUITE_P(Cases, Further, testing::ValuesIn(kFurther),
                         [](const auto& test) { return std::string(test.param.name); });

// The verdict, the flags and the reasons are those of a check that stops at the first failure:
// the same photo judged at each stage alone gives them unchanged.
TEST(FurtherFindings, LeaveVerdictFlagsAndReasonsAsTheyWere)
{
    TempDir dir;
    WriteFile(dir.path() / "p.jpg", LandscapeDimmedGroup());
    CheckSettings settings = InstalledSettings();
    Shipped(settings);
    const CheckOutcome outcome = PhotoChecker(settings, ProgramDir()).Check(dir.path() / "p.jpg");
    // The dimmed landscape group gets the same stage, verdict, written flags and single reason as
    // the square in SequenceFlags, which fails dimensions alone.
    EXPECT_EQ(outcome.stage, CheckStage::Dimensions);
    EXPECT_EQ(outcome.verdict, Flags(true, false, true, false, false, false, false));
    EXPECT_EQ(outcome.written, Flags(true, true, true, true, false, false, false));
    ASSERT_EQ(outcome.reasons.size(), 1u);
    EXPECT_EQ(outcome.reasons.front().finding, F::NotUpright);
    const Image tip = DecodeJpegFile(ProgramDir() / TipPicturePath(TipImage::BadDimensions));
    EXPECT_EQ(cv::norm(outcome.display, tip, cv::NORM_INF), 0.0);
    // The fault comes from the further findings only: TooDark against the i_max key.
    ASSERT_TRUE(outcome.backgroundFault.has_value());
    EXPECT_EQ(outcome.backgroundFault->test, BackgroundTest::TooDark);
    EXPECT_EQ(outcome.backgroundFault->key, "i_max");
}

// The background failure names the test, the figure against the setting, the corner and the share.
TEST(FurtherFindings, GreyWallGivesItsFiguresInTheSettingsTerms)
{
    TempDir dir;
    WriteFile(dir.path() / "p.jpg", DimmedGoodPhoto());
    CheckSettings settings = InstalledSettings();
    Shipped(settings);
    const CheckOutcome outcome = PhotoChecker(settings, ProgramDir()).Check(dir.path() / "p.jpg");
    ASSERT_EQ(outcome.tip, TipImage::BackgroundNotPlain);
    ASSERT_TRUE(outcome.backgroundFailure.has_value());
    ASSERT_TRUE(outcome.backgroundFault.has_value());
    const BackgroundFault& fault = *outcome.backgroundFault;
    // The rule follows bgc: 1 gives RedOrBlue, and the installed value otherwise expects White.
    EXPECT_EQ(fault.rule, settings.bgc == 1 ? BackgroundRule::RedOrBlue : BackgroundRule::White);
    EXPECT_EQ(fault.test, BackgroundTest::TooDark);
    EXPECT_NEAR(fault.measured, 0.62, 0.03) << "a white wall at 62 % of its light";
    EXPECT_EQ(fault.limit, settings.i_max);
    EXPECT_EQ(fault.side, outcome.backgroundFailure->strip);
    // With Shipped strips this is 100 * 10 = 1000 pixels, and every one of them fails.
    EXPECT_EQ(fault.stripPixels, settings.jc_a * settings.jc_b);
    EXPECT_EQ(fault.failingPixels, fault.stripPixels);
}

// A file the checker refuses to read whole is never decoded for advice either; one just inside
// the window of what is read is.
TEST(FurtherFindings, RespectTheReadLimit)
{
    TempDir dir;
    const std::string bytes = TwoFaces();
    const struct {
        std::uintmax_t length;
        bool decoded;
    } rows[] = {{11u << 20, true}, {kMaxPhotoBytes + 1, false}};
    for (const auto& row : rows) {
        const auto photo = dir.path() / "padded.jpg";
        WriteFile(photo, bytes);
        std::filesystem::resize_file(photo, row.length);  // zeros after the end marker, sparse where it can
        CheckSettings settings = InstalledSettings();
        Shipped(settings);
        settings.pic_max_size = 10240;
        const CheckOutcome outcome = PhotoChecker(settings, ProgramDir()).Check(photo);
        EXPECT_EQ(outcome.tip, TipImage::FileSizeOutsideWindow) << row.length;
        EXPECT_EQ(Findings(outcome.further), row.decoded ? std::vector{F::SeveralFaces} : std::vector<Finding>{})
            << row.length;
        // Removed before the next row writes and resizes the same path.
        std::filesystem::remove(photo);
    }
}

}  // namespace further

// ---- The head rule beside the face box ----------------------------------------------------------

bool IsHeadFinding(Finding f)
{
    // The six findings the head rule produces. The comparisons below strip them to see what the
    // face box alone decided.
    return f == F::CrownCutOff || f == F::HeadTooSmall || f == F::HeadTooLarge || f == F::CrownTooClose ||
           f == F::CrownTooFar || f == F::HeadNotMeasured;
}

// Takes the list by value and returns it without head findings, leaving the caller's list
// untouched.
std::vector<Reason> WithoutHead(std::vector<Reason> reasons)
{
    std::erase_if(reasons, [](const Reason& r) { return IsHeadFinding(r.finding); });
    return reasons;
}

// Settings without the head rule's keys keep their meaning: every committed photo gets the
// verdict the face box alone gives. With the keys, the rule only adds refusals of its own: a
// photo it has nothing to say about keeps its verdict, reasons and further findings.
TEST(HeadRule, AddsOnlyRefusalsOfItsOwnAndIsOffWithoutItsKeys)
{
    const CheckSettings on = InstalledSettings();
    ASSERT_TRUE(on.head) << "the shipped settings turn the head rule on";
    CheckSettings off = on;
    // Resetting the optional head settings turns the rule off for the second checker only.
    off.head.reset();
    PhotoChecker withRule(on, ProgramDir());
    PhotoChecker withoutRule(off, ProgramDir());
    int photos = 0, refusedByHead = 0;
    // Walks every .jpg under the fixture root, subfolders such as calibration included.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Fixture("")))
        if (entry.path().extension() == ".jpg") {
            const CheckOutcome a = withoutRule.Check(entry.path());
            const CheckOutcome b = withRule.Check(entry.path());
            const std::string name = entry.path().filename().string();
            ++photos;
            EXPECT_FALSE(a.head) << name;
            for (const auto* reasons : {&a.reasons, &a.further})
                for (const Reason& r : *reasons)
                    EXPECT_FALSE(IsHeadFinding(r.finding)) << name;
            EXPECT_EQ(b.faces, a.faces) << name;
            // A head measurement exists exactly when one face was found and the verdict reached
            // the face stage.
            EXPECT_EQ(b.head.has_value(), a.faces.size() == 1 && b.stage == CheckStage::Face) << name;
            EXPECT_EQ(WithoutHead(b.further), a.further) << name;
            // When the verdicts differ, the head rule must be the only cause. Without head
            // findings the reasons are empty, the box-only check accepted, and the rule refused at
            // position with the face flag still true.
            if (b.accepted != a.accepted) {
                EXPECT_TRUE(WithoutHead(b.reasons).empty()) << name << ": refused for the head alone";
                ++refusedByHead;
                EXPECT_TRUE(a.accepted) << name << ": the rule accepted what the box refused";
                EXPECT_EQ(b.tip, TipImage::FaceBadlyPlaced) << name;
                EXPECT_FALSE(b.verdict.positionOk) << name;
                EXPECT_TRUE(b.verdict.faceOk) << name;
            } else {
                EXPECT_EQ(WithoutHead(b.reasons), a.reasons) << name;
                EXPECT_EQ(b.tip, a.tip) << name;
                EXPECT_EQ(b.verdict, a.verdict) << name;
            }
        }
    // More than 150 photos were checked, so the loop's expectations did not pass on an empty
    // folder.
    EXPECT_GT(photos, 150);
    // The committed crops with their crown cut off by 10-20 % pass the face box's bounds in part.
    EXPECT_GT(refusedByHead, 0);
}

// The head rule's own refusals on the committed calibration crops: every crown cut off, every
// head too small or too large, every head sitting low is refused, and no standard crop is.
TEST(HeadRule, RefusesTheCommittedOffStandardCropsAndNoStandardOne)
{
    PhotoChecker checker(InstalledSettings(), ProgramDir());
    std::map<std::string, std::pair<int, int>> refused;  // kind -> refused, all
    for (const auto& entry : std::filesystem::directory_iterator(Fixture("calibration"))) {
        const std::string name = entry.path().filename().string();
        // The kind is the name's prefix before the first underscore. A name without one yields the
        // whole name, since find returns npos.
        const std::string kind = name.substr(0, name.find('_'));
        if (entry.path().extension() != ".jpg" || kind == "cluttered" || kind == "original")
            continue;
        const CheckOutcome outcome = checker.Check(entry.path());
        // operator[] creates a zero pair for a new kind, so counts start at 0.
        auto& [no, all] = refused[kind];
        ++all;
        // A bool converts to 0 or 1, so this counts refusals.
        no += !outcome.accepted;
        // Any cropped photo the head rule measured must report its crown as cut off.
        if (kind == "cropped" && outcome.head) {
            EXPECT_EQ(outcome.head->crown, CrownState::CutOff) << name;
        }
    }
    // Exactly one standard crop is refused. For each other kind below, every crop is refused, so
    // the refused count equals the total.
    EXPECT_EQ(refused["standard"].first, 1) << "one standard crop was refused by the face box before";
    for (const char* kind : {"small", "large", "cropped", "low"})
        EXPECT_EQ(refused[kind].first, refused[kind].second) << kind;
}
