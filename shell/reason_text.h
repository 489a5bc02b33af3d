// The words of a finished check for the reason line, as Qt text.
#pragma once

#include <QString>

#include "reason_line.h"
#include "velmora/photo_checker.h"

struct ReasonText {
    ReasonTone tone = ReasonTone::Hint;
    QString text;  // one or more lines, separated by a newline

    friend bool operator==(const ReasonText&, const ReasonText&) = default;
};

// The verdict's reasons, further findings and advisories with their figures (see
// velmora::texts::DescribeOutcome).
ReasonText DescribeOutcome(const velmora::CheckOutcome& outcome, const velmora::CheckSettings& settings);
