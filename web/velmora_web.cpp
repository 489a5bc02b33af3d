// The web edition's module: the engine's check of one photo, answered with the line the batch
// checker prints for it with --json, the desktop window's Chinese words for it and, for an
// accepted photo, the bytes the desktop program saves. The page puts setting.ini, the face
// cascade and tips/ into the module's in-memory file system and hands each photo over as a file
// of that system (or as bytes), so the photo never leaves the device.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/background_rule.h"
#include "velmora/export.h"
#include "velmora/photo_checker.h"
#include "velmora/photo_fix.h"
#include "velmora/settings.h"
#include "velmora/texts/fix_words.h"
#include "velmora/texts/reason_words.h"
#include "velmora/texts/requirement_words.h"
#include "velmora/texts/startup_words.h"
#include "velmora_check/fix_photo.h"
#include "velmora_check/json.h"
#include "velmora_check/record_json.h"
#include "velmora_check/utf8.h"

namespace {

namespace fs = std::filesystem;
using velmora::texts::ReasonTone;
using velmora::texts::ReasonWords;

// Where fixed copies are written, in the module's memory, as the batch checker's --fix-dir.
constexpr std::string_view kFixDir = "/velmora-fixed";

// What the module keeps between calls: a page checks one photo at a time.
struct Session {
    std::optional<velmora::PhotoChecker> checker;
    std::optional<velmora::PhotoFixer> fixer;  // made at the first fix: it reads its own cascade
    std::string error;                // why the last call failed, empty when it did not
    std::string line;                 // the last check's JSON line
    std::string answer;               // the page's words for it, as JSON
    std::string card;                 // the requirements card for the settings, as JSON
    std::vector<std::uint8_t> saved;  // the photo as saved, when accepted; empty otherwise
    // The last photo checked from a file, while the fix is offered for it.
    fs::path fixablePath;
    fs::path fixableName;
    std::optional<velmora::CheckOutcome> fixable;
};

Session& TheSession()
{
    static Session session;
    return session;
}

std::string_view ToneName(ReasonTone tone)
{
    switch (tone) {
    case ReasonTone::Success: return "success";
    case ReasonTone::Warning: return "warning";
    case ReasonTone::Failure: return "failure";
    case ReasonTone::Hint: break;
    }
    return "hint";
}

std::string AnswerJson(const ReasonWords& words, bool accepted, bool fixOffered)
{
    return velmora_check::JsonObject()
        .Add("tone", ToneName(words.tone))
        .Add("text", words.text)
        .Add("accepted", accepted)
        .Add("fixOffered", fixOffered)
        .Close();
}

// The bytes ExportAcceptedPhoto writes for the photo, by way of a file in the module's memory:
// the same encoder, stamp and extension rule as the desktop program's save.
std::vector<std::uint8_t> SavedBytes(const velmora::Image& photo, bool stamped, std::string& error)
{
    const fs::path target = "/tmp/velmora-accepted.jpg";
    const velmora::ExportResult result = velmora::ExportAcceptedPhoto(photo, stamped, target);
    if (!result) {
        error = "the accepted photo could not be encoded";
        return {};
    }
    std::ifstream file(target, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::error_code ignored;
    fs::remove(target, ignored);
    return bytes;
}

// Records a finished check: its line, its words, and what Save would write.
void Record(Session& session, const fs::path& name, const velmora::CheckOutcome& outcome)
{
    const velmora_check::PhotoRecord record = velmora_check::RecordOf(name, outcome, session.checker->Settings());
    session.line = velmora_check::JsonFields(record, outcome).Close();
    const bool fixOffered = velmora::IsFixOffered(outcome) && !session.fixablePath.empty();
    session.answer = AnswerJson(velmora::texts::DescribeOutcome(outcome, session.checker->Settings()), outcome.accepted,
                                fixOffered);
    if (fixOffered)
        session.fixable = outcome;
    if (outcome.accepted) {
        // Only a photo accepted as stored keeps its stamp; one checked in full is stamped anew.
        const bool stamped = outcome.reasons.front().finding == velmora::Finding::AcceptedStamped;
        session.saved = SavedBytes(outcome.display, stamped, session.error);
    }
}

// Clears what the last call left, before a new one.
void Forget(Session& session)
{
    session.error.clear();
    session.line.clear();
    session.answer.clear();
    session.saved.clear();
    session.fixable.reset();
    session.fixablePath.clear();
    session.fixableName.clear();
}

bool Opened(Session& session)
{
    if (session.checker)
        return true;
    session.error = "no program directory open";
    return false;
}

}  // namespace

extern "C" {

// Opens the program directory DIR of the module's file system: its setting.ini, face cascade and
// tips/. 0 when photos can be checked; 1 when the settings cannot be used, 2 when the cascade
// cannot; velmora_error says why in the batch checker's words, velmora_answer in the window's.
EMSCRIPTEN_KEEPALIVE int velmora_open(const char* programDir)
{
    Session& session = TheSession();
    session = Session{};
    try {
        const fs::path dir = velmora_check::PathFromText(programDir);
        velmora::CheckSettings settings;
        const velmora::SettingsLoad load = velmora::LoadCheckSettings(dir, settings);
        if (!load)
            session.answer = AnswerJson({ReasonTone::Failure, velmora::texts::SettingsFailureText(load)}, false, false);
        switch (load.status) {
        case velmora::SettingsStatus::Loaded: break;
        case velmora::SettingsStatus::Missing: session.error = "no such settings file"; return 1;
        case velmora::SettingsStatus::Unreadable: session.error = "cannot read the settings file"; return 1;
        case velmora::SettingsStatus::OutOfRange: session.error = "value out of range: " + load.key; return 1;
        }
        session.checker.emplace(settings, dir);
        if (!session.checker->HasFaceDetector()) {
            session.checker.reset();
            session.error = "face cascade missing or unreadable";
            session.answer = AnswerJson({ReasonTone::Failure, velmora::texts::CascadeMissingText()}, false, false);
            return 2;
        }
        std::string lines = "[";
        for (const std::string& line : velmora::texts::RequirementLines(settings))
            lines += (lines.size() > 1 ? ", " : "") + velmora_check::JsonString(line);
        const velmora::Rgb backdrop = velmora::SampleBackdropColour(settings);
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", backdrop.red, backdrop.green, backdrop.blue);
        session.card = velmora_check::JsonObject().AddRaw("lines", lines + "]").Add("backdrop", colour).Close();
        return 0;
    } catch (const std::exception& e) {
        session.checker.reset();
        session.error = e.what();
        return 1;
    }
}

// Why the last call failed; empty when it did not.
EMSCRIPTEN_KEEPALIVE const char* velmora_error() { return TheSession().error.c_str(); }

// The requirements card of the open settings, as JSON: {"lines": [...], "backdrop": "#rrggbb"},
// the colour behind the example portrait.
EMSCRIPTEN_KEEPALIVE const char* velmora_card() { return TheSession().card.c_str(); }

// Checks SIZE bytes of a photo; FILE_NAME (UTF-8) is what the line's "file" says. Returns the JSON
// line (no newline), valid until the next call; empty when no checker is open or the check failed
// (velmora_error says why). The fix is not offered for bytes: it reads its photo from a file.
EMSCRIPTEN_KEEPALIVE const char* velmora_check_photo(const char* fileName, const std::uint8_t* bytes, std::size_t size)
{
    Session& session = TheSession();
    Forget(session);
    if (!Opened(session))
        return session.line.c_str();
    try {
        const velmora::CheckOutcome outcome = session.checker->CheckBytes(std::span<const std::uint8_t>(bytes, size));
        Record(session, velmora_check::PathFromText(fileName), outcome);
    } catch (const std::exception& e) {
        Forget(session);
        session.error = e.what();
    }
    return session.line.c_str();
}

// Checks the photo at PATH of the module's file system as the desktop program checks a file (a
// page mounts the chosen file there without reading it whole); FILE_NAME is what "file" says.
// Returns as velmora_check_photo; the fix is then offered where the desktop offers it.
EMSCRIPTEN_KEEPALIVE const char* velmora_check_file(const char* fileName, const char* path)
{
    Session& session = TheSession();
    Forget(session);
    if (!Opened(session))
        return session.line.c_str();
    try {
        session.fixablePath = velmora_check::PathFromText(path);
        session.fixableName = velmora_check::PathFromText(fileName);
        const velmora::CheckOutcome outcome = session.checker->Check(session.fixablePath);
        Record(session, session.fixableName, outcome);
        if (!session.fixable) {
            session.fixablePath.clear();
            session.fixableName.clear();
        }
    } catch (const std::exception& e) {
        Forget(session);
        session.error = e.what();
    }
    return session.line.c_str();
}

// 自动调整 on the last photo checked from a file, read again from the same path: the line is the
// photo's as `velmora-check --json --fix-dir` prints it, with its "fix" object; the words, and
// what Save writes, are then the copy's. Empty, with velmora_error set, when the fix was not
// offered for the last check.
EMSCRIPTEN_KEEPALIVE const char* velmora_fix()
{
    Session& session = TheSession();
    if (!Opened(session) || !session.fixable) {
        const std::string error = session.checker ? "the fix is not offered for the last photo" : session.error;
        Forget(session);
        session.error = error;
        return session.line.c_str();
    }
    const velmora::CheckOutcome original = *session.fixable;
    const fs::path path = session.fixablePath;
    const fs::path name = session.fixableName;
    Forget(session);
    try {
        if (!session.fixer)
            session.fixer.emplace(*session.checker);
        const velmora::PhotoFix fix = session.fixer->FixFile(path, original);
        const velmora::CheckSettings& settings = session.checker->Settings();
        // The copy goes where the batch checker would write it, so that its report is the same;
        // an earlier photo's copy of the same name is no reason to refuse this one.
        const fs::path dir(kFixDir);
        std::error_code ignored;
        fs::create_directories(dir, ignored);
        fs::remove(dir / name.filename(), ignored);
        const velmora_check::FixReport report = velmora_check::WriteFix(fix, name, dir, settings);
        fs::remove(dir / name.filename(), ignored);

        velmora_check::JsonObject line =
            velmora_check::JsonFields(velmora_check::RecordOf(name, original, settings), original);
        line.AddRaw("fix", report.json);
        session.line = line.Close();
        const ReasonWords words = velmora::texts::DescribeFix(fix, original, settings);
        const bool accepted = fix.Made() && fix.outcome && fix.outcome->accepted;
        session.answer = AnswerJson(words, accepted, false);
        // A copy is always checked in full, so it is stamped anew when saved.
        if (accepted)
            session.saved = SavedBytes(fix.outcome->display, false, session.error);
    } catch (const std::exception& e) {
        Forget(session);
        session.error = e.what();
    }
    return session.line.c_str();
}

// The last answer in the desktop window's words, as JSON: {"tone", "text", "accepted",
// "fixOffered"}; empty when the last call failed.
EMSCRIPTEN_KEEPALIVE const char* velmora_answer() { return TheSession().answer.c_str(); }

// The last accepted photo (or fixed copy) as the desktop program saves it; no bytes otherwise.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* velmora_saved_data() { return TheSession().saved.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t velmora_saved_size() { return TheSession().saved.size(); }

}  // extern "C"
