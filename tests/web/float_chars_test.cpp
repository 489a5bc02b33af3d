// The web build's floating-point <charconv> (libc++ 13 has none) against the native library's:
// every figure of the JSON line and the texts goes through them, so a single differing digit
// would make the web edition's results differ from the batch checker's.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "libcxx13/float_chars.h"

namespace {

// Both helpers write the shortest round-trip form into 64 characters, enough for any shortest
// double or float.
template <typename Float>
std::string Native(Float value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return {text, result.ptr};
}

template <typename Float>
std::string Ours(Float value)
{
    char text[64];
    const auto result = velmora_libcxx13::ToCharsShortest(text, text + sizeof text, value);
    return {text, result.ptr};
}

TEST(FloatChars, ShortestOfChosenValuesMatchesTheNativeLibrary)
{
    // The cases include sums that miss their decimal (0.1 + 0.2) and the largest double, the
    // smallest normal double and the smallest subnormal double. They also include an integer past
    // 2^53, the switch between plain and exponent forms from 1e15 to 1e23, and the non-finite
    // values. Each is narrowed to float too, where it may round differently, flush to zero or
    // overflow to infinity.
    const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.3, 0.1 + 0.2, 100.0, 1e5, 123456.0, 1e-4, 0.001, 1e22,
        1e23, 5e-324, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), 9007199254740993.0,
        0.30000001192092896, 2.0 / 3.0, 1.0 / 3.0, 123.456, 1e-7, 4.35, 0.5, 1024.0, 1e15, 1e16, 1e17,
        std::ldexp(1.0, 60), std::ldexp(1.0, -60), std::ldexp(1.0, 1000), std::ldexp(1.0, -1020),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()};
    for (const double value : cases) {
        EXPECT_EQ(Ours(value), Native(value)) << "double " << Native(value);
        const auto narrow = static_cast<float>(value);
        EXPECT_EQ(Ours(narrow), Native(narrow)) << "float " << Native(narrow);
    }
}

// Random bit patterns reach every exponent, powers of two (where the gap below is half the
// gap above) among them; random figures of the sizes the checks measure reach the common cases.
TEST(FloatChars, ShortestOfRandomValuesMatchesTheNativeLibrary)
{
    // A fixed seed gives every run the same values. The loop stops after ten differences so that
    // one fault doesn't flood the log.
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> measure(-2000.0, 2000.0);
    int differences = 0;
    for (int i = 0; i < 40000 && differences < 10; ++i) {
        // One 64-bit draw feeds three values: all its bits as a double, its low 32 bits as a
        // float, and bits % 2000 − 1000 as a power-of-two exponent from −1000 to 999.
        const auto bits = random();
        const double patterned = std::bit_cast<double>(bits);
        const float patternedFloat = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        const double power = std::ldexp(1.0, static_cast<int>(bits % 2000) - 1000);
        // Rounding to four decimals gives figures with short decimal forms, like measured sizes.
        // The second measure draw adds a full-precision value.
        const double figure = std::round(measure(random) * 1e4) / 1e4;
        for (const double value : {patterned, power, figure, measure(random)}) {
            if (Ours(value) != Native(value)) {
                ADD_FAILURE() << "double " << Native(value) << " written as " << Ours(value);
                ++differences;
            }
        }
        for (const float value : {patternedFloat, static_cast<float>(figure), static_cast<float>(power)}) {
            if (Ours(value) != Native(value)) {
                ADD_FAILURE() << "float " << Native(value) << " written as " << Ours(value);
                ++differences;
            }
        }
    }
}

// The texts round from the exact expansion with 1100 places, fixed and scientific.
TEST(FloatChars, ExactExpansionsMatchTheNativeLibrary)
{
    // 1100 places hold the full expansion of any double, so 5e-324 and 1e-300 are written exactly.
    // Values such as 0.1 and 99.995 would show a digit rounded too early.
    const double cases[] = {0.1, 2.5, 0.125, 1e-300, 5e-324, 123456.789, 1e300, 0.0, 99.995};
    for (const double value : cases) {
        for (const auto format : {std::chars_format::fixed, std::chars_format::scientific}) {
            // static keeps the two 1500-byte buffers off the stack. 1500 covers 1100 places plus
            // the 301 whole digits of 1e300.
            static char native[1500];
            static char ours[1500];
            const auto n = std::to_chars(native, native + sizeof native, value, format, 1100);
            const auto o = velmora_libcxx13::ToCharsPrecision(ours, ours + sizeof ours, value,
                                                               format == std::chars_format::fixed, 1100);
            ASSERT_EQ(n.ec, std::errc{});
            EXPECT_EQ(std::string(ours, o.ptr), std::string(native, n.ptr)) << value;
        }
    }
}

TEST(FloatChars, ReadingMatchesTheNativeLibrary)
{
    const char* const cases[] = {"0", "1.5", "-2.25e3", "1e", "1e+", "1.", ".5", "+1", " 1", "1e999", "-1e999",
        "1e-999", "abc", "", "-", "inf", "-Infinity", "nan", "0x10", "12abc", "3.4028235e38", "4.9e-324"};
    // Both targets start at −7, but values are compared only after a successful, non-NaN read. The
    // error code and the end position must match for every case, including partial parses like
    // "1e" and "12abc", leading space or '+', and exponents out of range.
    for (const std::string text : cases) {
        double native = -7;
        double ours = -7;
        const auto n = std::from_chars(text.data(), text.data() + text.size(), native);
        const auto o = velmora_libcxx13::FromChars(text.data(), text.data() + text.size(), ours);
        EXPECT_EQ(o.ec, n.ec) << '"' << text << '"';
        EXPECT_EQ(o.ptr - text.data(), n.ptr - text.data()) << '"' << text << '"';
        if (n.ec == std::errc{} && !std::isnan(native)) {
            EXPECT_EQ(ours, native) << '"' << text << '"';
        }
    }
}

}  // namespace
