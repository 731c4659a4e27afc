// Clock texts and the fixed-width fields of the rights-society report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tq8 {

// h:mm:ss, hours without leading zeros. Negative input (only damaged length values give it) is
// taken as 0.
std::string SecondsToClock(int32_t seconds);

// mm:ss, h:mm:ss, hh:mm:ss (and h:mm:ss plus one ignored character) back to seconds; 0 for any
// other length and for a text whose parts are not numbers.
int32_t ClockToSeconds(std::string_view text);

// kind "TXT", "TIME" or "COUNTER" (ASCII case ignored); empty for any other kind.
std::string FormatField(std::string_view text, int width, std::string_view kind);

}  // namespace tq8
