#include "velmora/texts/size_words.h"

#include "velmora/texts/figures.h"

namespace velmora::texts {

std::string KibibyteLimitText(long long kib)
{
    // A limit is never rounded: "1.5 MB" for 1500 KiB would promise files the check refuses.
    if (kib >= 1024 && kib % 1024 == 0)
        return std::to_string(kib / 1024) + " MB";
    return std::to_string(kib) + " KB";
}

std::string ByteLimitText(std::uintmax_t bytes)
{
    if (bytes > 0 && bytes % 1024 == 0)
        return KibibyteLimitText(static_cast<long long>(bytes / 1024));
    return std::to_string(bytes) + " 字节";
}

std::string FileSizeText(std::uintmax_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + " 字节";
    const double kib = static_cast<double>(bytes) / 1024.0;
    if (kib < 1024.0)
        return OneDecimal(kib) + " KB";
    return OneDecimal(kib / 1024.0) + " MB";
}

}  // namespace velmora::texts
