/*
 * Hands the engine's sample backdrop colour, chosen from the settings, to Qt painting as a QColor.
 */
#include "sample_backdrop.h"

#include "velmora/background_rule.h"

QColor SampleBackdrop(const velmora::CheckSettings& settings)
{
    const velmora::Rgb colour = velmora::SampleBackdropColour(settings);
    return {colour.red, colour.green, colour.blue};
}
