// The bounds of the advisories, in one place. Chosen on the 60 standard calibration photos
// (four real faces, tests/fixtures/calibration) and on the 219 standard photos of the
// calibration bench's 24 people that the face stage accepts, each also damaged at known
// strength; tools/measure_advisories prints every figure below (for the bench, from the photos
// scripts/calibration_bench.sh writes), the README's Advisories section gives the rates, and
// tests/engine/advice/advisories_test.cpp measures them again on the committed photos.
#pragma once

namespace velmora::advisory {

// Fine detail of the face, share of its contrast between 1 and 4 pixels. Undamaged faces from
// sources of 200 pixels or more keep 0.256-0.472 (committed) and 0.208-0.486 (bench people with
// such sources); a Gaussian blur of sigma 2 leaves 0.126-0.187 and 0.118-0.195, whatever the
// face's own softness of outline, which an edge width could not tell from blur. Faces blown up
// from small sources have no fine detail left either and are told: the fourth committed face
// (63 pixels, 0.144-0.160) and 14 of dlib's small group-photo faces on the bench. Blur of sigma
// 2: 59 of 60 and 213 of 219 below the bound; undamaged: 15 of 60 (all the blown-up face) and
// 23 of 219. A coarser JPEG adds block edges to a blurred face: at quality 60 sigma 2 measures up
// to 0.034 higher and 54 of 60 are told (57 at 75, 59 at 90 and 95); the undamaged stay as told.
inline constexpr double kMinFineDetail = 0.185;

// Too dark: the face's highlights below 195 while nothing in the photo reaches 205 either.
// Committed photos undamaged: highlights 167-245, photo 219-255; one stop darker: highlights
// 122-180, photo 161-192. Bench: one stop darker gives highlights up to 187 and the photo up to
// 192, so all 218 are told; 9 of 219 undamaged are (dim photos of darker faces on red). The
// photo's brightest part keeps a dark-skinned face in a well-lit photo untold.
inline constexpr double kMinFaceHighlights = 195;
inline constexpr double kMinPhotoBrightest = 205;

// Too bright: highlights at 250 or more (undamaged at most 245), or more than 2 % of the face at
// luma 250 or above (undamaged at most 0.9 %). One stop brighter reaches 219-255 and 0-59 %:
// faces darker than the rest stay under both. The backdrop cannot tell them either: burnt to
// white or to a pure colour in one channel, it is also how many standard photos come, edited
// to a full white or a full red.
inline constexpr double kMaxFaceHighlights = 250;
inline constexpr double kMaxClippedShare = 0.02;

// Roll from the face's mirror symmetry, degrees. The measure follows a turn made on purpose to
// within 1 degree in 9 of 10 photos, but undamaged photos are framed up to 3-4 degrees off level
// and measure -6 to 7 (committed) or -7 to 6 (bench, 5th-95th percentile -4.5 to 4.5), so a turn
// of 8 degrees against the framing's own is only 4-5. Beyond 6: undamaged 3 of 60 and 5 of 219
// told; turned 8 and 15 degrees either way, 84 % of both sets (179 of 213, 613 of 729).
inline constexpr double kMaxRollDegrees = 6.0;

// Free rows above the crown, share of the height: undamaged photos leave 1.5-10.4 %, a crown
// at the top edge measures at most 0.7 % and one cut off 0. Bench photos whose crown was seen
// (hair line, 79): 223 of 237 at the top or cut told; 9 undamaged told, all of one person whose
// cut-out carries a scrap of the scene above her hair to the top edge.
inline constexpr double kMinCrownMargin = 0.01;

// Free columns beside the face box, share of the width: undamaged photos leave 10.5-24.8 %, a
// box moved to the edge at most 5.4 %.
inline constexpr double kMinSideMargin = 0.07;

// Share of strong edges in the busiest of the three parts of the band around the head (left of
// it, right of it, above it), so that clutter on one side is not diluted by the calm of the
// others: undamaged committed photos 0-10.3 %, bench 0-21.6 % (95th percentile 10.4 %; the 4 above
// the bound are curly hair reaching past the face box); a piece of a real scene pasted beside
// the head 18.2-29 % and 16.7-35.5 %.
inline constexpr double kMaxBusyShare = 0.14;

}  // namespace velmora::advisory
