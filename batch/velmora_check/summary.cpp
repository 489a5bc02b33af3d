/*
 * Counts photos per outcome and renders the closing summary. OutcomeCounts keeps a map ordered by
 * SummaryOrderLess, along with a running total. SummaryText prints the total with its duration and
 * rate, then accepted, each tip, the sum of the errors and each error kind indented below it.
 */
#include "summary.h"

#include <cstdio>

#include "progress.h"

namespace velmora_check {

std::size_t OutcomeCounts::Count(const Outcome& outcome) const
{
    const auto found = m_counts.find(outcome);
    // An outcome never added counts as zero, so accepted is printed even when there are none.
    return found == m_counts.end() ? 0 : found->second;
}

std::string SummaryText(const OutcomeCounts& counts, double seconds)
{
    std::string text = std::to_string(counts.Total()) + (counts.Total() == 1 ? " photo" : " photos");
    if (seconds > 0) {
        char rate[64];
        std::snprintf(rate, sizeof rate, " in %s (%.1f photos/s)", DurationText(seconds).c_str(),
                      static_cast<double>(counts.Total()) / seconds);
        text += rate;
    }
    text += '\n';
    const auto line = [&text](std::size_t count, const std::string& label) {
        char figure[32];
        std::snprintf(figure, sizeof figure, "%8zu  ", count);
        text += figure + label + '\n';
    };
    line(counts.Count(Outcome::Accepted()), "accepted");
    std::size_t errors = 0;
    for (const auto& [outcome, count] : counts.ByOutcome()) {
        if (outcome.kind == Outcome::Kind::Tip)
            line(count, outcome.Label());
        else if (outcome.kind == Outcome::Kind::Error)
            errors += count;
    }
    line(errors, "errors");
    for (const auto& [outcome, count] : counts.ByOutcome())
        if (outcome.kind == Outcome::Kind::Error)
            line(count, "  " + outcome.error);
    return text;
}

}  // namespace velmora_check
