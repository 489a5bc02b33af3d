// File sizes as people read them: KB and MB of 1024, the units the settings' limits are in.
#pragma once

#include <cstdint>
#include <string>

namespace velmora::texts {

// A limit given in KiB, exactly: "4 KB", "10 MB" when a whole number of MiB, else "1500 KB".
std::string KibibyteLimitText(long long kib);

// A limit given in bytes, exactly: as above when a whole number of KiB, else "4095 字节".
std::string ByteLimitText(std::uintmax_t bytes);

// A measured size to one decimal: "512 字节", "3.2 KB", "10.5 MB".
std::string FileSizeText(std::uintmax_t bytes);

}  // namespace velmora::texts
