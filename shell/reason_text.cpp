/*
 * Turns the engine's description of a finished check into the reason line's tone and Qt text.
 */
#include "reason_text.h"

#include "velmora/texts/reason_words.h"

ReasonText DescribeOutcome(const velmora::CheckOutcome& outcome, const velmora::CheckSettings& settings)
{
    const velmora::texts::ReasonWords words = velmora::texts::DescribeOutcome(outcome, settings);
    return {words.tone, QString::fromStdString(words.text)};
}
