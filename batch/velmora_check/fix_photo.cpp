/*
 * Turns a photo fix into what a run reports for it: a JSON "fix" object and a note appended to the
 * photo's text line. FixOf asks the fixer for a fix only when the photo was rejected. WriteFix
 * then takes one of two paths. For a refusal it reports the refusal's name and words. For a made
 * fix it writes the fixed bytes under the photo's own file name in the given folder, and reports
 * the steps, the write result and, when the fix carries one, the copy's own check outcome. Both
 * the JSON and the text list the steps in the same order: turn, crop, scale, encode.
 */
#include "fix_photo.h"

#include "english.h"
#include "json.h"
#include "record_json.h"
#include "utf8.h"
#include "velmora/export.h"

namespace velmora_check {

using velmora::FixRefusal;
using velmora::PhotoFix;

namespace {

// For example, width 1200 and height 1680 give "1200 x 1680".
std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// The rectangle's fields, for the crop step and the crop itself.
JsonObject RectFields(JsonObject object, const cv::Rect& r)
{
    // The crop step in "steps" and the separate "crop" object both use these four names, so the
    // two always agree.
    return object.Add("x", r.x).Add("y", r.y).Add("width", r.width).Add("height", r.height);
}

std::string StepsJson(const PhotoFix& fix)
{
    std::string json = "[";
    // A separator is added only once the text holds more than the opening "[", so a turn followed
    // by the encode step gives "[{...}, {...}]".
    const auto add = [&](const JsonObject& step) { json += (json.size() > 1 ? ", " : "") + step.Close(); };
    if (fix.turnedBy)
        add(JsonObject().Add("step", "turn").Add("orientation", *fix.turnedBy));
    if (fix.crop)
        add(RectFields(JsonObject().Add("step", "crop"), *fix.crop));
    if (fix.scaledTo)
        add(JsonObject().Add("step", "scale").Add("width", fix.scaledTo->width).Add("height", fix.scaledTo->height));
    // The encode step is added for every fix, so the array is never empty and always ends with the
    // quality.
    add(JsonObject().Add("step", "encode").Add("quality", fix.quality));
    return json + "]";
}

}  // namespace

std::optional<PhotoFix> FixOf(velmora::PhotoFixer& fixer, const std::filesystem::path& photo,
                              const velmora::CheckOutcome& outcome)
{
    // An accepted photo never reaches the fixer.
    if (outcome.accepted)
        return std::nullopt;
    return fixer.FixFile(photo, outcome);
}

std::string_view FixRefusalName(FixRefusal refusal)
{
    switch (refusal) {
    case FixRefusal::None: return "none";
    case FixRefusal::NotOffered: return "notOffered";
    case FixRefusal::Undecodable: return "undecodable";
    case FixRefusal::DetectorUnavailable: return "detectorUnavailable";
    case FixRefusal::NoFace: return "noFace";
    case FixRefusal::SeveralFaces: return "severalFaces";
    case FixRefusal::HeadAtEdge: return "headAtEdge";
    case FixRefusal::TooSmall: return "tooSmall";
    case FixRefusal::FileWindow: return "fileWindow";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

std::string FixRefusalText(const PhotoFix& fix)
{
    switch (fix.refusal) {
    case FixRefusal::None: return "";
    case FixRefusal::NotOffered: return "not offered for this rejection";
    case FixRefusal::Undecodable: return "the picture cannot be decoded";
    case FixRefusal::DetectorUnavailable: return "no face detector";
    case FixRefusal::NoFace: return "no face in the whole photo";
    // The count is part of the words here, as in "3 faces in the whole photo".
    case FixRefusal::SeveralFaces: return std::to_string(fix.faces) + " faces in the whole photo";
    case FixRefusal::HeadAtEdge: return "the head is too close to an edge to frame";
    case FixRefusal::TooSmall: return "too small to crop without enlarging";
    case FixRefusal::FileWindow: return "no JPEG quality fits the file size window";
    }
    return "no fix";
}

std::string FixStepsText(const PhotoFix& fix)
{
    std::string text;
    // Uses the same separator rule as StepsJson, but starts from empty text because there is no
    // bracket.
    const auto add = [&](const std::string& step) { text += (text.empty() ? "" : ", ") + step; };
    if (fix.turnedBy)
        add("turned by orientation " + std::to_string(*fix.turnedBy));
    if (fix.crop)
        add("cropped to " + Size(fix.crop->width, fix.crop->height) + " at (" + std::to_string(fix.crop->x) + ", " +
            std::to_string(fix.crop->y) + ")");
    if (fix.scaledTo)
        add("scaled to " + Size(fix.scaledTo->width, fix.scaledTo->height));
    add("JPEG quality " + std::to_string(fix.quality));
    return text;
}

FixReport WriteFix(const PhotoFix& fix, const std::filesystem::path& photo, const std::filesystem::path& dir,
                   const velmora::CheckSettings& settings)
{
    FixReport report;
    JsonObject json;
    json.Add("made", fix.Made());
    // On a refusal nothing is written, so report.written and report.copyAccepted keep their false
    // defaults.
    if (!fix.Made()) {
        json.Add("reason", FixRefusalName(fix.refusal)).Add("text", FixRefusalText(fix));
        // The face count is given only where it explains the refusal: zero faces or several.
        if (fix.refusal == FixRefusal::SeveralFaces || fix.refusal == FixRefusal::NoFace)
            json.Add("faces", fix.faces);
        report.json = json.Close();
        report.note = "; no fix: " + FixRefusalText(fix);
        return report;
    }
    const std::filesystem::path target = dir / photo.filename();
    // KeepExisting asks the export not to replace a file already at target. A failed write does
    // not end the report; it shows up in "written" and "writeError".
    const velmora::ExportResult written = velmora::WriteFileBytes(fix.bytes, target, velmora::ExportMode::KeepExisting);
    report.written = static_cast<bool>(written);
    // Without a checked outcome for the copy this stays false, even when the copy was written.
    report.copyAccepted = fix.outcome && fix.outcome->accepted;

    json.AddRaw("steps", StepsJson(fix));
    if (fix.crop)
        json.AddRaw("crop", RectFields(JsonObject(), *fix.crop).Close());
    json.Add("quality", fix.quality).Add("file", PathText(target)).Add("written", report.written);
    if (!written)
        json.Add("writeError", ExportErrorText(written, target));
    std::string copyLine;
    if (fix.outcome) {
        // The record is built for target, so the copy's line and JSON name the copy's path, not
        // the photo's.
        const PhotoRecord record = RecordOf(target, *fix.outcome, settings);
        json.AddRaw("outcome", JsonFields(record, *fix.outcome).Close());
        // When the fix has no outcome, copyLine stays empty and the note ends right after the
        // colon.
        copyLine = TextLine(record, written ? "" : ", not written: " + ExportErrorText(written, target));
    }
    report.json = json.Close();
    report.note = "; fixed (" + FixStepsText(fix) + "): " + copyLine;
    return report;
}

}  // namespace velmora_check
