// Floating-point std::to_chars and std::from_chars for libc++ before version 14, which has only
// the integer ones: Debian's emscripten 3.1.6 ships libc++ 13. Built on the C library's exact
// printf and strtod, which give the same digits; the shortest form follows the standard's rule
// (fewest digits that read back, then the nearest, then %f or %e, whichever is shorter, %f on a tie).
// Plain functions, so that the native build tests them against its own std::to_chars.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace velmora_libcxx13 {

struct CharsResult {
    char* ptr;
    std::errc ec;
};

struct ParseResult {
    const char* ptr;
    std::errc ec;
};

inline CharsResult CopyOut(char* first, char* last, const std::string& text)
{
    if (text.size() > static_cast<std::size_t>(last - first))
        return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc{}};
}

inline std::string Printf(const char* format, int precision, double value)
{
    const int length = std::snprintf(nullptr, 0, format, precision, value);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, value);
    text.pop_back();
    return text;
}

// "inf", "-inf", "nan", "-nan" as std::to_chars writes them.
inline std::string NotFinite(double value)
{
    std::string text = std::signbit(value) ? "-" : "";
    return text + (std::isnan(value) ? "nan" : "inf");
}

// The digits of printf's "d.ddde±x" without the point, and the exponent.
inline std::string MantissaDigits(const std::string& printed, int& exponent)
{
    const std::size_t e = printed.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (printed[i] != '.')
            digits += printed[i];
    exponent = std::atoi(printed.c_str() + e + 1);
    return digits;
}

template <typename Float>
bool ReadsBack(const std::string& text, Float value)
{
    if constexpr (sizeof(Float) == sizeof(float))
        return std::strtof(text.c_str(), nullptr) == value;
    else
        return std::strtod(text.c_str(), nullptr) == value;
}

// The shortest text of a finite value as the plain std::to_chars overload writes it.
template <typename Float>
std::string Shortest(Float value)
{
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    const double wide = std::fabs(static_cast<double>(value));
    const Float magnitude = std::fabs(value);
    std::string digits;  // d.ddd without the point
    int exponent = 0;
    for (int precision = 0; digits.empty(); ++precision) {
        // The nearest decimal of this length, else a neighbour: near a power of two the gap above
        // is twice the gap below, so one a step away may read back where the nearest does not.
        int power = 0;
        const std::string nearest = MantissaDigits(Printf("%.*e", precision, wide), power);
        if (ReadsBack(nearest + "e" + std::to_string(power - precision), magnitude)) {
            digits = nearest;
            exponent = power;
            break;
        }
        for (const int step : {1, -1}) {
            // The mantissa as a whole number a step away, written back with its own exponent.
            const double whole = std::strtod(nearest.c_str(), nullptr) + step;
            if (whole <= 0)
                continue;
            int shift = 0;
            const std::string other = MantissaDigits(Printf("%.*e", precision, whole), shift);
            if (ReadsBack(other + "e" + std::to_string(power + shift - 2 * precision), magnitude)) {
                digits = other;
                exponent = power + shift - precision;
                break;
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const int count = static_cast<int>(digits.size());
    std::string scientific = digits.substr(0, 1);
    if (count > 1)
        scientific.append(".").append(digits, 1);
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += power;

    std::string fixed;
    if (exponent >= count - 1)
        fixed = Printf("%.*f", 0, wide);  // a whole number: its exact digits, not the shortest padded with zeros
    else if (exponent >= 0)
        fixed.append(digits, 0, static_cast<std::size_t>(exponent + 1))
            .append(".")
            .append(digits, static_cast<std::size_t>(exponent + 1));
    else
        fixed.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    std::string text = std::signbit(value) ? "-" : "";
    return text.append(fixed.size() <= scientific.size() ? fixed : scientific);
}

template <typename Float>
CharsResult ToCharsShortest(char* first, char* last, Float value)
{
    if (!std::isfinite(value))
        return CopyOut(first, last, NotFinite(static_cast<double>(value)));
    return CopyOut(first, last, Shortest(value));
}

// fixed == true: %.*f; otherwise %.*e. The C library's printf writes the exact expansion.
inline CharsResult ToCharsPrecision(char* first, char* last, double value, bool fixed, int precision)
{
    if (!std::isfinite(value))
        return CopyOut(first, last, NotFinite(value));
    return CopyOut(first, last, Printf(fixed ? "%.*f" : "%.*e", precision, value));
}

// The general form std::from_chars reads: an optional '-', digits with an optional point, an
// optional exponent; or inf, infinity, nan. Never a '+', white space or a hexadecimal prefix.
inline ParseResult FromChars(const char* first, const char* last, double& value)
{
    const char* p = first;
    const auto digit = [&](const char* q) { return q < last && *q >= '0' && *q <= '9'; };
    if (p < last && *p == '-')
        ++p;
    const auto word = [&](const char* text) {
        const std::size_t length = std::strlen(text);
        if (static_cast<std::size_t>(last - p) < length)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            if ((p[i] | 0x20) != text[i])
                return false;
        return true;
    };
    const char* end = nullptr;
    if (word("infinity"))
        end = p + 8;
    else if (word("inf") || word("nan"))
        end = p + 3;
    else {
        const char* q = p;
        bool any = false;
        while (digit(q)) {
            ++q;
            any = true;
        }
        if (q < last && *q == '.') {
            ++q;
            while (digit(q)) {
                ++q;
                any = true;
            }
        }
        if (!any)
            return {first, std::errc::invalid_argument};
        if (q < last && (*q == 'e' || *q == 'E')) {
            const char* r = q + 1;
            if (r < last && (*r == '+' || *r == '-'))
                ++r;
            if (digit(r)) {
                while (digit(r))
                    ++r;
                q = r;
            }
        }
        end = q;
    }
    const std::string text(first, end);
    errno = 0;
    const double parsed = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && (parsed == 0 || std::isinf(parsed)))
        return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc{}};
}

}  // namespace velmora_libcxx13
