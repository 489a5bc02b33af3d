/*
 * Turns a checker outcome into a PhotoRecord and into one JSON result line, and reads such lines
 * back into records. RecordOf reduces the outcome to the record's outcome, reason, normalised
 * size, faces, background pixel, further texts and advisories. JsonFields writes the engine's own
 * figures and then calls AddReportFields, so the fields a report is rebuilt from come from the
 * record. RecordFromJsonLine parses a line with ParseJson and rebuilds such a record, dropping any
 * optional field whose type or values do not fit, and falling back to older fields when the newer
 * ones are absent.
 */
#include "record_json.h"

#include <cmath>
#include <limits>

#include "english.h"
#include "utf8.h"

namespace velmora_check {

using velmora::CheckError;
using velmora::CheckOutcome;
using velmora::CheckStage;

namespace {

// The settings' bounds and the ratios are floats widened to double: written as the float they
// were (0.3, not 0.30000001192092896), so that they read like setting.ini.
std::string Figure(double value)
{
    // Narrowing and widening back is exact only for a value that began as a float. 0.3f widens to
    // 0.30000001192092896, round-trips, and prints as 0.3. A double such as 0.1 does not
    // round-trip, so it is written at full double precision.
    const auto narrow = static_cast<float>(value);
    return static_cast<double>(narrow) == value ? JsonNumber(narrow) : JsonNumber(value);
}

std::string ReasonsJson(const std::vector<velmora::Reason>& reasons, const CheckOutcome& outcome)
{
    // A comma goes in front of an item once the text holds more than the opening bracket, so an
    // empty list gives [].
    std::string json = "[";
    for (const velmora::Reason& reason : reasons) {
        if (json.size() > 1)
            json += ", ";
        JsonObject item;
        item.Add("finding", FindingName(reason.finding)).AddRaw("measured", Figure(reason.measured));
        // Each bound appears only when set, with its inclusivity flag beside it; the direction and
        // the key likewise appear only when they carry something.
        if (reason.low)
            item.AddRaw("low", Figure(*reason.low)).Add("lowInclusive", reason.lowInclusive);
        if (reason.high)
            item.AddRaw("high", Figure(*reason.high)).Add("highInclusive", reason.highInclusive);
        if (reason.direction != velmora::Direction::None)
            item.Add("direction", reason.direction == velmora::Direction::Raise ? "raise" : "lower");
        if (!reason.key.empty())
            item.Add("key", reason.key);
        item.Add("text", ReasonText(reason, outcome));
        json += item.Close();
    }
    return json + "]";
}

std::string_view CrownStateName(velmora::CrownState state)
{
    switch (state) {
    case velmora::CrownState::Found: return "found";
    case velmora::CrownState::CutOff: return "cutOff";
    case velmora::CrownState::Unclear: return "unclear";
    }
    // A value outside the three listed states falls through to "unknown".
    return "unknown";
}

// The head rule's measures in the normalised photo's rows (to a tenth) and as shares of its
// height (to a ten-thousandth), as the reasons' figures are read; the chin says where it came from.
std::string HeadJson(const velmora::HeadMeasure& head)
{
    // Rounds to 1/scale: a chin row of 412.37 at scale 10 becomes 412.4, and a share of 0.523456
    // at 1e4 becomes 0.5235.
    const auto round = [](double value, double scale) { return JsonNumber(std::round(value * scale) / scale); };
    // The crown row, head share and crown margin are written only when the crown was found; the
    // chin and eye rows are always written.
    const bool found = head.crown == velmora::CrownState::Found;
    JsonObject json;
    json.Add("crown", CrownStateName(head.crown));
    if (found)
        json.Add("crownRow", head.crownRow);
    json.AddRaw("chinRow", round(head.chinRow, 10))
        .Add("chinFrom", head.chinFound ? "edge" : "faceBox")
        .AddRaw("eyeRow", round(head.eyeRow, 10));
    if (found)
        json.AddRaw("headShare", round(head.headShare, 1e4)).AddRaw("crownMargin", round(head.crownMargin, 1e4));
    json.AddRaw("eyeShare", round(head.eyeShare, 1e4));
    return json.Close();
}

}  // namespace

JsonObject JsonFields(const PhotoRecord& record, const CheckOutcome& outcome)
{
    const velmora::CheckVerdict& v = outcome.verdict;
    JsonObject json;
    // tip is always present, as null when the outcome has none, while error appears only when
    // there was one.
    json.Add("file", record.file).Add("accepted", outcome.accepted);
    if (outcome.tip)
        json.Add("tip", static_cast<int>(*outcome.tip));
    else
        json.AddNull("tip");
    if (outcome.error != CheckError::None)
        json.Add("error", CheckErrorText(outcome.error));
    json.AddRaw("verdict", JsonObject()
                               .Add("jpeg", v.jpeg)
                               .Add("stamped", v.stamped)
                               .Add("sizeOk", v.sizeOk)
                               .Add("dimsOk", v.dimsOk)
                               .Add("backgroundOk", v.backgroundOk)
                               .Add("faceOk", v.faceOk)
                               .Add("positionOk", v.positionOk)
                               .Close());
    // Only an accepted photo gets its displayed size here, and the others get nulls;
    // RecordFromJsonLine reads these back only for an accepted line that has no normalised field.
    if (outcome.accepted)
        json.Add("width", outcome.display.cols).Add("height", outcome.display.rows);
    else
        json.AddNull("width").AddNull("height");
    if (const auto& p = outcome.backgroundFailure)
        json.AddRaw("backgroundFailure", JsonObject()
                                             .Add("row", p->row)
                                             .Add("column", p->column)
                                             .Add("h", p->h)
                                             .Add("s", p->s)
                                             .Add("v", p->v)
                                             .Add("strip", p->strip == velmora::Strip::Left ? "left" : "right")
                                             .Close());
    if (const auto& f = outcome.backgroundFault) {
        JsonObject fault;
        fault.Add("rule", f->rule == velmora::BackgroundRule::White ? "white" : "redOrBlue")
            .Add("test", BackgroundTestName(f->test))
            .AddRaw("measured", Figure(f->measured));
        // The limit and the key are written together, and only when the fault names a key.
        if (!f->key.empty())
            fault.AddRaw("limit", Figure(f->limit)).Add("key", f->key);
        // The bands are the settings' float sixtieths times 60 (18.0000007...): in whole
        // ten-thousandths of a degree they read as the degrees they mean.
        const auto degrees = [](double value) { return JsonNumber(std::round(value * 1e4) / 1e4); };
        // The hue bands are written only for the red-or-blue rule.
        if (f->rule == velmora::BackgroundRule::RedOrBlue)
            fault.AddRaw("redUpTo", degrees(f->bands.redUpTo))
                .AddRaw("blueFrom", degrees(f->bands.blueFrom))
                .AddRaw("blueTo", degrees(f->bands.blueTo));
        fault.Add("corner", f->side == velmora::Strip::Left ? "left" : "right")
            .Add("failingPixels", f->failingPixels)
            .Add("stripPixels", f->stripPixels);
        json.AddRaw("backgroundFault", fault.Close());
    }
    // Face details are written only for a check that reached the face stage without error. The
    // face box with its ratios appears only when exactly one face was found and a placement was
    // measured.
    if (outcome.stage == CheckStage::Face && outcome.error == CheckError::None) {
        json.Add("faces", static_cast<int>(outcome.faces.size()));
        if (outcome.placement && outcome.faces.size() == 1) {
            const cv::Rect& r = outcome.faces.front();
            json.AddRaw("face", JsonObject()
                                    .Add("x", r.x)
                                    .Add("y", r.y)
                                    .Add("width", r.width)
                                    .Add("height", r.height)
                                    .Add("ratioY", outcome.placement->ratioY)
                                    .Add("ratioX", outcome.placement->ratioX)
                                    .Close());
        }
        if (outcome.head)
            json.AddRaw("head", HeadJson(*outcome.head));
    }
    // reasons is always present, as [] when there are none.
    json.AddRaw("reasons", ReasonsJson(outcome.reasons, outcome));
    // Absent when the later stages found nothing or did not run, so that earlier lines read the same.
    if (!outcome.further.empty())
        json.AddRaw("further", ReasonsJson(outcome.further, outcome));
    // The record's fields come last: outcome, reason, normalised, faceBoxes and advisories, the
    // ones RecordFromJsonLine reads back.
    AddReportFields(json, record);
    return json;
}

PhotoRecord RecordOf(const std::filesystem::path& photo, const CheckOutcome& outcome,
                     const velmora::CheckSettings& settings)
{
    PhotoRecord record;
    record.file = PathText(photo);
    // An error outranks the other outcomes; otherwise a rejected photo's outcome is its tip
    // number.
    if (outcome.error != CheckError::None)
        record.outcome = Outcome::Error(std::string(CheckErrorText(outcome.error)));
    else if (outcome.accepted)
        record.outcome = Outcome::Accepted();
    else
        record.outcome = Outcome::Tip(static_cast<int>(*outcome.tip));

    record.reason = ReasonsText(outcome);
    // When the outcome gives no reason text, the tip's own reason stands in, but never for an
    // error.
    if (record.reason.empty() && outcome.tip && outcome.error == CheckError::None)
        record.reason = TipReason(*outcome.tip);

    // From the background stage on the check looked at the normalised photo; the faces and the
    // background pixel are in its pixels.
    if (outcome.accepted)
        record.normalisedSize = PictureSize{outcome.display.cols, outcome.display.rows};
    else if (outcome.stage == CheckStage::Background || outcome.stage == CheckStage::Face)
        record.normalisedSize = PictureSize{settings.dst_width, settings.dst_height};
    if (const auto& p = outcome.backgroundFailure)
        record.backgroundFailure = PixelMark{p->row, p->column};
    // Every face found is kept, not only a single one as in JsonFields' face object.
    for (const cv::Rect& r : outcome.faces)
        record.faces.push_back({r.x, r.y, r.width, r.height});
    record.further = FurtherTexts(outcome);
    // Each advisory keeps its kind's name, both figures and its readable text, the four fields
    // AddReportFields writes and RecordFromJsonLine requires.
    for (const velmora::Advisory& a : outcome.advisories)
        record.advisories.push_back({std::string(AdvisoryName(a.kind)), a.measured, a.threshold, AdvisoryText(a)});
    return record;
}


void AddReportFields(JsonObject& json, const PhotoRecord& record)
{
    // outcome and reason are always written; normalised is null when the record has no size.
    json.Add("outcome", record.outcome.Label());
    json.Add("reason", record.reason);
    if (const auto& size = record.normalisedSize)
        json.AddRaw("normalised", JsonObject().Add("width", size->width).Add("height", size->height).Close());
    else
        json.AddNull("normalised");
    // faceBoxes and advisories are always arrays, [] when empty, built with the same comma rule as
    // ReasonsJson.
    std::string boxes = "[";
    for (const Box& box : record.faces) {
        if (boxes.size() > 1)
            boxes += ", ";
        boxes += JsonObject().Add("x", box.x).Add("y", box.y).Add("width", box.width).Add("height", box.height).Close();
    }
    json.AddRaw("faceBoxes", boxes + "]");
    std::string advisories = "[";
    for (const AdvisoryNote& note : record.advisories) {
        if (advisories.size() > 1)
            advisories += ", ";
        advisories += JsonObject()
                          .Add("kind", note.kind)
                          .AddRaw("measured", JsonNumber(note.measured))
                          .AddRaw("threshold", JsonNumber(note.threshold))
                          .Add("text", note.text)
                          .Close();
    }
    json.AddRaw("advisories", advisories + "]");
}

namespace {

// A whole number in int's range; anything else is not a pixel figure of ours.
std::optional<int> Integer(const JsonValue* value)
{
    // A missing value or a non-number gives nothing, and so does a fraction or anything beyond
    // int: 12.0 gives 12, while 12.5 and 3e9 give nothing.
    const auto number = value ? value->Number() : std::nullopt;
    if (!number || *number != std::floor(*number) || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<Box> BoxOf(const JsonValue& value)
{
    const auto x = Integer(value.Member("x"));
    const auto y = Integer(value.Member("y"));
    const auto width = Integer(value.Member("width"));
    const auto height = Integer(value.Member("height"));
    // All four members must be whole numbers, or the box is dropped.
    if (!x || !y || !width || !height)
        return std::nullopt;
    return Box{*x, *y, *width, *height};
}

std::optional<Outcome> OutcomeOf(const JsonValue& line)
{
    // A string error field decides the outcome whatever accepted says. Otherwise accepted must be
    // a boolean, and when it is false, tip must be a whole number, or the line is not a record.
    if (const JsonValue* error = line.Member("error"); error && error->String())
        return Outcome::Error(*error->String());
    const auto accepted = line.Member("accepted") ? line.Member("accepted")->Bool() : std::nullopt;
    if (!accepted)
        return std::nullopt;
    if (*accepted)
        return Outcome::Accepted();
    const auto tip = Integer(line.Member("tip"));
    if (!tip)
        return std::nullopt;
    return Outcome::Tip(*tip);
}

}  // namespace

std::optional<PhotoRecord> RecordFromJsonLine(std::string_view line)
{
    // Only file and a readable outcome are required; every other field is filled when present and
    // well formed, and left out otherwise.
    const std::optional<JsonValue> json = ParseJson(line);
    if (!json)
        return std::nullopt;
    const JsonValue* file = json->Member("file");
    const std::optional<Outcome> outcome = OutcomeOf(*json);
    if (!file || !file->String() || !outcome)
        return std::nullopt;

    PhotoRecord record;
    record.file = *file->String();
    record.outcome = *outcome;
    if (const JsonValue* reason = json->Member("reason"); reason && reason->String())
        record.reason = *reason->String();

    // A normalised object sets the size, and a null leaves none. Only when the field is missing
    // altogether and the photo was accepted do the width and height fields stand in.
    if (const JsonValue* size = json->Member("normalised"); size && !size->IsNull()) {
        const auto width = Integer(size->Member("width"));
        const auto height = Integer(size->Member("height"));
        if (width && height)
            record.normalisedSize = PictureSize{*width, *height};
    } else if (!size && outcome->kind == Outcome::Kind::Accepted) {
        // Lines written before the normalised size was recorded give the accepted photo's size.
        const auto width = Integer(json->Member("width"));
        const auto height = Integer(json->Member("height"));
        if (width && height)
            record.normalisedSize = PictureSize{*width, *height};
    }

    // faceBoxes, when it is an array, wins over the single face object; boxes that do not parse
    // are skipped one by one.
    if (const JsonValue* boxes = json->Member("faceBoxes"); boxes && boxes->Array()) {
        for (const JsonValue& item : *boxes->Array())
            if (const auto box = BoxOf(item))
                record.faces.push_back(*box);
    } else if (const JsonValue* face = json->Member("face")) {
        if (const auto box = BoxOf(*face))
            record.faces.push_back(*box);
    }

    // An advisory is kept only when all four fields have the right type.
    if (const JsonValue* advisories = json->Member("advisories"); advisories && advisories->Array())
        for (const JsonValue& item : *advisories->Array()) {
            const JsonValue* kind = item.Member("kind");
            const JsonValue* text = item.Member("text");
            const auto measured = item.Member("measured") ? item.Member("measured")->Number() : std::nullopt;
            const auto threshold = item.Member("threshold") ? item.Member("threshold")->Number() : std::nullopt;
            if (kind && kind->String() && text && text->String() && measured && threshold)
                record.advisories.push_back({*kind->String(), *measured, *threshold, *text->String()});
        }

    // Only the text of each further reason is read back.
    if (const JsonValue* further = json->Member("further"); further && further->Array())
        for (const JsonValue& item : *further->Array())
            if (const JsonValue* text = item.Member("text"); text && text->String())
                record.further.push_back(*text->String());

    // The background pixel is kept only when both its row and its column are whole numbers.
    if (const JsonValue* pixel = json->Member("backgroundFailure")) {
        const auto row = Integer(pixel->Member("row"));
        const auto column = Integer(pixel->Member("column"));
        if (row && column)
            record.backgroundFailure = PixelMark{*row, *column};
    }
    return record;
}

}  // namespace velmora_check
