/*
 * Tests saving an accepted photo. The fixture's Open runs the checker, merges the outcome into a
 * running verdict and keeps the displayed image only when the photo was accepted. Save then passes
 * that image and the verdict's stamp flag to ExportAcceptedPhoto, so each test must call Open
 * before Save. The tests check the exact bytes written (an encoding followed by the check stamp),
 * replacing and keeping existing files, and that every failure leaves the folder exactly as it
 * was, with no temporary file left behind.
 */
#ifdef __linux__
#include <sys/mount.h>
#endif

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/file_tests.h"
#include "velmora/export.h"
#include "velmora/photo_checker.h"
#include "photo_fixtures.h"

using namespace velmora;

namespace {

// The check stamp as a string, so it can be appended to expected encodings and compared with the
// tail of a file.
const std::string kStamp(kCheckStamp.begin(), kCheckStamp.end());

class Export : public testing::Test {
protected:
    // Opens a photo as the desktop program does, keeping the verdict and the accepted photo.
    CheckOutcome Open(const std::filesystem::path& photo)
    {
        const CheckOutcome outcome = checker.Check(photo);
        // Merging rather than assigning lets the verdict carry the stamped flag from the latest
        // open into the next Save.
        outcome.MergeInto(verdict);
        // A rejected photo clears the result, so a Save after it has nothing to write.
        result = outcome.accepted ? outcome.display : Image();
        return outcome;
    }

    ExportResult Save(const std::filesystem::path& target, ExportMode mode = ExportMode::ReplaceExisting)
    {
        // Uses whatever Open last left; after a stamped open, the round-trip test expects a save
        // that carries no stamp.
        return ExportAcceptedPhoto(result, verdict.stamped, target, mode);
    }

    std::vector<std::filesystem::path> FolderContents() const
    {
        std::vector<std::filesystem::path> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename());
        // Sorted so that folder snapshots compare equal whatever order the directory iterator
        // yields.
        std::ranges::sort(names);
        return names;
    }

    // A fresh folder for each test, so contents checks see only what that test wrote.
    TempDir dir;
    PhotoChecker checker{InstalledSettings(), ProgramDir()};
    CheckVerdict verdict;
    Image result;
};

TEST_F(Export, WritesQualityThirtyJpegWithStamp)
{
    ASSERT_TRUE(Open(Fixture("id_white.jpg")).accepted);
    // A non-ASCII file name checks that the path reaches the file system intact.
    const auto target = dir.path() / "报名照片.jpg";
    const ExportResult saved = Save(target);
    ASSERT_TRUE(saved) << static_cast<int>(saved.error);
    EXPECT_EQ(saved.extension, ".jpg");

    // The expected file is the image library's own JPEG at quality 30, with the stamp appended
    // after the image data.
    const std::string expected = Encode(result, ".jpg", {cv::IMWRITE_JPEG_QUALITY, 30}) + kStamp;
    EXPECT_EQ(ReadWholeFile(target), expected);
}

TEST_F(Export, RoundTripTakesStampedPathAndReexportCarriesNoStamp)
{
    ASSERT_TRUE(Open(Fixture("id_white.jpg")).accepted);
    const auto saved = dir.path() / "saved.jpg";
    ASSERT_TRUE(Save(saved));

    // Reopened, the saved photo is recognised and shown as stored.
    const CheckOutcome reopened = Open(saved);
    EXPECT_TRUE(reopened.accepted);
    EXPECT_TRUE(verdict.stamped);
    // A stamped photo is shown as stored, at the 295 x 413 output size.
    EXPECT_EQ(reopened.display.size(), cv::Size(295, 413));

    // Saved again after a stamped open: a fresh encoding without the stamp, which runs all checks.
    const auto again = dir.path() / "again.jpg";
    ASSERT_TRUE(Save(again));
    const std::string bytes = ReadWholeFile(again);
    // Only the last kStamp.size() bytes are compared, because the stamp sits at the very end of
    // the file.
    EXPECT_NE(bytes.substr(bytes.size() - kStamp.size()), kStamp);
    EXPECT_FALSE(HasCheckStamp(again));
    Open(again);
    EXPECT_FALSE(verdict.stamped);
}

TEST_F(Export, SavingTwiceReplacesTheFileWithOneStamp)
{
    ASSERT_TRUE(Open(Fixture("id_white.jpg")).accepted);
    const auto target = dir.path() / "photo.jpg";
    // A file already at the target, so the first save has to replace it.
    WriteFile(target, "an older file");
    ASSERT_TRUE(Save(target));
    ASSERT_TRUE(Save(target));
    const std::string bytes = ReadWholeFile(target);
    EXPECT_EQ(bytes.substr(bytes.size() - kStamp.size()), kStamp);
    // The bytes just before the final stamp are not a second stamp, so saving again replaces the
    // file rather than stacking stamps.
    EXPECT_NE(bytes.substr(bytes.size() - 2 * kStamp.size(), kStamp.size()), kStamp);
    EXPECT_EQ(FolderContents(), std::vector<std::filesystem::path>{"photo.jpg"}) << "no temporary file is left";
}

struct FormatCase {
    const char* name;
    const char* file;
    const char* encoderExt;
};

// Adds test parameters to the same fixture, so each case opens and saves as above.
class ExportFormat : public Export, public testing::WithParamInterface<FormatCase> {};

TEST_P(ExportFormat, EncoderFollowsExtensionAndStampIsAppended)
{
    ASSERT_TRUE(Open(Fixture("id_white.jpg")).accepted);
    const auto target = dir.path() / GetParam().file;
    ASSERT_TRUE(Save(target));
    // Aliases such as .jpe, .jfif or .dib select the JPEG or BMP encoder, and the stamp is
    // appended whatever the format.
    const std::string expected =
        Encode(result, GetParam().encoderExt, {cv::IMWRITE_JPEG_QUALITY, 30}) + kStamp;
    EXPECT_EQ(ReadWholeFile(target), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportFormat,
                         testing::Values(FormatCase{"Jpeg", "a.jpeg", ".jpg"}, FormatCase{"Jpe", "a.jpe", ".jpg"},
                                         FormatCase{"UpperCase", "a.JPG", ".jpg"},
                                         FormatCase{"Jfif", "a.jfif", ".jpg"}, FormatCase{"Png", "a.png", ".png"},
                                         FormatCase{"Bmp", "a.bmp", ".bmp"}, FormatCase{"Dib", "a.dib", ".bmp"}),
                         [](const auto& test) { return std::string(test.param.name); });

struct FailureCase {
    const char* name;
    const char* target;  // relative to the test folder
    ExportError error;
    ExportMode mode = ExportMode::ReplaceExisting;
};

class ExportFailure : public Export, public testing::WithParamInterface<FailureCase> {};

TEST_P(ExportFailure, IsReportedAndLeavesEverythingAsItWas)
{
    ASSERT_TRUE(Open(Fixture("id_white.jpg")).accepted);
    // Decoy files and a directory that the failing targets name, plus a snapshot to prove that
    // nothing was added, removed or overwritten.
    WriteFile(dir.path() / "keep.xyz", "precious");
    WriteFile(dir.path() / "keep", "precious");
    WriteFile(dir.path() / "keep.jpg", "precious");
    std::filesystem::create_directory(dir.path() / "folder.jpg");
    const auto before = FolderContents();

    // The mode defaults to ReplaceExisting unless the case sets KeepExisting.
    const ExportResult saved = Save(dir.path() / GetParam().target, GetParam().mode);
    EXPECT_EQ(saved.error, GetParam().error);
    EXPECT_EQ(FolderContents(), before);
    EXPECT_EQ(ReadWholeFile(dir.path() / "keep.xyz"), "precious");
    EXPECT_EQ(ReadWholeFile(dir.path() / "keep"), "precious");
    EXPECT_EQ(ReadWholeFile(dir.path() / "keep.jpg"), "precious");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.jpg"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportFailure,
                         testing::Values(FailureCase{"ExtensionWithoutEncoder", "keep.xyz", ExportError::UnsupportedExtension},
                                         // Formats the image library writes but this program does not.
                                         FailureCase{"Tiff", "photo.tif", ExportError::UnsupportedExtension},
                                         FailureCase{"WebP", "photo.webp", ExportError::UnsupportedExtension},
                                         FailureCase{"NoExtension", "keep", ExportError::UnsupportedExtension},
                                         FailureCase{"MissingFolder", "missing/photo.jpg", ExportError::CannotWrite},
                                         FailureCase{"TargetIsDirectory", "folder.jpg", ExportError::CannotReplace},
                                         FailureCase{"KeepExistingFile", "keep.jpg", ExportError::TargetExists,
                                                     ExportMode::KeepExisting},
                                         FailureCase{"KeepExistingDirectory", "folder.jpg",
                                                     ExportError::TargetExists, ExportMode::KeepExisting}),
                         [](const auto& test) { return std::string(test.param.name); });

#ifdef __linux__
// A full disk: a small tmpfs with room for the old photo but not for the new one.
TEST_F(Export, FullDiskLeavesTheOldFileIntact)
{
    ASSERT_TRUE(Open(Fixture("id_white.jpg")).accepted);
    const auto small = dir.path() / "small";
    std::filesystem::create_directory(small);
    // Mounting needs privileges, so the test is skipped rather than failed where it cannot mount.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    // 4096 bytes fit in the 8 KiB tmpfs, but the new encoding does not fit alongside them.
    const std::string old(4096, 'o');
    WriteFile(small / "photo.jpg", old);

    const ExportResult saved = Save(small / "photo.jpg");
    EXPECT_EQ(saved.error, ExportError::CannotWrite);
    // The result also keeps the system's error, not just the category.
    EXPECT_TRUE(saved.system) << "the system's reason is kept";
    EXPECT_EQ(ReadWholeFile(small / "photo.jpg"), old);
    // Exactly one entry, the old photo: any partly written temporary file has been removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(small), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left";
    ::umount2(small.c_str(), MNT_DETACH);
}
#endif

TEST_F(Export, NothingToSaveIsAFailure)
{
    // Without an Open the result is an empty image, so the export fails and creates no file.
    EXPECT_EQ(Save(dir.path() / "a.jpg").error, ExportError::NothingToSave);
    EXPECT_TRUE(FolderContents().empty());
}

TEST_F(Export, ResultImageIsUnchangedBySaving)
{
    ASSERT_TRUE(Open(Fixture("id_white.jpg")).accepted);
    // clone makes a deep copy; a plain cv::Mat copy would share pixels with result and could not
    // detect a change.
    const cv::Mat before = result.clone();
    ASSERT_TRUE(Save(dir.path() / "a.jpg"));
    EXPECT_EQ(cv::norm(before, result, cv::NORM_INF), 0.0);
}

TEST_F(Export, KeepExistingWritesANewFileAndNeverReplaces)
{
    ASSERT_TRUE(Open(Fixture("id_white.jpg")).accepted);
    ASSERT_TRUE(Save(dir.path() / "a.jpg", ExportMode::KeepExisting));
    const std::string first = ReadWholeFile(dir.path() / "a.jpg");
    EXPECT_EQ(first.substr(first.size() - kStamp.size()), kStamp);

    // A second KeepExisting save to the same name is refused, and the first file's bytes stay
    // untouched.
    EXPECT_EQ(Save(dir.path() / "a.jpg", ExportMode::KeepExisting).error, ExportError::TargetExists);
    EXPECT_EQ(ReadWholeFile(dir.path() / "a.jpg"), first);
    EXPECT_EQ(FolderContents(), std::vector<std::filesystem::path>{"a.jpg"}) << "no temporary file is left";
}

}  // namespace
