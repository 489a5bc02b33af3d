// What is said about a finished check, in Chinese: the measured value, the allowed range and
// which way to go. It explains the verdict; it decides nothing.
#pragma once

#include <string>

#include "velmora/photo_checker.h"

namespace velmora::texts {

// How a text is to be shown: the hint before any photo, a pass, a pass with a warning, a failure.
enum class ReasonTone { Hint, Success, Warning, Failure };

struct ReasonWords {
    ReasonTone tone = ReasonTone::Hint;
    std::string text;  // one or more lines, separated by a newline

    friend bool operator==(const ReasonWords&, const ReasonWords&) = default;
};

// The background colours the settings allow, as a list: "白、蓝或红色", or "白色".
std::string BackgroundColoursText(const CheckSettings& settings);

// One finding in words, with the figures of the outcome it belongs to; empty for a finding
// that has none.
std::string WordReason(const Reason& reason, const CheckOutcome& outcome, const CheckSettings& settings);

// One advisory in words: its short name, what was measured against which bound, what to do.
struct AdvisoryWords {
    std::string name;
    std::string figures;
    std::string advice;
};
AdvisoryWords WordAdvisory(const Advisory& advisory);

// The whole outcome: the verdict's reason first, then one note or a second reason if any, then
// the further findings named on one line opened by "另外：" and then each with its figures, then
// one line per advisory; an accepted photo's first line says "审核通过，但请注意：" and names them.
ReasonWords DescribeOutcome(const CheckOutcome& outcome, const CheckSettings& settings);

}  // namespace velmora::texts
