// What the main window holds between commands: the program directory and the settings, found
// once at start, and the verdict and the accepted photo of the last check, which Save uses.
#pragma once

#include <filesystem>

#include "velmora/check_types.h"
#include "velmora/photo_checker.h"
#include "velmora/settings.h"

class CheckSession {
public:
    // Finds the program directory from the running executable's path.
    void LocateProgramDirectory();

    // Reads setting.ini from the program directory; nothing is stored unless it loads.
    velmora::SettingsLoad LoadCheckSettings();

    // Takes a finished check: the verdict flags it wrote replace those held, and an accepted
    // photo becomes the one to save.
    void RecordOutcome(const velmora::CheckOutcome& outcome);

    // Nothing is left to save, as after a new Open or a check that broke down.
    void DropResultImage() { m_resultImage.release(); }

    // Replaces the settings the window shows; the checker keeps those it was made with.
    void SetSettings(const velmora::CheckSettings& settings) { m_settings = settings; }

    const std::filesystem::path& ProgramDirectory() const { return m_exeDir; }
    const velmora::CheckSettings& Settings() const { return m_settings; }
    const velmora::CheckVerdict& Verdict() const { return m_verdict; }
    const velmora::Image& ResultImage() const { return m_resultImage; }

private:
    std::filesystem::path m_exeDir;  // with its trailing separator
    velmora::CheckSettings m_settings;
    velmora::CheckVerdict m_verdict;  // each flag as the last check that reached its stage left it
    velmora::Image m_resultImage;     // the accepted photo waiting to be saved; empty otherwise
};
