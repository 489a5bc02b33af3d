// The head in the normalised photo: the crown (top of the hair or headwear), the eye line and
// the chin, and the shares of the photo height they make.
#pragma once

#include <filesystem>
#include <optional>

#include <opencv2/core/types.hpp>
#include <opencv2/objdetect.hpp>

#include "velmora/check_types.h"

namespace velmora {

enum class CrownState {
    Found,        // the plain backdrop above the head ends at a row inside the photo
    Cut,          // the head reaches the top edge: the rows above the face are not backdrop
    NotAssessed,  // the background above the head is not plain enough to tell
};

struct CrownFinding {
    CrownState state = CrownState::NotAssessed;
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

// The image library's eye cascade, read once; like the face detector, one serves one thread.
class EyeFinder {
public:
    static std::optional<EyeFinder> Load(const std::filesystem::path& cascadeFile);

    // The row of the eye line, from the one pair of eyes found in the upper part of the face
    // box (one in each half, level with each other); nothing when no such pair is found.
    std::optional<double> FindEyeLine(const Image& photo, const cv::Rect& face);

private:
    cv::CascadeClassifier m_classifier;
};

struct HeadMeasure {
    CrownFinding crown;
    double eyeRow = 0;
    double chinRow = 0;
    bool eyesFound = false;  // the eye line came from the eye cascade, not from the box alone
    bool chinFound = false;  // the chin came from its edge in the image, not from the box alone

    std::optional<double> headShare;    // crown to chin over the photo height, when the crown is found
    std::optional<double> crownMargin;  // rows above the crown over the photo height, when found
    double eyeShare = 0;                // rows above the eye line over the photo height
};

// Measures the head of the one face in the photo; `eyes` may be null (eye line from the box).
HeadMeasure MeasureHead(const Image& photo, const cv::Rect& face, EyeFinder* eyes);

// Bounds of the head rule, all shares of the photo height; a rule without its keys is off.
struct HeadBounds {
    double headMin = 0, headMax = 0;    // crown to chin
    double crownMin = 0, crownMax = 0;  // free rows above the crown
};

enum class HeadVerdict { Accepted, CrownCut, HeadTooSmall, HeadTooLarge, CrownTooHigh, CrownTooLow, NotAssessed };

// Judges a measure: a cut crown is refused, a crown that cannot be assessed is passed on as such
// (never guessed), a found one is held against the bounds (both bounds inclusive).
HeadVerdict JudgeHead(const HeadMeasure& m, const HeadBounds& bounds);

}  // namespace velmora
