/*
 * Checks the reader of the program's settings file: how ParseCheckSettings finds the [zpshcs]
 * section and its keys in whole texts, how ParseProfileInt and ParseProfileReal turn single values
 * into numbers, which parsed settings FindOutOfRangeKey rejects, and how ReadCheckSettingsFile and
 * LoadCheckSettings report a missing, unreadable or out-of-range file while leaving the caller's
 * settings untouched. Table-driven suites pair a named input with its expected result, built with
 * the helpers Section, Utf16 and With. The file tests write into a per-test temporary directory,
 * and one test reads the setting.ini installed beside the program.
 */
#include "velmora/program_dir.h"
#include "velmora/settings.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "decimal_comma_locale.h"
#include "test_files.h"

using namespace velmora;

namespace {

// Puts the section header before the body, so a case states only its keys. Section("") is a file
// with the header and nothing else.
std::string Section(const std::string& body) { return "[zpshcs]\n" + body; }

// The text as Windows Notepad saves "Unicode": a byte-order mark, then two bytes a character.
std::string Utf16(std::string_view ascii, bool bigEndian)
{
    // Little-endian starts with FF FE and puts each character before its zero byte. Big-endian
    // reverses both, so "[" becomes 5B 00 or 00 5B. Only ASCII input gives correct code units,
    // because each char becomes exactly one unit.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        bytes.push_back(bigEndian ? '\0' : c);
        bytes.push_back(bigEndian ? c : '\0');
    }
    return bytes;
}

// ---- Whole files: section and key matching -------------------------------------------

struct IniCase {
    // Becomes the test's name suffix, so it must stay a unique identifier made of letters and
    // digits.
    const char* name;
    std::string text;
    // Compared as a whole with operator==, so every field the case does not name must keep its
    // default.
    CheckSettings expected;
};

// Starts from default-constructed settings and lets the lambda change only the fields the case
// expects. Each expectation therefore reads as its difference from the defaults.
CheckSettings With(auto change)
{
    CheckSettings s;
    change(s);
    return s;
}

std::vector<IniCase> IniCases()
{
    // Empty values split by type: an empty integer keeps its default (min_width stays 100), while
    // an empty real reads as 0, which equals its default. Junk such as "abc" gives 0, not the
    // default. The NUL case passes its length, 23 bytes (9 + 8 + 6), because construction from a
    // char pointer would end the string at the NUL. The key broken by the NUL matches nothing, and
    // bgc after it still loads.
    return {
        {"EmptyFile", "", CheckSettings{}},
        {"EmptySection", Section(""), CheckSettings{}},
        {"OtherSectionOnly", "[other]\nmin_width=5\n", CheckSettings{}},
        {"SimpleKeys", Section("min_width=320\ns_min=0.1\n"),
         With([](CheckSettings& s) { s.min_width = 320; s.s_min = 0.1f; })},
        {"KeyAndSectionCaseIgnored", "[ZPSHCS]\nMIN_Width=7\nI_MAX=0.8\n",
         With([](CheckSettings& s) { s.min_width = 7; s.i_max = 0.8f; })},
        {"SpacesAroundNamesAndValues", "  [ zpshcs ]  \n  dst_width  =  300  \n\tratio_x_min\t=\t0.5\t\n",
         With([](CheckSettings& s) { s.dst_width = 300; s.ratio_x_min = 0.5f; })},
        {"CrLfLines", "[zpshcs]\r\njc_a=100\r\nratio_y_max=0.5\r\n",
         With([](CheckSettings& s) { s.jc_a = 100; s.ratio_y_max = 0.5f; })},
        {"Utf8ByteOrderMark", "\xEF\xBB\xBF[zpshcs]\njc_b=9\n", With([](CheckSettings& s) { s.jc_b = 9; })},
        {"CommentLinesIgnored", Section("; min_width=1\nmin_height=150\n;cast=1\n"),
         With([](CheckSettings& s) { s.min_height = 150; })},
        {"OtherSectionsIgnored", "[a]\ncast=1\n[zpshcs]\nbgc=1\n[b]\ncast=1\n",
         With([](CheckSettings& s) { s.bgc = 1; })},
        {"FirstKeyWins", Section("cast=1\ncast=0\n"), With([](CheckSettings& s) { s.cast = 1; })},
        {"FirstSectionWins", "[zpshcs]\ncast=1\n[zpshcs]\nbgc=1\n", With([](CheckSettings& s) { s.cast = 1; })},
        {"LineWithoutEqualsIgnored", Section("min_width\nmin_height=120\n"),
         With([](CheckSettings& s) { s.min_height = 120; })},
        {"EmptyIntegerTakesDefault", Section("min_width=\njc_a=\n"), CheckSettings{}},
        {"EmptyRealIsZero", Section("s_min=\n"), CheckSettings{}},
        {"JunkIntegerIsZero", Section("min_width=abc\n"), With([](CheckSettings& s) { s.min_width = 0; })},
        {"CastTwoIsKept", Section("cast=2\nbgc=2\n"), With([](CheckSettings& s) { s.cast = 2; s.bgc = 2; })},
        {"NoFinalNewline", Section("pic_max_size=20"), With([](CheckSettings& s) { s.pic_max_size = 20; })},
        {"Utf16LittleEndian", Utf16("[zpshcs]\r\ncast=1\r\n", false), With([](CheckSettings& s) { s.cast = 1; })},
        {"Utf16BigEndian", Utf16("[zpshcs]\nbgc=1\n", true), With([](CheckSettings& s) { s.bgc = 1; })},
        {"NulBytesDoNotMatch", std::string("[zpshcs]\nca\0st=1\nbgc=1\n", 23),
         With([](CheckSettings& s) { s.bgc = 1; })},
    };
}

class IniFile : public testing::TestWithParam<IniCase> {};

TEST_P(IniFile, GivesExpectedSettings)
{
    EXPECT_EQ(ParseCheckSettings(GetParam().text), GetParam().expected);
}

// Turns each case's name into the test name, for example
// Cases/IniFile.GivesExpectedSettings/FirstKeyWins.
INSTANTIATE_TEST_SUITE_P(Cases, IniFile, testing::ValuesIn(IniCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The table cases build their expectations from CheckSettings{}, so they would follow any change
// of default; only this test holds the numbers themselves.
TEST(IniFile, DefaultsAreTheDocumentedOnes)
{
    const CheckSettings s = ParseCheckSettings(Section(""));
    EXPECT_EQ(s.min_width, 100);
    EXPECT_EQ(s.min_height, 100);
    EXPECT_EQ(s.pic_min_size, 0);
    EXPECT_EQ(s.pic_max_size, -1);
    EXPECT_EQ(s.dst_width, 295);
    EXPECT_EQ(s.dst_height, 413);
    EXPECT_EQ(s.jc_a, 138);
    EXPECT_EQ(s.jc_b, 15);
    EXPECT_EQ(s.jc_precision, 5);
    EXPECT_EQ(s.cast, 0);
    EXPECT_EQ(s.bgc, 0);
    // All eleven reals default to 0, the same value an empty real parses to.
    for (float real : {s.ratio_y_min, s.ratio_y_max, s.ratio_x_min, s.ratio_x_max, s.s_min, s.i_min, s.i_max,
                       s.red_h_min, s.red_h_max, s.blue_h_min, s.blue_h_max})
        EXPECT_EQ(real, 0.0f);
}

TEST(IniFile, HugeLineDoesNotDisturbOtherKeys)
{
    // A ten-million-character value under an unknown key. min_width on the next line must still be
    // found, so reading one line must not swallow or damage the next.
    const std::string text = Section("junk=" + std::string(10'000'000, '7') + "\nmin_width=123\n");
    EXPECT_EQ(ParseCheckSettings(text).min_width, 123);
}

TEST(IniFile, BinaryGarbageGivesDefaults)
{
    std::string garbage;
    // Byte i*7919 mod 256. Because 7919 is odd, every run of 256 bytes holds each byte value once,
    // so NUL, CR, LF, '[' and '=' all occur. The result must still be the defaults.
    for (int i = 0; i < 4096; ++i)
        garbage.push_back(static_cast<char>((i * 7919) % 256));
    EXPECT_EQ(ParseCheckSettings(garbage), CheckSettings{});
}

// ---- Integer values -------------------------------------------------------------------

struct IntCase {
    const char* value;
    int expected;
};

class IntegerValue : public testing::TestWithParam<IntCase> {};

TEST_P(IntegerValue, ReadsLeadingDecimalNumber)
{
    // 42 is the default passed in. Only the empty value gives it back; every other unreadable
    // value gives 0. The streamed text names the failing value.
    EXPECT_EQ(ParseProfileInt(GetParam().value, 42), GetParam().expected) << "value \"" << GetParam().value << '"';
}

// Reading stops at the first non-digit: "3.9" gives 3 and "12abc" gives 12. A leading '+' is not
// taken as a sign, so "+5" gives 0. Values beyond int clamp to its bounds, so 99999999999 gives
// 2147483647. The minimum is written -2147483647 - 1 because the literal 2147483648 does not fit
// in int. Leading zeros do not cause overflow.
INSTANTIATE_TEST_SUITE_P(Cases, IntegerValue,
                         testing::Values(IntCase{"17", 17}, IntCase{"-1", -1}, IntCase{"0", 0},
                                         IntCase{"12abc", 12}, IntCase{"3.9", 3}, IntCase{"abc", 0},
                                         IntCase{"-", 0}, IntCase{"+5", 0}, IntCase{"", 42},
                                         IntCase{"2147483647", 2147483647},
                                         IntCase{"99999999999", 2147483647},
                                         IntCase{"-99999999999", -2147483647 - 1},
                                         IntCase{"00000000000000000000012", 12}));

// ---- Real values ----------------------------------------------------------------------

struct RealCase {
    const char* value;
    float expected;
};

class RealValue : public testing::TestWithParam<RealCase> {};

TEST_P(RealValue, ReadsLongestDecimalPrefixAsFloat)
{
    const float got = ParseProfileReal(GetParam().value);
    // Infinities are compared exactly; finite values get the few-ulp tolerance of EXPECT_FLOAT_EQ.
    if (std::isinf(GetParam().expected))
        EXPECT_EQ(got, GetParam().expected);
    else
        EXPECT_FLOAT_EQ(got, GetParam().expected) << "value \"" << GetParam().value << '"';
    // EXPECT_FLOAT_EQ counts 0 and -0 as equal, so the sign is checked separately: "-" and
    // "1e-400" must give +0, and "-1e400" negative infinity.
    EXPECT_EQ(std::signbit(got), std::signbit(GetParam().expected));
}

// Unlike strtod, the words inf and nan and hex forms read as 0 ("0x10" stops after its 0), and a
// comma ends the number. An exponent without digits is dropped, so "1e+" gives 1. 1e39 exceeds the
// largest float, about 3.4e38, and becomes infinity. The 19-character cut explains the last cases:
// 12345678901234567891 loses its twentieth digit, 0.000000000000000001 loses its only 1, and 19
// spaces leave no room for the 5 while 18 do.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealValue,
    testing::Values(RealCase{"0.8", 0.8f}, RealCase{"4.2", 4.2f}, RealCase{"-0.25", -0.25f},
                    RealCase{"+1.5", 1.5f}, RealCase{".5", 0.5f}, RealCase{"5.", 5.0f}, RealCase{"3", 3.0f},
                    RealCase{"1e-1", 0.1f}, RealCase{"2E2", 200.0f}, RealCase{"1e", 1.0f},
                    RealCase{"1e+", 1.0f}, RealCase{"0.3abc", 0.3f}, RealCase{"0,8", 0.0f},
                    RealCase{"abc", 0.0f}, RealCase{"", 0.0f}, RealCase{".", 0.0f}, RealCase{"-", 0.0f},
                    RealCase{"inf", 0.0f}, RealCase{"nan", 0.0f}, RealCase{"0x10", 0.0f},
                    // Only the first 19 characters reach the conversion.
                    RealCase{"0.12345678901234567", 0.12345678901234567f},
                    RealCase{"1234567890123456789", 1234567890123456789.0f},
                    RealCase{"12345678901234567891", 1234567890123456789.0f},
                    RealCase{"0.000000000000000001", 0.0f},
                    RealCase{"                  5", 5.0f}, RealCase{"                   5", 0.0f},
                    RealCase{"1e400", std::numeric_limits<float>::infinity()},
                    RealCase{"-1e400", -std::numeric_limits<float>::infinity()},
                    RealCase{"1e-400", 0.0f}, RealCase{"1e39", std::numeric_limits<float>::infinity()}));

TEST(RealValue, RoundsToSinglePrecision)
{
    // 4.2 as a float times 60 must be 251.99998..., not 252: the value is kept as a float.
    EXPECT_EQ(ParseProfileReal("4.2"), 4.2f);
    // The product is formed in double, so the shortfall below 252 comes from the float input and
    // not from float arithmetic.
    EXPECT_LT(static_cast<double>(ParseProfileReal("4.2")) * 60.0, 252.0);
}

TEST(RealValue, IgnoresProcessLocale)
{
    // The desktop program takes the C library's locale from the environment; under a
    // decimal-comma locale strtod would read "0.8" as 0.
    const DecimalCommaLocale comma;
    // Without the locale on this system the test would prove nothing, so it is skipped rather than
    // passed.
    if (!comma.Active())
        GTEST_SKIP() << "localedef or the de_DE locale source (package locales) is missing";
    // Confirms strtod really follows the comma locale before trusting the checks below. If strtod
    // still read 0.8, they would pass even for a reader built on strtod.
    ASSERT_EQ(std::strtod("0.8", nullptr), 0.0) << "the locale reads a decimal comma";

    EXPECT_EQ(ParseProfileReal("0.8"), 0.8f);
    // The same check through a whole text, where the value first passes the line and key matching.
    EXPECT_EQ(ParseCheckSettings("[zpshcs]\ni_max=0.8\n").i_max, 0.8f);
}

// ---- Range of the values --------------------------------------------------------------

struct RangeCase {
    const char* body;
    // The key FindOutOfRangeKey should name, or nullopt when every value passes.
    std::optional<std::string> key;
};

class SettingsRange : public testing::TestWithParam<RangeCase> {};

TEST_P(SettingsRange, NamesFirstOutOfRangeKey)
{
    // Parses the text first, so the value rules apply: dst_height=99999999999 clamps to 2147483647
    // before it is judged.
    EXPECT_EQ(FindOutOfRangeKey(ParseCheckSettings(Section(GetParam().body))), GetParam().key)
        << GetParam().body;
}

// jc_a may be at most dst_height and jc_b at most dst_width. With the defaults 413 and 295,
// jc_a=414 fails and jc_a=413 passes, and dst_width=14 makes the default jc_b of 15 too wide. When
// both are bad, jc_a is named first. cast=2 still judges the strips. crown_min=nan passes because
// nan reads as 0, while 1e40 reads as infinity and exceeds 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRange,
    testing::Values(RangeCase{"", std::nullopt}, RangeCase{"dst_width=0", "dst_width"},
                    RangeCase{"dst_width=-3", "dst_width"}, RangeCase{"dst_height=0", "dst_height"},
                    RangeCase{"dst_width=10001", "dst_width"}, RangeCase{"dst_height=99999999999", "dst_height"},
                    RangeCase{"dst_width=1\ndst_height=1\njc_a=1\njc_b=1", std::nullopt},
                    RangeCase{"jc_a=414", "jc_a"}, RangeCase{"jc_a=413\njc_b=295", std::nullopt},
                    RangeCase{"jc_b=296", "jc_b"}, RangeCase{"dst_width=20\njc_b=15", std::nullopt},
                    RangeCase{"dst_width=14", "jc_b"},
                    // Empty strips would judge no background at all.
                    RangeCase{"jc_a=0\njc_b=-5", "jc_a"}, RangeCase{"jc_b=0", "jc_b"},
                    RangeCase{"jc_a=-1\ncast=2", "jc_a"},
                    // Normalising alone never reads the strips, so their size is not judged then.
                    RangeCase{"cast=1\ndst_width=150\ndst_height=120", std::nullopt},
                    RangeCase{"cast=1\ndst_width=1\ndst_height=1\njc_a=0", std::nullopt},
                    RangeCase{"cast=1\ndst_width=0", "dst_width"},
                    // The head rule's shares lie in 0..1 and each range must hold something.
                    RangeCase{"head_h_min=0.62\nhead_h_max=0.75\ncrown_min=0.02\ncrown_max=0.12", std::nullopt},
                    RangeCase{"head_h_max=0.75", std::nullopt}, RangeCase{"head_h_min=-0.1", "head_h_min"},
                    RangeCase{"head_h_max=1.5", "head_h_max"}, RangeCase{"head_h_min=0.7\nhead_h_max=0.7", "head_h_max"},
                    RangeCase{"crown_min=0.2\ncrown_max=0.1", "crown_max"}, RangeCase{"crown_min=nan", std::nullopt},
                    RangeCase{"crown_max=1e40", "crown_max"}));

// The head rule is off unless the file names one of its keys: settings written for the face box
// alone keep their meaning. A key it names may be open on the other side.
TEST(HeadRuleKeys, TurnTheRuleOnOnlyWhenGiven)
{
    // head stays empty when none of its four keys appears.
    EXPECT_FALSE(ParseCheckSettings(Section("ratio_x_min=0.2")).head);
    const CheckSettings one = ParseCheckSettings(Section("crown_max=0.12"));
    ASSERT_TRUE(one.head);
    EXPECT_EQ(one.head->crown_max, 0.12f);
    // The missing keys are empty optionals rather than 0; that is how an open side is told apart
    // from a bound of 0.
    EXPECT_FALSE(one.head->crown_min);
    EXPECT_FALSE(one.head->head_h_min);
    const CheckSettings all = ParseCheckSettings(
        Section("HEAD_H_MIN=0.62\nhead_h_max=0.75\ncrown_min=0.02\ncrown_max=0.12"));
    ASSERT_TRUE(all.head);
    // Field order is head_h_min, head_h_max, crown_min, crown_max, matching the values written
    // above.
    EXPECT_EQ(*all.head, (HeadBounds{0.62f, 0.75f, 0.02f, 0.12f}));
}

// ---- Files ----------------------------------------------------------------------------

class SettingsFile : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each test has its own TempDir and every
    // path below lies in it.
    TempDir dir;
};

TEST_F(SettingsFile, MissingFileIsReportedAndNothingLoaded)
{
    CheckSettings s;
    // 7 is not the default, so a 7 that survives proves nothing was written into s.
    s.cast = 7;
    const SettingsLoad load = ReadCheckSettingsFile(dir.path() / "setting.ini", s);
    // SettingsLoad converts to false on failure, and status tells which failure occurred.
    EXPECT_FALSE(load);
    EXPECT_EQ(load.status, SettingsStatus::Missing);
    EXPECT_EQ(s.cast, 7);
}

TEST_F(SettingsFile, LoadReadsSettingIniInProgramDirectory)
{
    WriteFile(dir.path() / "setting.ini", Section("min_width=222\ni_max=0.75\n"));
    CheckSettings s;
    // LoadCheckSettings takes the directory and finds setting.ini in it, while
    // ReadCheckSettingsFile takes the file's own path.
    ASSERT_TRUE(LoadCheckSettings(dir.path(), s));
    EXPECT_EQ(s.min_width, 222);
    EXPECT_EQ(s.i_max, 0.75f);
}

TEST_F(SettingsFile, SomethingUnreadableInItsPlaceIsReportedAndNothingLoaded)
{
    // A directory in the file's place and a file with no permissions must both count as
    // unreadable, not as missing.
    std::filesystem::create_directory(dir.path() / "folder");
    WriteFile(dir.path() / "locked", Section("min_width=222"));
    std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::none);
    // The superuser reads it anyway, and so does everyone on Windows, where no permission bits exist.
    const bool readsAnyway = std::ifstream(dir.path() / "locked").is_open();
    for (const char* name : {"folder", "locked"}) {
        if (name == std::string("locked") && readsAnyway)
            continue;
        CheckSettings s;
        s.cast = 7;
        const SettingsLoad load = ReadCheckSettingsFile(dir.path() / name, s);
        // The streamed name tells which of the two cases failed.
        EXPECT_EQ(load.status, SettingsStatus::Unreadable) << name;
        EXPECT_EQ(s.cast, 7) << name;
    }
}

TEST_F(SettingsFile, OutOfRangeIsReportedWithKeyAndNothingLoaded)
{
    // dst_width=10 is valid alone but narrower than jc_b=15, so the key named is jc_b, not
    // dst_width. s must stay wholly default, never half loaded.
    WriteFile(dir.path() / "setting.ini", Section("dst_width=10\njc_b=15\n"));
    CheckSettings s;
    const SettingsLoad load = ReadCheckSettingsFile(dir.path() / "setting.ini", s);
    EXPECT_EQ(load.status, SettingsStatus::OutOfRange);
    EXPECT_EQ(load.key, "jc_b");
    EXPECT_EQ(s, CheckSettings{});
}

TEST_F(SettingsFile, InstalledSettingsAreInRange)
{
    CheckSettings s;
    // The setting.ini shipped beside the program must load and pass the range check; beyond that,
    // each ratio range must hold values.
    ASSERT_TRUE(ReadCheckSettingsFile(std::filesystem::path(VELMORA_PROGRAM_DIR) / "setting.ini", s));
    EXPECT_LT(s.ratio_y_min, s.ratio_y_max);
    EXPECT_LT(s.ratio_x_min, s.ratio_x_max);
}

TEST(ProgramDirectory, IsTheDirectoryOfTheRunningExecutable)
{
    const std::filesystem::path dir = LocateProgramDirectory();
    // The test binary is named settings_test, with .exe on Windows, so finding it here ties the
    // directory to the running executable.
    EXPECT_TRUE(std::filesystem::exists(dir / "settings_test") || std::filesystem::exists(dir / "settings_test.exe"));
    // filename() of a path that ends in a separator is empty, so this holds only when the
    // separator is kept.
    EXPECT_TRUE(dir.filename().empty()) << "keeps its trailing separator";
}

}  // namespace
