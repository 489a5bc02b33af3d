// The background rule for one colour, for front ends that show a background the settings accept.
#pragma once

#include <cstdint>

#include "velmora/check_types.h"

namespace velmora {

// True when a plain background of this colour passes the background check of the settings,
// judged exactly as the pixels of the corner strips are.
bool IsAcceptedBackgroundColour(std::uint8_t blue, std::uint8_t green, std::uint8_t red, const CheckSettings& settings);

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour to show behind an example portrait, so that the example never shows a photo the
// check would refuse: the blues of registration photos (a bright one, then ID blue), a studio
// red, white; the first the settings accept, and white when none is, as the plainest of all.
Rgb SampleBackdropColour(const CheckSettings& settings);

}  // namespace velmora
