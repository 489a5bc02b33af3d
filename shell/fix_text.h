// What the reason line says about the automatic fix, as Qt text (see velmora/texts/fix_words.h).
#pragma once

#include <QString>

#include "reason_text.h"
#include "velmora/photo_fix.h"

// The link offered after a rejection the fix is for.
QString FixActionLabel();

// The steps and the copy's outcome, or why no copy was made (see velmora::texts::DescribeFix);
// `original` is the opened photo's check.
ReasonText DescribeFix(const velmora::PhotoFix& fix, const velmora::CheckOutcome& original,
                       const velmora::CheckSettings& settings);
