#include "rules/head.h"

#include <algorithm>
#include <cstdlib>

#include "rules/face.h"
#include "rules/reasons.h"

namespace velmora {

namespace {

// A pixel belongs to the head when a channel lies this far from the backdrop of its row, which
// is read in the row's outer twentieths: a centred head leaves them free.
constexpr int kBackdropDifference = 40;
// A row holds the head once this share of the middle of the face's width differs from it.
constexpr int kHeadRowPercent = 30;
// The two sides of the backdrop differ by more than this in a channel: there is no one plain
// backdrop to measure the head against.
constexpr int kSidesDisagree = 40;

struct RowReading {
    bool plainBackdrop = false;
    bool holdsHead = false;
};

RowReading ReadRow(const Image& photo, int y, int edge, int from, int to)
{
    const auto* row = photo.ptr<cv::Vec3b>(y);
    cv::Vec3i left(0, 0, 0), right(0, 0, 0);
    for (int x = 0; x < edge; ++x) {
        left += cv::Vec3i(row[x]);
        right += cv::Vec3i(row[photo.cols - 1 - x]);
    }
    left /= edge;
    right /= edge;
    RowReading reading;
    reading.plainBackdrop = std::abs(left[0] - right[0]) <= kSidesDisagree &&
                            std::abs(left[1] - right[1]) <= kSidesDisagree &&
                            std::abs(left[2] - right[2]) <= kSidesDisagree;
    const cv::Vec3i backdrop = (left + right) / 2;
    int differing = 0;
    for (int x = from; x < to; ++x) {
        const cv::Vec3i p(row[x]);
        differing += std::abs(p[0] - backdrop[0]) > kBackdropDifference ||
                     std::abs(p[1] - backdrop[1]) > kBackdropDifference ||
                     std::abs(p[2] - backdrop[2]) > kBackdropDifference;
    }
    reading.holdsHead = 100 * differing >= kHeadRowPercent * (to - from);
    return reading;
}

}  // namespace

HeadMeasure MeasureHead(const Image& photo, const cv::Rect& face)
{
    HeadMeasure head;
    const double height = photo.rows;
    head.chinRow = static_cast<int>(face.y + (kFaceCentreShare + kChinBelowCentreShare) * face.height);

    const int edge = std::max(1, photo.cols / 20);
    const int from = std::max(0, face.x + face.width / 4);
    const int to = std::min(photo.cols, face.x + face.width * 3 / 4);
    const int lowest = std::clamp(face.y, 0, photo.rows);
    if (to - from < 4 || photo.cols < 4 * edge || photo.rows < 1)
        return head;
    for (int y = 0; y < lowest; ++y) {
        const RowReading row = ReadRow(photo, y, edge, from, to);
        if (!row.plainBackdrop)
            return head;  // unclear: no backdrop to tell the head from
        if (!row.holdsHead)
            continue;
        head.crown = y == 0 ? CrownState::CutOff : CrownState::Found;
        head.crownRow = y;
        head.crownMargin = y / height;
        head.headShare = (head.chinRow - y) / height;
        return head;
    }
    return head;  // nothing above the face differs from the backdrop: the hair cannot be told from it
}

std::vector<Reason> HeadReasons(const HeadMeasure& head, const HeadBounds& b)
{
    std::vector<Reason> reasons;
    if (head.crown == CrownState::CutOff) {
        reasons.push_back(Plain(Finding::CrownCutOff));
        return reasons;
    }
    if (head.crown != CrownState::Found)
        return reasons;
    if (b.head_h_min && !(*b.head_h_min < head.headShare))
        reasons.push_back(Bound(Finding::HeadTooSmall, head.headShare, b.head_h_min, b.head_h_max, Direction::Raise, "head_h_min"));
    else if (b.head_h_max && !(head.headShare < *b.head_h_max))
        reasons.push_back(Bound(Finding::HeadTooLarge, head.headShare, b.head_h_min, b.head_h_max, Direction::Lower, "head_h_max"));
    if (b.crown_min && !(*b.crown_min < head.crownMargin))
        reasons.push_back(Bound(Finding::CrownTooClose, head.crownMargin, b.crown_min, b.crown_max, Direction::Raise, "crown_min"));
    else if (b.crown_max && !(head.crownMargin < *b.crown_max))
        reasons.push_back(Bound(Finding::CrownTooFar, head.crownMargin, b.crown_min, b.crown_max, Direction::Lower, "crown_max"));
    return reasons;
}

}  // namespace velmora
