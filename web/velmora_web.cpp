// The web edition's module: the engine's check of one photo, answered with the line the batch
// checker prints for it with --json and, for an accepted photo, the bytes the desktop program
// saves. The page puts setting.ini, the face cascade and tips/ into the module's in-memory file
// system and hands each photo over as bytes, so the photo never leaves the device.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "velmora/export.h"
#include "velmora/photo_checker.h"
#include "velmora/settings.h"
#include "velmora_check/record_json.h"
#include "velmora_check/utf8.h"

namespace {

// What the module keeps between calls: a page checks one photo at a time.
struct Session {
    std::optional<velmora::PhotoChecker> checker;
    std::string error;                // why the last call failed, empty when it did not
    std::string line;                 // the last check's JSON line
    std::vector<std::uint8_t> saved;  // the last accepted photo as saved; empty otherwise
};

Session& TheSession()
{
    static Session session;
    return session;
}

// The bytes ExportAcceptedPhoto writes for the photo, by way of a file in the module's memory:
// the same encoder, stamp and extension rule as the desktop program's save.
std::vector<std::uint8_t> SavedBytes(const velmora::Image& photo, bool stamped, std::string& error)
{
    const std::filesystem::path target = "/tmp/velmora-accepted.jpg";
    const velmora::ExportResult result = velmora::ExportAcceptedPhoto(photo, stamped, target);
    if (!result) {
        error = "the accepted photo could not be encoded";
        return {};
    }
    std::ifstream file(target, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    return bytes;
}

}  // namespace

extern "C" {

// Opens the program directory DIR of the module's file system: its setting.ini, face cascade and
// tips/. 0 when photos can be checked; 1 when the settings cannot be used, 2 when the cascade
// cannot; velmora_error says why, in the batch checker's words.
EMSCRIPTEN_KEEPALIVE int velmora_open(const char* programDir)
{
    Session& session = TheSession();
    session = Session{};
    try {
        const std::filesystem::path dir = velmora_check::PathFromText(programDir);
        velmora::CheckSettings settings;
        const velmora::SettingsLoad load = velmora::LoadCheckSettings(dir, settings);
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
            return 2;
        }
        return 0;
    } catch (const std::exception& e) {
        session.checker.reset();
        session.error = e.what();
        return 1;
    }
}

// Why the last call failed; empty when it did not.
EMSCRIPTEN_KEEPALIVE const char* velmora_error() { return TheSession().error.c_str(); }

// Checks SIZE bytes of a photo; FILE_NAME (UTF-8) is what the line's "file" says. Returns the JSON
// line (no newline), valid until the next call; empty when no checker is open or the check failed
// (velmora_error says why).
EMSCRIPTEN_KEEPALIVE const char* velmora_check_photo(const char* fileName, const std::uint8_t* bytes, std::size_t size)
{
    Session& session = TheSession();
    session.line.clear();
    session.saved.clear();
    if (!session.checker) {
        session.error = "no program directory open";
        return session.line.c_str();
    }
    session.error.clear();
    try {
        const std::span<const std::uint8_t> photo(bytes, size);
        const velmora::CheckOutcome outcome = session.checker->CheckBytes(photo);
        const velmora_check::PhotoRecord record =
            velmora_check::RecordOf(velmora_check::PathFromText(fileName), outcome, session.checker->Settings());
        session.line = velmora_check::JsonFields(record, outcome).Close();
        if (outcome.accepted) {
            // Only a photo accepted as stored keeps its stamp; one checked in full is stamped anew.
            const bool stamped = outcome.reasons.front().finding == velmora::Finding::AcceptedStamped;
            session.saved = SavedBytes(outcome.display, stamped, session.error);
        }
    } catch (const std::exception& e) {
        session.line.clear();
        session.saved.clear();
        session.error = e.what();
    }
    return session.line.c_str();
}

// The last accepted photo as the desktop program saves it; no bytes after a rejection.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* velmora_saved_data() { return TheSession().saved.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t velmora_saved_size() { return TheSession().saved.size(); }

}  // extern "C"
