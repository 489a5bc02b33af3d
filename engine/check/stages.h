// The stages after the file tests, one function each, returning what the stage found. The check
// runs them for its verdict, and the ones after the deciding stage for the further findings, so
// a stage says the same whichever asks.
#pragma once

#include <optional>
#include <vector>

#include <opencv2/core/types.hpp>

#include "rules/background.h"
#include "rules/face.h"
#include "rules/head.h"
#include "rules/reasons.h"
#include "velmora/check_types.h"
#include "velmora/reason.h"

namespace velmora {

// The photo at the settings' output size, as the background and face stages see it.
Image Normalise(const Image& photo, const CheckSettings& settings);

// Why the decoded size or aspect fails, in the order the rule tests them; empty when it passes.
std::vector<Reason> DimensionReasons(cv::Size stored, const CheckSettings& settings);

struct BackgroundFindings {
    BackgroundWalk walk;
    std::optional<BackgroundFault> fault;  // why the failing corner fails, in plain figures

    bool Plain() const { return walk.examined && !walk.firstFailure; }
};
BackgroundFindings JudgeBackground(const Image& normalised, const CheckSettings& settings);

struct FaceFindings {
    FaceReport report;
    CheckVerdict verdict;         // faceOk, and positionOk when one face was found
    std::vector<Reason> reasons;  // no single face, or why the one face is badly placed
    std::optional<HeadMeasure> head;  // one face, and the head rule on
    std::vector<Reason> notes;        // what the head rule could not judge
};
FaceFindings JudgeFace(FaceDetector& detector, const Image& normalised, const CheckSettings& settings);

// Tells when normalising changes the photo's proportions noticeably.
std::optional<Reason> StretchNote(cv::Size stored, const CheckSettings& settings);

}  // namespace velmora
