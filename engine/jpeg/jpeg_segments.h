// One walk over the markers of a JPEG file, shared by every reader of its structure: the
// decoder-side layout and the orientation tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velmora {

inline constexpr std::uint8_t kJpegMarkerPrefix = 0xFF;
inline constexpr std::uint8_t kJpegSoi = 0xD8;
inline constexpr std::uint8_t kJpegEoi = 0xD9;
inline constexpr std::uint8_t kJpegSos = 0xDA;

// Markers that stand alone, without a length and a segment: a stuffed zero, the temporary
// marker, the restart markers, start and end of image.
bool IsStandaloneJpegMarker(std::uint8_t code);

struct JpegMarker {
    std::uint8_t code = 0;
    std::span<const std::uint8_t> payload;  // the segment after its two length bytes; empty when standalone
    std::size_t end = 0;                    // offset just past the marker and its segment
};

// Walks the markers that follow the start-of-image marker, in file order. Entropy-coded data is
// not the walk's business: after a start-of-scan the reader finds the scan's end and continues
// the walk there.
class JpegMarkerWalk {
public:
    // Cameras leave stray bytes between segments, which the decoder skips; a reader that only
    // trusts well-formed headers stops at them instead.
    enum class StrayBytes { Skip, Stop };

    JpegMarkerWalk(std::span<const std::uint8_t> bytes, StrayBytes stray);

    // The next marker, or nothing when the bytes end, a stray byte stops the walk, or a
    // segment's length is below 2 or runs past the data.
    std::optional<JpegMarker> Next();

    // Goes on from this offset, where the next marker's FF is.
    void ContinueAt(std::size_t offset) { m_pos = offset; }

private:
    std::span<const std::uint8_t> m_bytes;
    StrayBytes m_stray;
    std::size_t m_pos = 2;  // past the start-of-image marker
};

}  // namespace velmora
