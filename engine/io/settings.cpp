/*
 * Turns the bytes of a settings file into CheckSettings and decides whether they may be used.
 * ReadCheckSettingsFile reads the file head and passes it to ParseCheckSettings. That function
 * strips a UTF-8 byte-order mark or narrows UTF-16, lets SectionReader collect the key/value pairs
 * of the first section named by kSection, and parses each key into its field with ParseProfileInt
 * or ParseProfileReal. FindOutOfRangeKey then names the first key whose value breaks a bound, and
 * the caller's settings are replaced only when none does.
 */
#include "velmora/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "io/file_bytes.h"

namespace velmora {

namespace {

constexpr std::string_view kSection = "zpshcs";
// The Windows program reads a real value into a 20-character buffer: 19 characters and a NUL.
constexpr std::size_t kRealValueChars = 19;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Strips spaces, tabs, carriage returns, vertical tabs and form feeds but not newlines, so a CRLF
// line loses its CR here.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        // Only ASCII letters fold; other bytes, including the '?' left by UTF-16 narrowing, must
        // match exactly, and texts of unequal length never match.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Editors on Windows may save the file as UTF-16; keys and numbers are ASCII, so
// every other character only needs to stay a non-matching byte.
std::string Utf16ToNarrow(std::string_view bytes, bool bigEndian)
{
    std::string text;
    text.reserve(bytes.size() / 2);
    // Bytes are taken in pairs and an odd final byte is dropped; a unit outside ASCII, such as
    // 0x00E9, becomes '?' so it can never match a key.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        text.push_back(hi == 0 && lo < 0x80 ? static_cast<char>(lo) : '?');
    }
    return text;
}

// The key/value pairs of the first [zpshcs] section, in file order.
std::vector<std::pair<std::string_view, std::string_view>> SectionEntries(std::string_view text)
{
    std::vector<std::pair<std::string_view, std::string_view>> entries;
    bool inSection = false;
    bool sectionSeen = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // The rest of the text advances past this line's newline, or to the end when the last line
        // has none, before the line is judged, so every continue below moves on.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // The name runs to the first ']', or to the end of the line when there is none; text
            // after the ']' is ignored.
            const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            // Any header met inside the section ends the scan, even one that repeats the section's
            // own name.
            if (inSection)
                break;  // the first occurrence of the section is the one read
            inSection = !sectionSeen && EqualsIgnoringCase(name, kSection);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Only the first '=' splits, so "a = b=c" gives key "a" and value "b=c"; both are views
        // into the text passed in.
        entries.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    return entries;
}

class SectionReader {
public:
    explicit SectionReader(std::string_view text) : m_entries(SectionEntries(text)) {}

    std::optional<std::string_view> Find(std::string_view key) const
    {
        for (const auto& [name, value] : m_entries)
            if (EqualsIgnoringCase(name, key))
                return value;  // the first occurrence wins
        return std::nullopt;
    }

    // A missing key keeps the field's current value, and so does an empty value; a value with no
    // leading digit, such as "abc", sets 0.
    void Read(std::string_view key, int& field) const
    {
        if (const auto value = Find(key))
            field = ParseProfileInt(*value, field);
    }

    // Unlike the other overloads, a missing key does not keep the field: it becomes 0, the value
    // parsed from "0.0".
    void Read(std::string_view key, float& field) const
    {
        field = ParseProfileReal(Find(key).value_or("0.0"));
    }

    // A bound of a rule that is off unless the file names it.
    void Read(std::string_view key, std::optional<float>& field) const
    {
        // The optional stays unset when the key is absent, which is how ParseCheckSettings tells
        // whether any head key was given.
        if (const auto value = Find(key))
            field = ParseProfileReal(*value);
    }

private:
    std::vector<std::pair<std::string_view, std::string_view>> m_entries;
};

float RoundToFloat(double value)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    // Doubles beyond the float range become an infinity of the same sign: 1e39 gives +inf and
    // -1e39 gives -inf.
    if (std::fabs(value) > kMax)
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value > 0 ? 1 : -1));
    return static_cast<float>(value);
}

// The head rule's bounds are shares of the height: outside 0..1, or a range that holds nothing,
// would refuse every photo or none.
std::optional<std::string> OutOfRangeHeadKey(const HeadBounds& head)
{
    // A NaN bound fails both comparisons and so counts as outside.
    const auto outside = [](const std::optional<float>& bound) { return bound && !(*bound >= 0.0f && *bound <= 1.0f); };
    const auto empty = [](const std::optional<float>& low, const std::optional<float>& high) {
        // Equal bounds count as empty: a low and a high of 0.4 hold nothing.
        return low && high && !(*low < *high);
    };
    // Checks run in this order and the first failure is reported: with head_h_min 0.6 and
    // head_h_max 0.4, both in range, head_h_max is named.
    if (outside(head.head_h_min))
        return "head_h_min";
    if (outside(head.head_h_max) || empty(head.head_h_min, head.head_h_max))
        return "head_h_max";
    if (outside(head.crown_min))
        return "crown_min";
    if (outside(head.crown_max) || empty(head.crown_min, head.crown_max))
        return "crown_max";
    return std::nullopt;
}

}  // namespace

int ParseProfileInt(std::string_view value, int fallback)
{
    if (value.empty())
        return fallback;
    // An optional '-' and then the leading digits are read, stopping at the first non-digit:
    // "42px" gives 42, while "+5", "-" and "abc" give 0.
    bool negative = false;
    if (value.front() == '-') {
        negative = true;
        value.remove_prefix(1);
    }
    // Saturate rather than wrap: a huge limit must stay huge, not turn negative.
    long long magnitude = 0;
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (const char c : value) {
        if (!IsDigit(c))
            break;
        // Capping at INT_MAX + 1 lets "-2147483648" come out exact, while "99999999999" stops at
        // 2147483648 and is clamped to 2147483647.
        magnitude = std::min(kLimit, magnitude * 10 + (c - '0'));
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(signedValue, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

float ParseProfileReal(std::string_view value)
{
    // Characters past the nineteenth are dropped before anything else, so digits beyond them never
    // count; leading blanks and newlines are skipped after the cut.
    value = value.substr(0, kRealValueChars);
    while (!value.empty() && (IsBlank(value.front()) || value.front() == '\n'))
        value.remove_prefix(1);

    // The longest prefix of the form [sign] digits [. digits] [e [sign] digits].
    std::size_t pos = 0;
    // The sign is kept apart and applied at the end, because from_chars rejects a leading '+'.
    const bool negative = pos < value.size() && value[pos] == '-';
    if (pos < value.size() && (value[pos] == '+' || value[pos] == '-'))
        ++pos;
    const std::size_t mantissaStart = pos;
    std::size_t digits = 0;
    while (pos < value.size() && IsDigit(value[pos])) {
        ++pos;
        ++digits;
    }
    if (pos < value.size() && value[pos] == '.') {
        ++pos;
        while (pos < value.size() && IsDigit(value[pos])) {
            ++pos;
            ++digits;
        }
    }
    // A mantissa without digits, as in "-", "." or "e5", gives 0.
    if (digits == 0)
        return 0.0f;
    bool negativeExponent = false;
    if (pos < value.size() && (value[pos] == 'e' || value[pos] == 'E')) {
        std::size_t exp = pos + 1;
        if (exp < value.size() && (value[exp] == '+' || value[exp] == '-')) {
            negativeExponent = value[exp] == '-';
            ++exp;
        }
        if (exp < value.size() && IsDigit(value[exp])) {
            while (exp < value.size() && IsDigit(value[exp]))
                ++exp;
            pos = exp;
        } else {
            // An 'e' with no exponent digits is not part of the number: "2.5e" and "2.5e-" both
            // parse as 2.5.
            negativeExponent = false;
        }
    }

    const std::string_view number = value.substr(mantissaStart, pos - mantissaStart);
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    // from_chars leaves magnitude unchanged when the result is out of range, so it is set here:
    // "1e999" becomes infinity and "1e-999" becomes zero.
    if (error == std::errc::result_out_of_range)
        magnitude = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    else if (error != std::errc{} || end != number.data() + number.size())
        return 0.0f;
    return RoundToFloat(negative ? -magnitude : magnitude);
}

CheckSettings ParseCheckSettings(std::string_view iniText)
{
    // Holds the narrowed text of a UTF-16 file; it outlives the reader below, whose entries are
    // views into it.
    std::string converted;
    // FF FE opens little-endian UTF-16 and FE FF big-endian; a UTF-8 mark is simply skipped.
    if (iniText.starts_with("\xFF\xFE") || iniText.starts_with("\xFE\xFF")) {
        converted = Utf16ToNarrow(iniText.substr(2), iniText.front() == '\xFE');
        iniText = converted;
    } else if (iniText.starts_with("\xEF\xBB\xBF")) {
        iniText.remove_prefix(3);
    }

    const SectionReader section(iniText);
    CheckSettings s;
    section.Read("min_width", s.min_width);
    section.Read("min_height", s.min_height);
    section.Read("pic_min_size", s.pic_min_size);
    section.Read("pic_max_size", s.pic_max_size);
    section.Read("dst_width", s.dst_width);
    section.Read("dst_height", s.dst_height);
    section.Read("ratio_y_min", s.ratio_y_min);
    section.Read("ratio_y_max", s.ratio_y_max);
    section.Read("ratio_x_min", s.ratio_x_min);
    section.Read("ratio_x_max", s.ratio_x_max);
    section.Read("s_min", s.s_min);
    section.Read("i_min", s.i_min);
    section.Read("i_max", s.i_max);
    section.Read("red_h_min", s.red_h_min);
    section.Read("red_h_max", s.red_h_max);
    section.Read("blue_h_min", s.blue_h_min);
    section.Read("blue_h_max", s.blue_h_max);
    section.Read("jc_a", s.jc_a);
    section.Read("jc_b", s.jc_b);
    section.Read("jc_precision", s.jc_precision);
    section.Read("cast", s.cast);
    section.Read("bgc", s.bgc);
    HeadBounds head;
    section.Read("head_h_min", head.head_h_min);
    section.Read("head_h_max", head.head_h_max);
    section.Read("crown_min", head.crown_min);
    section.Read("crown_max", head.crown_max);
    // head equals a default HeadBounds only when none of its four keys was present, and then
    // s.head keeps its default.
    if (head != HeadBounds{})
        s.head = head;
    return s;
}

std::optional<std::string> FindOutOfRangeKey(const CheckSettings& s)
{
    if (s.dst_width < 1 || s.dst_width > kMaxNormalisedSide)
        return "dst_width";
    if (s.dst_height < 1 || s.dst_height > kMaxNormalisedSide)
        return "dst_height";
    // Only the checks read the background strips; normalising alone never does.
    if (s.NormaliseOnly())
        return std::nullopt;
    // The strips must lie inside the normalised photo and hold at least one pixel: an empty
    // strip would judge no background at all.
    if (s.jc_a < 1 || s.jc_a > s.dst_height)
        return "jc_a";
    // jc_a is bounded by the height and jc_b by the width: with dst_height 400, a jc_a of 401 is
    // refused.
    if (s.jc_b < 1 || s.jc_b > s.dst_width)
        return "jc_b";
    if (s.head)
        return OutOfRangeHeadKey(*s.head);
    return std::nullopt;
}

SettingsLoad ReadCheckSettingsFile(const std::filesystem::path& file, CheckSettings& out)
{
    std::error_code error;
    // An error while testing for the file also yields false, so it is reported as Missing.
    if (!std::filesystem::exists(file, error))
        return {SettingsStatus::Missing, {}};
    // A folder of that name, or a file we may not read, is not a settings file whose keys all
    // default: that would check every photo against thresholds nobody chose.
    const auto bytes = ReadFileHead(file, kMaxSettingsBytes);
    if (!bytes)
        return {SettingsStatus::Unreadable, {}};
    const CheckSettings parsed =
        ParseCheckSettings(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // out is written only after every check passes, so a failed load leaves the caller's earlier
    // settings in place.
    if (auto key = FindOutOfRangeKey(parsed))
        return {SettingsStatus::OutOfRange, std::move(*key)};
    out = parsed;
    return {SettingsStatus::Loaded, {}};
}

SettingsLoad LoadCheckSettings(const std::filesystem::path& programDir, CheckSettings& out)
{
    return ReadCheckSettingsFile(programDir / kSettingsFileName, out);
}

}  // namespace velmora
