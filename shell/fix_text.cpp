/*
 * Turns the library's fix wording, held as UTF-8 bytes, into QString text for the shell.
 */
#include "fix_text.h"

#include "velmora/texts/fix_words.h"

QString FixActionLabel()
{
    // The length is passed explicitly because a string_view need not end in a null.
    return QString::fromUtf8(velmora::texts::kFixActionLabel.data(), qsizetype(velmora::texts::kFixActionLabel.size()));
}

ReasonText DescribeFix(const velmora::PhotoFix& fix, const velmora::CheckOutcome& original,
                       const velmora::CheckSettings& settings)
{
    const velmora::texts::ReasonWords words = velmora::texts::DescribeFix(fix, original, settings);
    return {words.tone, QString::fromStdString(words.text)};
}
