/*
 * Turns doubles into text through std::to_chars, so the process locale never affects a digit or
 * the point. FixedPoint and Significant ask to_chars for the exact decimal expansion of the
 * magnitude to 1100 places. They cut that to the wanted digits and round half away from zero by
 * looking at the next digit, carrying through Increment. OneDecimal, Percent and Fraction build on
 * FixedPoint. Non-finite values skip the rounding and take to_chars' shortest form.
 */
#include "velmora/texts/figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace velmora::texts {

namespace {

// Enough places for the exact decimal expansion of any double: the smallest has 1074.
constexpr int kExactPlaces = 1100;

// Adds one in the last place of a string of decimal digits; a carry out of the first digit
// lengthens it.
void Increment(std::string& digits)
{
    // Each trailing 9 becomes 0 and carries left: "0999" becomes "1000", and "99" becomes "00",
    // then "100" once the loop ends.
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return;
        }
        *digit = '0';
    }
    digits.insert(digits.begin(), '1');
}

// NaN and the infinities, in the shortest form ("inf", "-inf", "nan").
std::string NotFinite(double value)
{
    char text[16];
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    return {text, result.ptr};
}

}  // namespace

std::string FixedPoint(double value, int decimals)
{
    if (!std::isfinite(value))
        return NotFinite(value);
    // Rounded from the exact expansion: std::to_chars breaks ties to even, these texts away from zero.
    char exact[320 + kExactPlaces];
    const auto result = std::to_chars(std::begin(exact), std::end(exact), std::abs(value),
                                      std::chars_format::fixed, kExactPlaces);
    const std::string_view text(exact, static_cast<std::size_t>(result.ptr - exact));
    const std::size_t point = text.find('.');
    // A negative decimals count is treated as zero places.
    const auto places = static_cast<std::size_t>(std::max(decimals, 0));
    std::string digits(text.substr(0, point));
    digits += text.substr(point + 1, places);
    // Only the digit after the last kept one decides. The expansion is exact, so a true half shows
    // '5', while 0.045 expands as 0.04499… and stays 0.04.
    if (text[point + 1 + places] >= '5')
        Increment(digits);

    // Increment may lengthen digits, so the whole part is counted back from the end. For 0.999 to
    // 2 places, "099" becomes "100" and whole = 1, giving "1.00".
    const std::size_t whole = digits.size() - places;
    // The sign comes from value < 0, so -0.0 prints without a minus.
    std::string rounded = value < 0 ? "-" : "";
    rounded += digits.substr(0, whole);
    if (places > 0)
        rounded += '.' + digits.substr(whole);
    return rounded;
}

std::string Significant(double value, int digits)
{
    if (!std::isfinite(value))
        return NotFinite(value);
    if (value == 0)
        return "0";
    char exact[32 + kExactPlaces];
    const auto result = std::to_chars(std::begin(exact), std::end(exact), std::abs(value),
                                      std::chars_format::scientific, kExactPlaces);
    const std::string_view text(exact, static_cast<std::size_t>(result.ptr - exact));  // "d.ddd…e±xx"
    const std::size_t e = text.find('e');
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // At least one digit is kept even when digits is zero or negative.
    const auto count = static_cast<std::size_t>(std::max(digits, 1));
    std::string mantissa(1, text[0]);
    mantissa += text.substr(2, count - 1);
    // The kept digits sit at positions 0 and 2..count, skipping the point, so text[count + 1] is
    // the next digit. For example, 999.5 to 3 digits is "9.995e+02"; '5' at position 4 turns "999"
    // into "1000".
    if (text[count + 1] >= '5')
        Increment(mantissa);
    // "1000" is cut back to "100", and the exponent rises to 3.
    if (mantissa.size() > count) {  // 9.99… became 10.0…
        mantissa.pop_back();
        ++exponent;
    }
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    std::string shown = value < 0 ? "-" : "";
    // The exponent form follows the %g rule: exponent below −4, or at least the digit count. 999.5
    // with exponent 3 and 3 digits gives "1e+03".
    if (exponent < -4 || exponent >= static_cast<int>(count)) {
        shown += mantissa.front();
        if (mantissa.size() > 1)
            shown += '.' + mantissa.substr(1);
        const int magnitude = std::abs(exponent);
        shown += exponent < 0 ? "e-" : "e+";
        // The exponent always has at least two digits, as in "e+03".
        if (magnitude < 10)
            shown += '0';
        shown += std::to_string(magnitude);
    } else if (exponent < 0) {
        // For 0.0001, the exponent −4 gives "0.", three zeros, then "1".
        shown += "0.";
        shown.append(static_cast<std::size_t>(-exponent - 1), '0');
        shown += mantissa;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        // Trailing zeros were stripped above, so whole digits are padded back. 100 leaves mantissa
        // "1" with exponent 2 and is written "100".
        if (mantissa.size() < whole)
            mantissa.append(whole - mantissa.size(), '0');
        shown += mantissa.substr(0, whole);
        if (mantissa.size() > whole)
            shown += '.' + mantissa.substr(whole);
    }
    return shown;
}

std::string OneDecimal(double value)
{
    std::string text = FixedPoint(value, 1);
    if (text.ends_with(".0"))
        text.resize(text.size() - 2);
    return text;
}

std::string Percent(double share) { return OneDecimal(share * 100.0) + '%'; }

std::string Fraction(double value, double limit)
{
    std::string text = FixedPoint(value, 2);
    // The limit is formatted the same way, so a value that would read as the limit gets a third
    // place.
    if (text == FixedPoint(limit, 2))
        text = FixedPoint(value, 3);
    return text;
}

}  // namespace velmora::texts
