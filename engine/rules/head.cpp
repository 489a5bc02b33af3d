#include "rules/head.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "rules/reasons.h"

namespace velmora {

namespace {

// Rows whose colour stands for each column's backdrop.
constexpr int kTopBand = 3;
// A column's head starts where two rows in a row differ from its backdrop by this many levels
// in some channel, or by four times the backdrop's noise where that is more.
constexpr int kMinHeadDifference = 16;
constexpr double kNoiseFactor = 4.0;
// A column whose top rows differ from the corners' colour by this much starts in the head. It
// is wider than the head difference: a vignette leaves the top middle up to ten levels lighter
// than the corners, which the side strips cannot see.
constexpr int kMinCutDifference = 30;
// The crown is the row by which this share of the middle columns has reached the head: the hair
// is rounded, and one stray column must not decide.
constexpr double kCrownColumnShare = 0.2;
// The middle of the face box, where the top of the head lies above a frontal face.
constexpr double kSpanFrom = 0.3;
constexpr double kSpanTo = 0.7;
// A side strip stops being plain backdrop at the row where its pixels scatter this much about
// their mean (levels, mean absolute), or its colour jumps from the row above or drifts from the
// top rows this much: a pattern, a door frame or a shoulder of hair there, not studio light.
constexpr double kMaxSideScatter = 8.0;
constexpr double kMaxSideDrift = 45.0;
constexpr double kMaxSideStep = 8.0;  // from one row to the next
// The crown always lies some way above the face box's top (hair, or the skull of a bald head;
// on the calibration bench at least 0.046 of the box height, in the median 0.2); a head edge
// found closer than this share of the box height is the forehead under hair the colour of the
// backdrop, which the backdrop cannot be told from.
constexpr double kMinCrownAboveBox = 0.04;

// The chin edge must darken the face's middle by this many levels over four rows.
constexpr double kMinChinFall = 12.0;

using Colour = std::array<double, 3>;

Colour Mean(const cv::Mat& region)
{
    const cv::Scalar m = cv::mean(region);
    return {m[0], m[1], m[2]};
}

Colour Lerp(const Colour& a, const Colour& b, double t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

double MaxChannelDifference(const Colour& a, const Colour& b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

}  // namespace

CrownFinding FindCrown(const Image& photo, const cv::Rect& face)
{
    CrownFinding out;  // unclear until told otherwise
    if (photo.empty() || photo.type() != CV_8UC3 || face.width <= 0 || face.height <= 0)
        return out;
    const int width = photo.cols;
    const int bottom = std::min(face.y, photo.rows);
    const int side = std::max(2, width / 20);
    const int from = std::max(side, face.x + static_cast<int>(face.width * kSpanFrom));
    const int to = std::min(width - side, face.x + static_cast<int>(face.width * kSpanTo));
    if (to - from < 4 || width < 4 * side)
        return out;
    if (bottom < kTopBand + 2) {
        out.state = CrownState::CutOff;  // the face itself reaches the top rows
        return out;
    }

    cv::Mat smooth;
    cv::blur(photo.rowRange(0, bottom), smooth, {3, 3}, {-1, -1}, cv::BORDER_REPLICATE);

    // Each row's backdrop at the left and right edges, followed down only while the strip stays
    // plain: below a shoulder, a door frame or a GrabCut leftover there, that side says nothing.
    struct Side {
        std::vector<Colour> colour;
        int plainRows = 0;
        double scatter = 0;
    };
    auto readSide = [&](int x0) {
        Side s;
        s.colour.resize(static_cast<size_t>(bottom));
        double scatterSum = 0;
        for (int y = 0; y < bottom; ++y) {
            const cv::Mat strip = smooth(cv::Rect(x0, y, side, 1));
            const Colour mean = Mean(strip);
            double scatter = 0;
            const auto* px = strip.ptr<cv::Vec3b>(0);
            for (int x = 0; x < side; ++x)
                for (size_t c = 0; c < 3; ++c)
                    scatter += std::abs(px[x][int(c)] - mean[c]);
            scatter /= 3.0 * side;
            const bool plain = scatter <= kMaxSideScatter &&
                               (y == 0 || (MaxChannelDifference(mean, s.colour[size_t(y - 1)]) <= kMaxSideStep &&
                                           MaxChannelDifference(mean, s.colour[0]) <= kMaxSideDrift));
            if (!plain)
                break;
            s.colour[size_t(y)] = mean;
            scatterSum += scatter;
            s.plainRows = y + 1;
        }
        s.scatter = s.plainRows ? scatterSum / s.plainRows : 0;
        return s;
    };
    Side left = readSide(0), right = readSide(width - side);
    // A side plain for less than the top band tells nothing; the other one stands in for it.
    const bool leftUsable = left.plainRows >= kTopBand, rightUsable = right.plainRows >= kTopBand;
    if (!leftUsable && !rightUsable)
        return out;
    if (!leftUsable)
        left = right;
    if (!rightUsable)
        right = left;
    // Below where one side stops being plain, the other gives the change row by row.
    const int plainRows = std::max(left.plainRows, right.plainRows);
    for (int y = left.plainRows; y < plainRows; ++y)
        left.colour[size_t(y)] = right.colour[size_t(y)];
    for (int y = right.plainRows; y < plainRows; ++y)
        right.colour[size_t(y)] = left.colour[size_t(y)];
    const double scatter = std::max(left.scatter, right.scatter);
    Colour leftTop{}, rightTop{};
    for (int y = 0; y < kTopBand; ++y)
        for (size_t c = 0; c < 3; ++c) {
            leftTop[c] += left.colour[size_t(y)][c] / kTopBand;
            rightTop[c] += right.colour[size_t(y)][c] / kTopBand;
        }

    // Smoothed JPEG and sensor noise scatter by about 0.8 sigma about the mean.
    const double threshold = std::max<double>(kMinHeadDifference, kNoiseFactor * scatter / 0.8);
    const double cutThreshold = std::max<double>(kMinCutDifference, threshold);
    std::vector<int> heads;
    heads.reserve(size_t(to - from));
    for (int x = from; x < to; ++x) {
        const double t = static_cast<double>(x) / (width - 1);
        const Colour edgeTop = Lerp(leftTop, rightTop, t);
        const Colour top = Mean(smooth(cv::Rect(x, 0, 1, kTopBand)));
        if (MaxChannelDifference(top, edgeTop) > cutThreshold) {
            heads.push_back(0);
            continue;
        }
        int head = plainRows;  // not reached: below the plain rows, or hair the backdrop's colour
        int run = 0;
        for (int y = kTopBand; y < plainRows; ++y) {
            const Colour edge = Lerp(left.colour[size_t(y)], right.colour[size_t(y)], t);
            const cv::Vec3b p = smooth.at<cv::Vec3b>(y, x);
            double difference = 0;
            for (size_t c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(p[int(c)] - (top[c] + edge[c] - edgeTop[c])));
            run = difference > threshold ? run + 1 : 0;
            if (run == 2) {
                head = y - 1;
                break;
            }
        }
        heads.push_back(head);
    }
    const size_t k = static_cast<size_t>(kCrownColumnShare * double(heads.size() - 1));
    std::nth_element(heads.begin(), heads.begin() + std::ptrdiff_t(k), heads.end());
    const int crown = heads[k];
    if (crown <= 1) {
        out.state = CrownState::CutOff;
        return out;
    }
    if (crown >= plainRows || face.y - crown < kMinCrownAboveBox * face.height)
        return out;
    out.state = CrownState::Found;
    out.row = crown;
    return out;
}

std::optional<double> FindChinEdge(const Image& photo, const cv::Rect& face)
{
    const double expected = face.y + kChinInBoxShare * face.height;
    const cv::Rect window = cv::Rect(face.x + face.width * 35 / 100, face.y + face.height * 90 / 100,
                                     face.width * 30 / 100, face.height * 45 / 100) &
                            cv::Rect(0, 0, photo.cols, photo.rows);
    if (window.width < 8 || window.height < 8)
        return std::nullopt;
    cv::Mat grey, rows;
    cv::cvtColor(photo(window), grey, cv::COLOR_BGR2GRAY);
    cv::reduce(grey, rows, 1, cv::REDUCE_AVG, CV_32F);  // one brightness per row
    cv::GaussianBlur(rows, rows, {1, 5}, 0);
    const double sigma = 0.08 * face.height;
    std::optional<double> best;
    double bestScore = 0;
    for (int y = 2; y + 2 < rows.rows; ++y) {
        const double fall = rows.at<float>(y - 2) - rows.at<float>(y + 2);
        const double off = (window.y + y - expected) / sigma;
        const double score = fall * std::exp(-0.5 * off * off);
        if (score > bestScore) {
            bestScore = score;
            best = window.y + y;
        }
    }
    if (bestScore < kMinChinFall)
        return std::nullopt;
    return best;
}

HeadMeasure MeasureHead(const Image& photo, const cv::Rect& face)
{
    HeadMeasure m;
    const CrownFinding crown = FindCrown(photo, face);
    m.crown = crown.state;
    const std::optional<double> chinEdge = FindChinEdge(photo, face);
    m.chinFound = chinEdge.has_value();
    m.chinRow = chinEdge ? *chinEdge : face.y + kChinInBoxShare * face.height;
    m.eyeRow = face.y + kEyeLineInBoxShare * face.height;
    const double height = std::max(1, photo.rows);
    m.eyeShare = m.eyeRow / height;
    if (crown.state == CrownState::Found) {
        m.crownRow = crown.row;
        m.crownMargin = crown.row / height;
        m.headShare = (m.chinRow - crown.row) / height;
    }
    return m;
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
    const auto add = [&](Finding finding, double measured, const std::optional<float>& low,
                         const std::optional<float>& high, Direction direction, std::string_view key) {
        Reason reason = Bound(finding, measured, low, high, direction, key);
        reason.lowInclusive = reason.highInclusive = true;
        reasons.push_back(reason);
    };
    if (b.head_h_min && head.headShare < *b.head_h_min)
        add(Finding::HeadTooSmall, head.headShare, b.head_h_min, b.head_h_max, Direction::Raise, "head_h_min");
    else if (b.head_h_max && head.headShare > *b.head_h_max)
        add(Finding::HeadTooLarge, head.headShare, b.head_h_min, b.head_h_max, Direction::Lower, "head_h_max");
    if (b.crown_min && head.crownMargin < *b.crown_min)
        add(Finding::CrownTooClose, head.crownMargin, b.crown_min, b.crown_max, Direction::Raise, "crown_min");
    else if (b.crown_max && head.crownMargin > *b.crown_max)
        add(Finding::CrownTooFar, head.crownMargin, b.crown_min, b.crown_max, Direction::Lower, "crown_max");
    return reasons;
}

}  // namespace velmora
