// A checked photo's record and its JSON result line, and reading result lines back for
// --report-from: the one home of both, for the photo and for its fixed copy alike.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "json.h"
#include "photo_record.h"
#include "velmora/photo_checker.h"

namespace velmora_check {

// The record of a checked photo, without its thumbnail; `settings` are the checker's.
PhotoRecord RecordOf(const std::filesystem::path& photo, const velmora::CheckOutcome& outcome,
                     const velmora::CheckSettings& settings);

// The JSON fields of a checked photo: the engine's figures, then what the report is made from.
JsonObject JsonFields(const PhotoRecord& record, const velmora::CheckOutcome& outcome);

// Adds the fields a report is made from: outcome, reason, normalised size and face boxes.
// The file name, the error kind, the background pixel and the figures come with the check's
// own fields.
void AddReportFields(JsonObject& json, const PhotoRecord& record);

// The record of one line written by --json, by this version or an earlier one (which lacked
// the outcome and reason fields); nothing when the line is not such an object. No thumbnail.
std::optional<PhotoRecord> RecordFromJsonLine(std::string_view line);

}  // namespace velmora_check
