/*
 * Tests the file-level checks on real files written into a per-test temporary folder. IsJpegFile
 * looks at how the file starts and HasCheckStamp at how it ends; the two are judged independently,
 * so a stamp counts on any file. IsFileLengthAccepted compares a byte length with an inclusive
 * window given in KiB by CheckSettings, and IsFileSizeAccepted applies the same window to a file's
 * length on disk. AppendCheckStamp adds the stamp to the end of a file.
 */
#include "rules/file_tests.h"

#include <string>

#include <gtest/gtest.h>

#include "test_files.h"

using namespace velmora;

namespace {

// A std::string copy of the stamp, so cases can join it to literals and cut it with substr.
const std::string kStamp(kCheckStamp.begin(), kCheckStamp.end());

// Each test gets its own TempDir, so files written by one case never collide with those of
// another.
class FileTests : public testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, std::string_view bytes)
    {
        const auto file = dir.path() / name;
        WriteFile(file, bytes);
        return file;
    }
    TempDir dir;
};

TEST(CheckStamp, ReadsAsTheFixedText)
{
    // Every stamp case builds on kStamp, so only this test would notice if the constant's text
    // itself changed.
    EXPECT_EQ(kStamp, "ffffffffffffffe9");
}

// ---- Start-of-image and stamp ---------------------------------------------------------

struct ContentCase {
    const char* name;
    std::string bytes;
    bool jpeg;
    bool stamped;
};

class FileContent : public FileTests, public testing::WithParamInterface<ContentCase> {};

TEST_P(FileContent, IsJudgedByItsFirstAndLastBytes)
{
    const auto file = Write("photo.jpg", GetParam().bytes);
    EXPECT_EQ(IsJpegFile(file), GetParam().jpeg);
    EXPECT_EQ(HasCheckStamp(file), GetParam().stamped);
}

// The separate literal before "ffffffffffffffe8" is needed: written as one literal, "\xD9ff…"
// would swallow the hex digits into the escape. StampNotAtEnd and DoubleStamp show that only the
// last sixteen bytes count. Cutting one byte from the stamp, or changing its last character, is
// enough to fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileContent,
    testing::Values(ContentCase{"Empty", "", false, false}, ContentCase{"OneByte", "\xFF", false, false},
                    ContentCase{"StartOfImageOnly", "\xFF\xD8", true, false},
                    ContentCase{"StartOfImageThenGarbage", "\xFF\xD8garbage that decodes to nothing", true, false},
                    ContentCase{"SwappedMarker", "\xD8\xFF\xE0", false, false},
                    ContentCase{"PngSignature", "\x89PNG\r\n\x1A\n", false, false},
                    ContentCase{"FifteenBytesOfStamp", kStamp.substr(1), false, false},
                    ContentCase{"StampAlone", kStamp, false, true},
                    ContentCase{"JpegWithStamp", "\xFF\xD8\xFF\xD9" + kStamp, true, true},
                    ContentCase{"StampOnNonJpeg", "GIF89a" + kStamp, false, true},
                    ContentCase{"LastCharacterEight", "\xFF\xD8\xFF\xD9" "ffffffffffffffe8", true, false},
                    ContentCase{"StampNotAtEnd", "\xFF\xD8" + kStamp + "\n", true, false},
                    ContentCase{"DoubleStamp", "\xFF\xD8" + kStamp + kStamp, true, true}),
    [](const auto& test) { return std::string(test.param.name); });

// A missing file, a folder and a device all count as unreadable and give false, even with the
// default settings' size window.
TEST_F(FileTests, UnreadablePathsAreNeitherJpegNorStamped)
{
    const auto missing = dir.path() / "gone.jpg";
    EXPECT_FALSE(IsJpegFile(missing));
    EXPECT_FALSE(HasCheckStamp(missing));
    EXPECT_FALSE(IsFileSizeAccepted(missing, CheckSettings{}));

    // A directory chosen as the photo: not a file at all.
    EXPECT_FALSE(IsJpegFile(dir.path()));
    EXPECT_FALSE(HasCheckStamp(dir.path()));
    EXPECT_FALSE(IsFileSizeAccepted(dir.path(), CheckSettings{}));

    // Devices are not photos, and reading them could block or never end.
    EXPECT_FALSE(IsJpegFile("/dev/zero"));
    EXPECT_FALSE(HasCheckStamp("/dev/zero"));
}

// The name reaches the file system through std::filesystem::path, so spaces and CJK characters
// must open like any other name.
TEST_F(FileTests, NamesWithSpacesAndChineseCharactersOpen)
{
    const auto file = Write("报名 照片 -1.jpg", "\xFF\xD8\xFF\xD9" + kStamp);
    EXPECT_TRUE(IsJpegFile(file));
    EXPECT_TRUE(HasCheckStamp(file));
    EXPECT_TRUE(IsFileSizeAccepted(file, CheckSettings{}));
}

// ---- The KiB window -------------------------------------------------------------------

struct WindowCase {
    const char* name;
    int minKiB;
    int maxKiB;
    std::uintmax_t length;
    bool accepted;
};

class SizeWindow : public FileTests, public testing::WithParamInterface<WindowCase> {};

// Feeds a length straight to IsFileLengthAccepted, so windows in the gigabytes can be tried
// without writing such files.
TEST_P(SizeWindow, BoundsAreInclusive)
{
    CheckSettings settings;
    settings.pic_min_size = GetParam().minKiB;
    settings.pic_max_size = GetParam().maxKiB;
    EXPECT_EQ(IsFileLengthAccepted(GetParam().length, settings), GetParam().accepted);
}

// Unsigned and wide, so the GiB products below do not overflow int.
constexpr std::uintmax_t KiB = 1024;
constexpr std::uintmax_t GiB = 1024 * 1024 * KiB;

// ExactlyMin is 10 × 1024 = 10240 bytes. FourGiB is 4294967296 + 10240, which would fall to 10240
// if cut to 32 bits. In LargeLimits the window runs from 2048000000 to 2150400000 bytes, and its
// top is past INT_MAX. A negative max drops only the upper bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeWindow,
    testing::Values(WindowCase{"ExactlyMin", 10, 20, 10 * KiB, true},
                    WindowCase{"ExactlyMax", 10, 20, 20 * KiB, true},
                    WindowCase{"ByteBelowMin", 10, 20, 10 * KiB - 1, false},
                    WindowCase{"ByteAboveMax", 10, 20, 20 * KiB + 1, false},
                    WindowCase{"NegativeMaxHasNoUpperBound", 10, -1, 3 * GiB, true},
                    WindowCase{"NegativeMaxKeepsLowerBound", 10, -1, 10 * KiB - 1, false},
                    WindowCase{"ZeroWindowTakesOnlyEmpty", 0, 0, 0, true},
                    WindowCase{"ZeroWindowRejectsOneByte", 0, 0, 1, false},
                    WindowCase{"FourGiBDoesNotWrapIntoWindow", 10, 20, 4 * GiB + 10 * KiB, false},
                    WindowCase{"LargeLimitsDoNotOverflow", 2'000'000, 2'100'000, 2 * GiB, true},
                    WindowCase{"NegativeMinAcceptsEmpty", -5, 20, 0, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(FileTests, SizeTestReadsTheFileLength)
{
    CheckSettings settings;
    settings.pic_min_size = 10;
    settings.pic_max_size = 20;
    EXPECT_TRUE(IsFileSizeAccepted(Write("a.jpg", std::string(10 * KiB, 'x')), settings));
    EXPECT_FALSE(IsFileSizeAccepted(Write("b.jpg", std::string(20 * KiB + 1, 'x')), settings));
}

// resize_file makes a sparse file that keeps its leading JPEG marker, so only the size check
// should fail. Where the file system refuses, the test is skipped rather than failed.
TEST_F(FileTests, SparseFourGiBFileIsOutsideWindow)
{
    const auto file = dir.path() / "huge.jpg";
    WriteFile(file, "\xFF\xD8");
    std::error_code error;
    std::filesystem::resize_file(file, 4 * GiB + 10 * KiB, error);
    if (error)
        GTEST_SKIP() << "cannot make a sparse file here: " << error.message();
    CheckSettings settings;
    settings.pic_min_size = 10;
    settings.pic_max_size = 20;
    EXPECT_FALSE(IsFileSizeAccepted(file, settings));
    EXPECT_TRUE(IsJpegFile(file));
    EXPECT_FALSE(HasCheckStamp(file));
}

// ---- Appending the stamp --------------------------------------------------------------

TEST_F(FileTests, AppendAddsStampWhateverTheEndHolds)
{
    // Append does not look for an existing stamp, so calling it twice leaves two stamps.
    const auto file = Write("photo.jpg", "\xFF\xD8\xFF\xD9");
    ASSERT_TRUE(AppendCheckStamp(file));
    EXPECT_EQ(ReadWholeFile(file), "\xFF\xD8\xFF\xD9" + kStamp);
    EXPECT_TRUE(HasCheckStamp(file));

    ASSERT_TRUE(AppendCheckStamp(file));
    EXPECT_EQ(ReadWholeFile(file), "\xFF\xD8\xFF\xD9" + kStamp + kStamp);
}

TEST_F(FileTests, AppendIntoMissingFolderFails)
{
    // Append creates no folders, so a path under missing folders fails.
    EXPECT_FALSE(AppendCheckStamp(dir.path() / "no" / "such" / "photo.jpg"));
}

}  // namespace
