// Numbers as the program's texts show them. The C library's conversions follow the process
// locale, which a GUI toolkit may set from the environment; these never do, so a decimal point
// is always ".". A half is rounded away from zero, and negative zero reads as zero.
#pragma once

#include <string>

namespace velmora::texts {

// To a fixed number of decimals: FixedPoint(0.125, 2) is "0.13".
std::string FixedPoint(double value, int decimals);

// To a number of significant digits without trailing zeros, in exponent form below 1e-4 or
// from 10^digits on: Significant(0.7, 3) is "0.7", Significant(1234, 3) is "1.23e+03".
std::string Significant(double value, int digits);

// To one decimal without a trailing ".0": "62", "33.3".
std::string OneDecimal(double value);

// A share as a percentage to one decimal: "62%", "33.3%".
std::string Percent(double share);

// A figure of 0..1 to two decimals, or three where two would read as the limit itself.
std::string Fraction(double value, double limit);

}  // namespace velmora::texts
