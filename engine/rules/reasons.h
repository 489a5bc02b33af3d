// Building the reasons the rules give: a figure against a setting's bound, or a plain finding.
#pragma once

#include <optional>
#include <string_view>

#include "velmora/reason.h"

namespace velmora {

Reason Bound(Finding finding, double measured, std::optional<double> low, std::optional<double> high,
             Direction direction, std::string_view key);
Reason Plain(Finding finding, double measured = 0);

}  // namespace velmora
