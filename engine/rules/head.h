// The head rule: the head from the top of the hair or headwear to the chin, and the free margin
// above it, against the bounds the settings give. The face box alone cannot tell a head cut off
// at the top from a well-framed one, nor a small head with full hair from a large bald one.
#pragma once

#include <optional>
#include <vector>

#include <opencv2/core/types.hpp>

#include "velmora/check_types.h"
#include "velmora/reason.h"

namespace velmora {

struct CrownFinding {
    CrownState state = CrownState::Unclear;
    int row = -1;  // first row of the head, when found
};

// Where the plain backdrop above the face ends. The backdrop of each column is read in the top
// rows and followed down by the change the side strips see row by row, so a lighting gradient
// or vignetting does not look like hair; a column's head starts where it leaves that colour.
CrownFinding FindCrown(const Image& photo, const cv::Rect& face);

// Where the eye line and the chin lie relative to the face detector's box, as shares of its
// height from its top. Measured on the calibration bench (tools/measure_heads) against dlib's
// 68 landmarks: eye line = mean of the eye contours, chin = the jaw's lowest point.
inline constexpr double kEyeLineInBoxShare = 0.39;
inline constexpr double kChinInBoxShare = 1.12;

// The chin's lower edge, where the lit jaw meets the shadow under it: the strongest fall in
// brightness down the middle of the face, in a window around the box's chin estimate; nothing
// when no edge stands out.
std::optional<double> FindChinEdge(const Image& photo, const cv::Rect& face);

// Measures the head around the one face box of a normalised photo: the crown from the backdrop,
// the chin from its edge (else from the box), the eye line from the box.
HeadMeasure MeasureHead(const Image& photo, const cv::Rect& face);

// Why the measured head fails the bounds (each inclusive), in the order the rule tests them: a
// crown cut off first (then nothing else about the head can be told), then the head's height,
// then the margin above it. Empty when it passes, and when the crown could not be found: that
// is told apart, as a note.
std::vector<Reason> HeadReasons(const HeadMeasure& head, const HeadBounds& bounds);

}  // namespace velmora
