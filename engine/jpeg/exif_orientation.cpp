/*
 * Finds the EXIF orientation tag of a JPEG file. ReadExifOrientation walks the header segments
 * with the shared marker walk and picks the first APP1 segment that opens with the Exif header. It
 * hands the TIFF data after that header to OrientationInTiff, which reads the byte order, the
 * magic number and the first directory, and scans that directory's entries for the orientation
 * tag. Every read goes through TiffReader's bounds check.
 */
#include "jpeg/exif_orientation.h"

#include <cstring>

#include "jpeg/jpeg_segments.h"

namespace velmora {

namespace {

constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

// TIFF data may be in either byte order; its header says which.
struct TiffReader {
    std::span<const std::uint8_t> data;
    bool bigEndian = false;

    // Reads an unsigned value of 1 to 4 bytes at offset, in the header's byte order, or nothing
    // when any of its bytes lies past the data; the two-part test cannot overflow. Example: bytes
    // 00 2A give 42 big-endian, and 2A 00 give 42 little-endian.
    std::optional<std::uint32_t> Read(std::size_t offset, std::size_t width) const
    {
        if (offset > data.size() || width > data.size() - offset)
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint8_t byte = data[offset + (bigEndian ? i : width - 1 - i)];
            value = (value << 8) | byte;
        }
        return value;
    }
};

std::optional<int> OrientationInTiff(std::span<const std::uint8_t> tiff)
{
    if (tiff.size() < 8)
        return std::nullopt;
    TiffReader reader{tiff};
    if (tiff[0] == 'M' && tiff[1] == 'M')
        reader.bigEndian = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return std::nullopt;
    if (reader.Read(2, 2) != 42u)
        return std::nullopt;
    const auto ifd = reader.Read(4, 4);
    if (!ifd)
        return std::nullopt;
    const auto count = reader.Read(*ifd, 2);
    if (!count)
        return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // Each directory entry is 12 bytes, counted from just after the 2-byte entry count: tag,
        // type, count, then the value or its offset.
        const std::size_t entry = *ifd + 2 + 12 * static_cast<std::size_t>(i);
        const auto tag = reader.Read(entry, 2);
        if (!tag)
            return std::nullopt;
        if (*tag != kOrientationTag)
            continue;
        const auto type = reader.Read(entry + 2, 2);
        const auto value = reader.Read(entry + 8, 2);  // a single SHORT sits at the value's start
        if (type != kShortType || !value || *value < 1 || *value > 8)
            return std::nullopt;
        return static_cast<int>(*value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> ReadExifOrientation(std::span<const std::uint8_t> jpeg)
{
    // The tag lives in the header segments only, and a file whose headers are not well formed
    // is not trusted for it.
    JpegMarkerWalk walk(jpeg, JpegMarkerWalk::StrayBytes::Stop);
    while (const auto marker = walk.Next()) {
        if (marker->code == kJpegSos || marker->code == kJpegEoi)
            return std::nullopt;
        const auto payload = marker->payload;
        if (marker->code == kApp1 && payload.size() >= sizeof kExifHeader &&
            std::memcmp(payload.data(), kExifHeader, sizeof kExifHeader) == 0)
            return OrientationInTiff(payload.subspan(sizeof kExifHeader));
    }
    return std::nullopt;
}

}  // namespace velmora
