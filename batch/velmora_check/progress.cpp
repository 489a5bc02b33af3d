/*
 * Formats a run's progress and elapsed time as short text, and draws it on one terminal line that
 * rewrites itself. ProgressText builds the count, the rate and, while photos remain, the time left
 * through DurationText. ProgressLine::Update limits redraws to one per 100 ms unless forced or at
 * the total. Clear erases the line only if something was drawn, and the destructor relies on that.
 */
#include "progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora_check {

std::string DurationText(double seconds)
{
    // Negative input is clamped to zero. From 9.95 s on, whole seconds are rounded: 3725 s gives
    // 3725/3600 = 1 hour and 3725/60 % 60 = 2 minutes, so the text is "1h02m".
    seconds = std::max(seconds, 0.0);
    const auto whole = static_cast<long long>(std::llround(seconds));
    char text[32];
    if (seconds < 9.95)
        std::snprintf(text, sizeof text, "%.1fs", seconds);
    else if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lldh%02lldm", whole / 3600, whole / 60 % 60);
    else if (whole >= 60)
        std::snprintf(text, sizeof text, "%lldm%02llds", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%llds", whole);
    return text;
}

std::string ProgressText(std::size_t done, std::size_t total, double seconds)
{
    std::string text = std::to_string(done) + "/" + std::to_string(total) + " photos";
    // No rate is shown until a photo is done and time has passed, which also keeps both divisions
    // below away from zero.
    if (done == 0 || seconds <= 0)
        return text;
    const double rate = static_cast<double>(done) / seconds;
    char figures[32];
    std::snprintf(figures, sizeof figures, "  %.1f photos/s", rate);
    text += figures;
    if (done < total)
        text += "  " + DurationText(static_cast<double>(total - done) / rate) + " left";
    return text;
}

ProgressLine::ProgressLine(std::FILE* out, bool shown, std::size_t total) : m_out(out), m_shown(shown), m_total(total) {}

void ProgressLine::Update(std::size_t done, bool force)
{
    if (!m_shown)
        return;
    const Clock::time_point now = Clock::now();
    // A count at or past the total always draws, so the final figure is never throttled away.
    if (!force && done < m_total && now - m_lastDrawn < std::chrono::milliseconds(100))
        return;
    m_lastDrawn = now;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    // Carriage return and erase-to-end keep the line in place however its length changes.
    std::fprintf(m_out, "\r%s\x1b[K", ProgressText(done, m_total, seconds).c_str());
    std::fflush(m_out);
    m_drawn = true;
}

void ProgressLine::Clear()
{
    if (!m_drawn)
        return;
    std::fprintf(m_out, "\r\x1b[K");
    std::fflush(m_out);
    m_drawn = false;
}

}  // namespace velmora_check
