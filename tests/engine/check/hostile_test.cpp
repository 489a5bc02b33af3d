// Files a user might pick by mistake or that arrive damaged: each gets an orderly verdict.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/photo_checker.h"
#include "jpeg_damage.h"
#include "photo_fixtures.h"

using namespace velmora;

namespace {

// Each row is written to one file and checked; `tip` is compared for equality with the outcome's
// tip, so an empty `tip` expects the check to give no tip at all.
struct HostileCase {
    const char* name;
    std::string (*bytes)();     // null: the path is made by `place` instead
    std::optional<TipImage> tip;  // nullopt: accepted
};

// Reads the fixture afresh on each call, so each row gets its own copy to damage or extend.
std::string IdWhite() { return ReadWholeFile(Fixture("id_white.jpg")); }
// Keeps the first size / 2 bytes, rounded down: a 9001-byte file keeps 4500.
std::string Half(std::string bytes) { return bytes.substr(0, bytes.size() / 2); }

// A copy of a small JPEG whose frame header declares another size.
std::string DeclaringSize(int width, int height)
{
    // A real 40 x 60 picture whose pixel data stays that size; only the header is made to claim
    // another size.
    std::string jpeg = Encode(WhitePicture(40, 60), ".jpg");
    // Finds the first baseline frame header; after the two marker bytes come a two-byte length and
    // a one-byte precision, so height starts at offset 5 and width at offset 7.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    // Sizes are big-endian: 30000 is 0x7530, stored as 0x75 then 0x30.
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height & 0xFF);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

// Decoded as three-channel colour, so the PNG, BMP, greyscale and progressive rows all start from
// the same pixels.
cv::Mat IdWhitePixels() { return cv::imread(Fixture("id_white.jpg").string(), cv::IMREAD_COLOR); }

// The cases run from bytes that are not a JPEG at all, through truncated or mislabelled JPEGs, to
// valid but unusual encodings that are expected to get no tip.
const HostileCase kPhotos[] = {
    {"EmptyFile", [] { return std::string(); }, TipImage::NotJpeg},
    {"OneByte", [] { return std::string("\xFF"); }, TipImage::NotJpeg},
    {"StartOfImageOnly", [] { return std::string("\xFF\xD8"); }, TipImage::BadDimensions},
    {"StartOfImageThenGarbage", [] { return std::string("\xFF\xD8") + std::string(5000, 'x'); },
     TipImage::BadDimensions},
    {"PngRenamed", [] { return Encode(IdWhitePixels(), ".png"); }, TipImage::NotJpeg},
    {"BmpRenamed", [] { return Encode(IdWhitePixels(), ".bmp"); }, TipImage::NotJpeg},
    {"GifRenamed", [] { return std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13); }, TipImage::NotJpeg},
    {"TruncatedHalf", [] { return Half(IdWhite()); }, TipImage::BadDimensions},
    {"GarbageAfterEndOfImage", [] { return IdWhite() + "trailing bytes of another program"; }, std::nullopt},
    {"StampOnNonJpeg", [] { return WithStamp(Encode(IdWhitePixels(), ".png")); }, TipImage::NotJpeg},
    {"StampOnTruncatedJpeg", [] { return WithStamp(Half(IdWhite())); }, TipImage::BadDimensions},
    {"Greyscale", [] {
         cv::Mat grey;
         cv::cvtColor(IdWhitePixels(), grey, cv::COLOR_BGR2GRAY);
         return Encode(grey, ".jpg", {cv::IMWRITE_JPEG_QUALITY, 90});
     },
     std::nullopt},
    {"Cmyk", [] { return ReadWholeFile(Fixture("id_white_cmyk.jpg")); }, std::nullopt},
    {"Progressive", [] { return Encode(IdWhitePixels(), ".jpg", {cv::IMWRITE_JPEG_PROGRESSIVE, 1}); },
     std::nullopt},
    // Stored 472 x 354 with a "rotate to view" tag: the stored layout is what is judged.
    {"ExifOrientationSix", [] { return ReadWholeFile(Fixture("id_white_exif6.jpg")); }, TipImage::BadDimensions},
    {"Declares30000Square", [] { return DeclaringSize(30000, 30000); }, TipImage::BadDimensions},
    {"Declares65535Square", [] { return DeclaringSize(65535, 65535); }, TipImage::BadDimensions},
};

// Checks photos with the installed settings, the size window opened so that every file reaches the decoder.
class PhotoCheck : public testing::Test {
protected:
    void SetUp() override
    {
        settings = InstalledSettings();
        settings.pic_min_size = 0;
        settings.pic_max_size = -1;
    }
    CheckOutcome Check(const std::filesystem::path& photo) { return PhotoChecker(settings, ProgramDir()).Check(photo); }

    TempDir dir;
    CheckSettings settings;
};

class HostilePhoto : public PhotoCheck, public testing::WithParamInterface<HostileCase> {};

// Every row is saved under a .jpg name whatever its content, so the verdict rests on the bytes and
// not on the extension.
TEST_P(HostilePhoto, GetsAnOrderlyVerdict)
{
    const auto photo = dir.path() / "photo.jpg";
    WriteFile(photo, GetParam().bytes());
    const CheckOutcome outcome = Check(photo);
    EXPECT_EQ(outcome.tip, GetParam().tip);
    // Even the refused rows are content verdicts: none may surface as an error.
    EXPECT_EQ(outcome.error, CheckError::None);
    EXPECT_FALSE(outcome.display.empty());
}

// Row names become test names, so they must stay unique and consist only of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HostilePhoto, testing::ValuesIn(kPhotos),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhotoCheck, PathsThatAreNotPhotos)
{
    // A directory, a path that was never created, and an endless character device: none of these
    // is a regular file holding a photo.
    for (const std::filesystem::path& path : {dir.path(), dir.path() / "removed.jpg", std::filesystem::path("/dev/zero")}) {
        const CheckOutcome outcome = Check(path);
        EXPECT_EQ(outcome.error, CheckError::FileUnreadable) << path;
        EXPECT_EQ(outcome.tip, TipImage::NotJpeg) << path;
    }
}

TEST_F(PhotoCheck, UnusualNamesOpen)
{
    // UTF-8 names, so the path is built the same way on every platform, including one in Chinese
    // characters and one that could be read as an option.
    std::vector<std::u8string> names = {u8"with spaces.jpg", u8"报名照片.jpg", u8"-leading-dash.jpg", u8"'quote.jpeg"};
#ifndef _WIN32
    names.push_back(u8"\"double quote\".jpeg");  // a character Windows allows in no file name
#endif
    for (const std::u8string& name : names) {
        const auto photo = dir.path() / name;
        std::filesystem::copy_file(Fixture("id_white.jpg"), photo);
        EXPECT_TRUE(Check(photo).accepted) << reinterpret_cast<const char*>(name.c_str());
    }
}

TEST_F(PhotoCheck, SparseFourGiBFileIsRefusedWithoutReadingIt)
{
    const auto photo = dir.path() / "huge.jpg";
    WriteFile(photo, IdWhite());
    std::error_code error;
    // 4 GiB plus 10 KiB is 4294977536 bytes, and that length wraps to 10240 if it is cut to 32
    // bits. Extending the file this way leaves a hole rather than writing data where the file
    // system supports it, and the test is skipped where resizing fails.
    std::filesystem::resize_file(photo, (std::uintmax_t{4} << 30) + 10 * 1024, error);
    if (error)
        GTEST_SKIP() << "cannot make a sparse file here: " << error.message();
    EXPECT_EQ(Check(photo).tip, TipImage::BadDimensions);

    // The window is narrowed around the 10 KiB that a wrapped length would give, so a wrong result
    // here would show the length had been cut.
    settings.pic_min_size = 10;
    settings.pic_max_size = 20;
    EXPECT_EQ(Check(photo).tip, TipImage::FileSizeOutsideWindow) << "the length must not wrap into the window";
}

// ---- Damaged picture data, on every path that decodes -------------------------------------

JpegBytes IdWhiteBytes()
{
    const std::string text = IdWhite();
    return {text.begin(), text.end()};
}

std::size_t MidScan(const JpegBytes& jpeg)
{
    // Halfway into the first scan's entropy-coded data: a scan from 600 to 10600 gives 5600, so
    // the damage falls inside the picture rather than in its headers.
    const auto [begin, end] = FirstScanData(jpeg);
    return begin + (end - begin) / 2;
}

JpegBytes WithRestarts()
{
    std::vector<std::uint8_t> jpeg;
    // A restart interval of 8 puts restart markers into the scan, which the last damage row needs
    // to find.
    cv::imencode(".jpg", IdWhitePixels(), jpeg, {cv::IMWRITE_JPEG_RST_INTERVAL, 8});
    return jpeg;
}

struct DamageCase {
    const char* name;
    JpegBytes (*bytes)();
};

// Each one passed every check before, saved with a grey or garbled part.
const DamageCase kDamaged[] = {
    {"CutInHalfAndReterminated", [] { return CutAndReterminate(IdWhiteBytes(), IdWhiteBytes().size() / 2); }},
    {"BytesFlippedInScan", [] { return FlipBytes(IdWhiteBytes(), MidScan(IdWhiteBytes()), 256); }},
    {"ZeroedHole4KiB", [] { return ZeroBytes(IdWhiteBytes(), MidScan(IdWhiteBytes()) - 2048, 4096); }},
    {"ThousandBytesDropped", [] { return DropBytes(IdWhiteBytes(), MidScan(IdWhiteBytes()), 1000); }},
    {"RestartMarkerDropped", [] {
         const JpegBytes jpeg = WithRestarts();
         // Removes the fourth restart marker's two bytes; `at` throws if the encoder wrote fewer
         // than four markers.
         return DropBytes(jpeg, RestartMarkers(jpeg).at(3), 2);
     }},
};

// The damaged bytes are checked as they are, after `WithStamp`, and with `cast` set to 1.
enum class DecodePath { Checked, Stamped, NormaliseOnly };

class DamagedPhoto : public PhotoCheck,
                     public testing::WithParamInterface<std::tuple<DamageCase, DecodePath>> {};

TEST_P(DamagedPhoto, CannotBeAssessed)
{
    const auto& [damage, path] = GetParam();
    const JpegBytes bytes = damage.bytes();
    std::string file(bytes.begin(), bytes.end());
    if (path == DecodePath::Stamped)
        file = WithStamp(file);
    // Only `NormaliseOnly` sets `cast` to 1; the other two paths keep it at 0 so they differ only
    // in the stamp.
    settings.cast = path == DecodePath::NormaliseOnly ? 1 : 0;
    const auto photo = dir.path() / "photo.jpg";
    WriteFile(photo, file);

    const CheckOutcome outcome = Check(photo);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.tip, TipImage::BadDimensions);
    // The decoder must report the damage itself, not merely refuse on some other ground.
    EXPECT_EQ(outcome.decodeFailure, DecodeFailure::Damaged);
}

TEST_F(PhotoCheck, UndamagedSourcesOfTheDamagedPhotosAreAccepted)
{
    // So that the rows above fail for the damage, not for the photo.
    for (const JpegBytes& jpeg : {IdWhiteBytes(), WithRestarts()}) {
        const auto photo = dir.path() / "photo.jpg";
        WriteFile(photo, std::string(jpeg.begin(), jpeg.end()));
        EXPECT_TRUE(Check(photo).accepted);
    }
}

std::string DamagedPhotoName(const testing::TestParamInfo<DamagedPhoto::ParamType>& test)
{
    static const char* const kPaths[] = {"Checked", "Stamped", "NormaliseOnly"};
    // The enum value indexes `kPaths`, so both must list the paths in the same order:
    // `NormaliseOnly` is 2, giving names such as `ZeroedHole4KiB_NormaliseOnly`.
    return std::string(std::get<0>(test.param).name) + "_" + kPaths[static_cast<int>(std::get<1>(test.param))];
}

// Five kinds of damage on three decode paths make fifteen tests.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedPhoto,
                         testing::Combine(testing::ValuesIn(kDamaged), testing::Values(DecodePath::Checked,
                                                                                       DecodePath::Stamped,
                                                                                       DecodePath::NormaliseOnly)),
                         DamagedPhotoName);

}  // namespace
