#include "fix_text.h"

#include "velmora/texts/fix_words.h"

QString FixActionLabel()
{
    return QString::fromUtf8(velmora::texts::kFixActionLabel.data(), qsizetype(velmora::texts::kFixActionLabel.size()));
}

QString FixDoneText(const velmora::PhotoFix& fix, const velmora::CheckOutcome& original)
{
    return QString::fromStdString(velmora::texts::FixDoneText(fix, original));
}

QString FixRefusedText(const velmora::PhotoFix& fix) { return QString::fromStdString(velmora::texts::FixRefusedText(fix)); }
