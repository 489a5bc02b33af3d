/*
 * Steps through JPEG markers one at a time from a position kept between calls. Each call finds the
 * next FF prefix, skips fill bytes and reads the code. Unless the marker stands alone, it then
 * reads the big-endian segment length, which counts its own two bytes.
 */
#include "jpeg/jpeg_segments.h"

#include <cstring>

namespace velmora {

bool IsStandaloneJpegMarker(std::uint8_t code)
{
    constexpr std::uint8_t kTem = 0x01;
    const bool restart = code >= 0xD0 && code <= 0xD7;
    return code == 0x00 || code == kTem || restart || code == kJpegSoi || code == kJpegEoi;
}

JpegMarkerWalk::JpegMarkerWalk(std::span<const std::uint8_t> bytes, StrayBytes stray)
    : m_bytes(bytes), m_stray(stray)
{
}

std::optional<JpegMarker> JpegMarkerWalk::Next()
{
    const std::size_t size = m_bytes.size();
    if (m_pos >= size)
        return std::nullopt;
    if (m_stray == StrayBytes::Skip) {
        const void* prefix = std::memchr(m_bytes.data() + m_pos, kJpegMarkerPrefix, size - m_pos);
        if (prefix == nullptr)
            return std::nullopt;
        m_pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(prefix) - m_bytes.data());
    } else if (m_bytes[m_pos] != kJpegMarkerPrefix) {
        return std::nullopt;
    }
    while (m_pos < size && m_bytes[m_pos] == kJpegMarkerPrefix)
        ++m_pos;  // fill bytes: the marker follows the last FF
    if (m_pos >= size)
        return std::nullopt;

    JpegMarker marker;
    marker.code = m_bytes[m_pos++];
    if (IsStandaloneJpegMarker(marker.code)) {
        marker.end = m_pos;
        return marker;
    }
    if (size - m_pos < 2)
        return std::nullopt;
    const std::size_t length = (static_cast<std::size_t>(m_bytes[m_pos]) << 8) | m_bytes[m_pos + 1];
    // Example: a length of 16 leaves a 14-byte payload and moves the position 16 bytes on; a
    // length that would run past the data ends the walk rather than being clipped.
    if (length < 2 || length > size - m_pos)
        return std::nullopt;
    marker.payload = m_bytes.subspan(m_pos + 2, length - 2);
    m_pos += length;
    marker.end = m_pos;
    return marker;
}

}  // namespace velmora
