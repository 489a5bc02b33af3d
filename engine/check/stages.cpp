#include "check/stages.h"

#include <cmath>
#include <string_view>

#include <opencv2/imgproc.hpp>

namespace velmora {

namespace {

// An accepted photo whose aspect differs more than this from the output's (one part in 20)
// is visibly stretched when normalised; the applicant is told so.
constexpr long long kStretchToleranceParts = 20;

// Why a single face is badly placed, in the order the rule tests the ratios.
std::vector<Reason> PlacementReasons(const FacePlacement& p, const CheckSettings& s)
{
    std::vector<Reason> reasons;
    const auto add = [&](Finding finding, float value, float low, float high, bool belowLow, std::string_view key) {
        reasons.push_back(Bound(finding, value, low, high, belowLow ? Direction::Raise : Direction::Lower, key));
    };
    // A small ratio_y leaves little below the chin: the face sits too low.
    if (!(s.ratio_y_min < p.ratioY))
        add(Finding::FaceTooLow, p.ratioY, s.ratio_y_min, s.ratio_y_max, true, "ratio_y_min");
    else if (!(p.ratioY < s.ratio_y_max))
        add(Finding::FaceTooHigh, p.ratioY, s.ratio_y_min, s.ratio_y_max, false, "ratio_y_max");
    // A small ratio_x leaves little of the width free: the face is too large.
    if (!(s.ratio_x_min < p.ratioX))
        add(Finding::FaceTooLarge, p.ratioX, s.ratio_x_min, s.ratio_x_max, true, "ratio_x_min");
    else if (!(p.ratioX < s.ratio_x_max))
        add(Finding::FaceTooSmall, p.ratioX, s.ratio_x_min, s.ratio_x_max, false, "ratio_x_max");
    return reasons;
}

}  // namespace

Image Normalise(const Image& photo, const CheckSettings& settings)
{
    Image normalised;
    cv::resize(photo, normalised, cv::Size(settings.dst_width, settings.dst_height), 0, 0, cv::INTER_LINEAR);
    return normalised;
}

std::vector<Reason> DimensionReasons(cv::Size stored, const CheckSettings& s)
{
    std::vector<Reason> reasons;
    if (stored.width <= s.min_width)
        reasons.push_back(Bound(Finding::TooNarrow, stored.width, s.min_width, {}, Direction::Raise, "min_width"));
    if (stored.height <= s.min_height)
        reasons.push_back(Bound(Finding::TooShort, stored.height, s.min_height, {}, Direction::Raise, "min_height"));
    const float aspect = static_cast<float>(static_cast<double>(stored.height) / stored.width);
    if (aspect <= 1.0f)
        reasons.push_back(Bound(Finding::NotUpright, aspect, 1.0, 2.0, Direction::Raise, {}));
    else if (aspect >= 2.0f)
        reasons.push_back(Bound(Finding::TooElongated, aspect, 1.0, 2.0, Direction::Lower, {}));
    return reasons;
}

std::optional<Reason> StretchNote(cv::Size stored, const CheckSettings& s)
{
    // stretch = (dst_height / dst_width) / (height / width), compared in whole numbers so that
    // a photo exactly at the limit (354 x 472 for 295 x 413) is not noted by a rounding error.
    const long long output = static_cast<long long>(s.dst_height) * stored.width;
    const long long photo = static_cast<long long>(s.dst_width) * stored.height;
    if (kStretchToleranceParts * std::abs(output - photo) <= photo)
        return std::nullopt;
    const double stretch = static_cast<double>(output) / static_cast<double>(photo);
    const double tolerance = 1.0 / kStretchToleranceParts;
    Reason note = Bound(Finding::StretchedOnSave, stretch, 1.0 - tolerance, 1.0 + tolerance,
                        stretch > 1.0 ? Direction::Lower : Direction::Raise, {});
    note.lowInclusive = note.highInclusive = true;
    return note;
}


BackgroundFindings JudgeBackground(const Image& normalised, const CheckSettings& settings)
{
    BackgroundFindings findings;
    findings.walk = WalkBackground(normalised, settings);
    if (findings.walk.firstFailure)
        findings.fault = DescribeBackgroundFault(normalised, settings, findings.walk.firstFailure->strip);
    return findings;
}

FaceFindings JudgeFace(FaceDetector& detector, const Image& normalised, const CheckSettings& settings)
{
    FaceFindings findings;
    findings.report = InspectFace(detector, normalised, settings, findings.verdict);
    switch (findings.report.result) {
    case FaceResult::NoSingleFace: {
        const auto count = static_cast<double>(findings.report.faces.size());
        findings.reasons.push_back(Plain(count == 0 ? Finding::NoFace : Finding::SeveralFaces, count));
        break;
    }
    case FaceResult::BadlyPlacedFace:
        findings.reasons = PlacementReasons(*findings.report.placement, settings);
        break;
    case FaceResult::FaceAccepted:
        break;
    }
    if (settings.head && findings.report.faces.size() == 1) {
        findings.head = MeasureHead(normalised, findings.report.faces.front());
        auto head = HeadReasons(*findings.head, *settings.head);
        if (!head.empty() && findings.report.result == FaceResult::FaceAccepted) {
            findings.report.result = FaceResult::BadlyPlacedFace;
            findings.verdict.positionOk = false;
        }
        findings.reasons.insert(findings.reasons.end(), head.begin(), head.end());
        if (findings.head->crown == CrownState::Unclear)
            findings.notes.push_back(Plain(Finding::HeadNotMeasured));
    }
    return findings;
}

}  // namespace velmora
