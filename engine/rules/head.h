// The head rule: the head from the top of the hair or headwear to the chin, and the free margin
// above it, against the bounds the settings give. The face box alone cannot tell a head cut off
// at the top from a well-framed one, nor a small head with full hair from a large bald one.
#pragma once

#include <vector>

#include <opencv2/core/types.hpp>

#include "velmora/check_types.h"
#include "velmora/reason.h"

namespace velmora {

// Measures the head around the one face box of a normalised photo.
HeadMeasure MeasureHead(const Image& photo, const cv::Rect& face);

// Why the measured head fails the bounds, in the order the rule tests them: a crown cut off
// first (then nothing else about the head can be told), then the head's height, then the
// margin above it. Empty when it passes or when the crown could not be found.
std::vector<Reason> HeadReasons(const HeadMeasure& head, const HeadBounds& bounds);

}  // namespace velmora
