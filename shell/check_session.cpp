/*
 * Hands start-up lookups to the velmora library and keeps what each check leaves behind.
 */
#include "check_session.h"

#include "velmora/program_dir.h"

void CheckSession::LocateProgramDirectory() { m_exeDir = velmora::LocateProgramDirectory(); }

velmora::SettingsLoad CheckSession::LoadCheckSettings() { return velmora::LoadCheckSettings(m_exeDir, m_settings); }

void CheckSession::RecordOutcome(const velmora::CheckOutcome& outcome)
{
    outcome.MergeInto(m_verdict);
    // A rejected outcome leaves the held photo as it was.
    if (outcome.accepted)
        m_resultImage = outcome.display;
}
