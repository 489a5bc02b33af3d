#include "engine/head_measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/face.h"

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

// Scale step of the eye search: the eyes are a seventh to a third of the box wide, few sizes.
constexpr double kEyeScaleStep = 1.3;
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
    CrownFinding out;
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
        out.state = CrownState::Cut;  // the face itself reaches the top rows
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
        out.state = CrownState::Cut;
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

std::optional<EyeFinder> EyeFinder::Load(const std::filesystem::path& cascadeFile)
{
    EyeFinder finder;
    if (!ReadCascade(cascadeFile, finder.m_classifier))
        return std::nullopt;
    return finder;
}

std::optional<double> EyeFinder::FindEyeLine(const Image& photo, const cv::Rect& face)
{
    // The eyes lie in the band from 15 % to 60 % of a frontal face box's height.
    const cv::Rect band = cv::Rect(face.x, face.y + face.height * 20 / 100, face.width, face.height * 38 / 100) &
                          cv::Rect(0, 0, photo.cols, photo.rows);
    if (band.width < 24 || band.height < 12)
        return std::nullopt;
    cv::Mat grey;
    cv::cvtColor(photo(band), grey, cv::COLOR_BGR2GRAY);
    cv::equalizeHist(grey, grey);
    std::vector<cv::Rect> found;
    m_classifier.detectMultiScale(grey, found, kEyeScaleStep, 3, 0, cv::Size(face.width / 7, face.width / 7),
                                  cv::Size(face.width / 3, face.width / 3));
    const double middle = face.width / 2.0;
    std::optional<double> line;
    double best = 0;
    for (const cv::Rect& a : found)
        for (const cv::Rect& b : found) {
            const double ax = a.x + a.width / 2.0, bx = b.x + b.width / 2.0;
            if (!(ax < middle && bx > middle))
                continue;
            const double ay = a.y + a.height / 2.0, by = b.y + b.height / 2.0;
            const double apart = (bx - ax) / face.width;
            const double level = std::abs(ay - by) / face.width;
            if (apart < 0.25 || apart > 0.7 || level > 0.08)
                continue;
            // The most level pair, eyes set about 0.4 of the box width apart.
            const double score = level + std::abs(apart - 0.42) / 4;
            if (!line || score < best) {
                best = score;
                line = band.y + (ay + by) / 2.0;
            }
        }
    return line;
}

HeadMeasure MeasureHead(const Image& photo, const cv::Rect& face, EyeFinder* eyes)
{
    HeadMeasure m;
    m.crown = FindCrown(photo, face);
    const std::optional<double> eyeLine = eyes ? eyes->FindEyeLine(photo, face) : std::nullopt;
    m.eyesFound = eyeLine.has_value();
    m.eyeRow = eyeLine ? *eyeLine : face.y + kEyeLineInBoxShare * face.height;
    const std::optional<double> chinEdge = FindChinEdge(photo, face);
    m.chinFound = chinEdge.has_value();
    m.chinRow = chinEdge ? *chinEdge : face.y + kChinInBoxShare * face.height;
    const double height = photo.rows;
    m.eyeShare = m.eyeRow / height;
    if (m.crown.state == CrownState::Found) {
        m.crownMargin = m.crown.row / height;
        m.headShare = (m.chinRow - m.crown.row) / height;
    }
    return m;
}

HeadVerdict JudgeHead(const HeadMeasure& m, const HeadBounds& bounds)
{
    switch (m.crown.state) {
    case CrownState::Cut: return HeadVerdict::CrownCut;
    case CrownState::NotAssessed: return HeadVerdict::NotAssessed;
    case CrownState::Found: break;
    }
    if (*m.headShare < bounds.headMin)
        return HeadVerdict::HeadTooSmall;
    if (*m.headShare > bounds.headMax)
        return HeadVerdict::HeadTooLarge;
    if (*m.crownMargin < bounds.crownMin)
        return HeadVerdict::CrownTooHigh;
    if (*m.crownMargin > bounds.crownMax)
        return HeadVerdict::CrownTooLow;
    return HeadVerdict::Accepted;
}

}  // namespace velmora
