// What the reason line says about the automatic fix, as Qt text (see velmora/texts/fix_words.h).
#pragma once

#include <QString>

#include "velmora/photo_fix.h"

// The link offered after a rejection the fix is for.
QString FixActionLabel();

// The steps actually taken; `original` is the opened photo's check.
QString FixDoneText(const velmora::PhotoFix& fix, const velmora::CheckOutcome& original);

// Why no copy was made.
QString FixRefusedText(const velmora::PhotoFix& fix);
