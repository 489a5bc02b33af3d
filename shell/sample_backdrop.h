// The colour behind the sample portrait: one that the loaded settings allow as background, so
// the example never shows a photo the check would refuse.
#pragma once

#include <QColor>

#include "velmora/check_types.h"

// velmora::SampleBackdropColour as a QColor.
QColor SampleBackdrop(const velmora::CheckSettings& settings);
