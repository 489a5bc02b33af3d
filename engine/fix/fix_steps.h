// The parts of the photo fix: turning by the orientation tag, placing the crop around a face,
// and making the copy. PhotoFixer runs them with its own detector and then checks
// the copy.
#pragma once

#include <cstdint>
#include <span>
#include <optional>
#include <variant>

#include <opencv2/core/types.hpp>

#include "rules/face.h"
#include "velmora/check_types.h"
#include "velmora/photo_fix.h"

namespace velmora {

// Photos are searched for faces at most this large on their longer side: a face a tenth of a
// phone photo's height is still above the detector's smallest size there, and the search takes
// a fraction of what the full photo would. When that finds no face, the search is repeated at
// twice the size, where faces down to the smallest a copy can use without enlarging (about 170
// pixels) are found in a phone photo.
inline constexpr int kFixWorkingSide = 1280;

// The stored pixels as a viewer shows them under the EXIF orientation tag (1..8); any other
// value leaves them as stored.
Image TurnUpright(const Image& stored, int tag);

// The smallest size of the output's aspect that the dimension rule accepts: normally the
// normalised size itself.
cv::Size FixOutputSize(const CheckSettings& settings);

// The head's rows in the photo, from its crown to its chin, as the head rule measures them.
struct HeadSpan {
    double crown = 0;
    double chin = 0;
};

// The head around a face box anywhere in a photo, measured the check's way in a window about the
// face: its span in the photo's rows, CrownState::CutOff when it reaches the photo's top edge,
// or nothing to frame by when the backdrop above it is not plain.
std::variant<HeadSpan, CrownState> MeasureHeadInPhoto(const Image& photo, const cv::Rect& face);

// Where to cut a photo of this size so that, once scaled to FixOutputSize, the face box lies
// centred across and its ratios in the middle of the settings' intervals; with the head rule
// on and a head measured, the head's height and the margin above it in the middle of theirs
// too. Or why it cannot be cut so. The face box and the head are in the photo's pixels.
std::variant<cv::Rect, FixRefusal> PlaceCrop(cv::Size photo, const cv::Rect& face, const CheckSettings& settings,
                                             const std::optional<HeadSpan>& head = std::nullopt);

// The copy without its check: decoded, turned, framed, scaled and encoded.
PhotoFix MakeFixedCopy(std::span<const std::uint8_t> bytes, FaceDetector& detector, const CheckSettings& settings);

}  // namespace velmora
