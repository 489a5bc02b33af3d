#include "jpeg/jpeg_structure.h"

#include <cstring>

#include "jpeg/jpeg_segments.h"

namespace velmora {

namespace {

bool IsRestart(std::uint8_t marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// C4 (DHT), C8 (reserved) and CC (DAC) share the range but are not frame headers.
bool IsFrameHeader(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

unsigned ReadBigEndian16(const std::uint8_t* p)
{
    return (static_cast<unsigned>(p[0]) << 8) | p[1];
}

// Offset of the marker that ends the entropy-coded data starting at pos (its FF byte),
// or nothing when the data ends first.
std::optional<std::size_t> SkipEntropyCodedData(std::span<const std::uint8_t> bytes, std::size_t pos)
{
    const std::size_t size = bytes.size();
    while (pos < size) {
        const void* found = std::memchr(bytes.data() + pos, kJpegMarkerPrefix, size - pos);
        if (found == nullptr)
            return std::nullopt;
        pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data());
        if (pos + 1 >= size)
            return std::nullopt;
        const std::uint8_t next = bytes[pos + 1];
        if (next == 0x00 || IsRestart(next))
            pos += 2;  // a stuffed FF or a restart marker belongs to the scan
        else if (next == kJpegMarkerPrefix)
            pos += 1;  // fill byte: the marker, if any, starts at the next FF
        else
            return pos;
    }
    return std::nullopt;
}

}  // namespace

// Anything the walk cannot follow (a second start-of-image, a length below 2, a frame header
// too short for its components) ends it with complete = false, as does data that ends early:
// the decoder would guess at the rest. Stray bytes between segments are skipped as the
// decoder skips them.
// Without a frame header there is no layout to tell, so the answer is nothing.
std::optional<JpegLayout> InspectJpeg(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 2 || bytes[0] != kJpegMarkerPrefix || bytes[1] != kJpegSoi)
        return std::nullopt;

    JpegLayout layout;
    bool sawFrame = false;
    JpegMarkerWalk walk(bytes, JpegMarkerWalk::StrayBytes::Skip);
    while (const auto marker = walk.Next()) {
        if (marker->code == kJpegEoi) {
            layout.complete = true;
            layout.endOfImage = marker->end;
            break;
        }
        if (marker->code == kJpegSoi)
            break;
        if (IsStandaloneJpegMarker(marker->code))
            continue;  // a stuffed zero outside a scan, a restart or temporary marker

        if (IsFrameHeader(marker->code) && !sawFrame) {
            // Precision, height, width, component count, then three bytes per component.
            const auto& segment = marker->payload;
            if (segment.size() < 6 || segment.size() != 6 + 3u * segment[5])
                break;
            layout.height = static_cast<int>(ReadBigEndian16(segment.data() + 1));
            layout.width = static_cast<int>(ReadBigEndian16(segment.data() + 3));
            sawFrame = true;
        }

        if (marker->code == kJpegSos) {
            const auto scanEnd = SkipEntropyCodedData(bytes, marker->end);
            if (!scanEnd)
                break;
            layout.scanDataEnds.push_back(*scanEnd);
            walk.ContinueAt(*scanEnd);
        }
    }

    if (!sawFrame)
        return std::nullopt;
    return layout;
}

}  // namespace velmora
