/*
 * Builds the Reason a rule gives. Bound records the finding, the measured figure, the optional
 * bounds, the direction and the setting key. Plain gives the finding with no bounds, no direction
 * and no key.
 */
#include "rules/reasons.h"

namespace velmora {

Reason Bound(Finding finding, double measured, std::optional<double> low, std::optional<double> high,
             Direction direction, std::string_view key)
{
    Reason reason;
    reason.finding = finding;
    reason.measured = measured;
    reason.low = low;
    reason.high = high;
    reason.direction = direction;
    reason.key = key;
    return reason;
}

Reason Plain(Finding finding, double measured) { return Bound(finding, measured, {}, {}, Direction::None, {}); }

}  // namespace velmora
