/*
 * Writes and reads JSON text. JsonString and JsonNumber produce escaped values, and JsonObject's
 * Add methods append them after Key to build an object's text one member at a time. AddRaw inserts
 * text that is already JSON, unchanged. ParseJson runs a recursive-descent Parser over a whole
 * text into a JsonValue variant. JsonValue's accessors return null or nullopt when the value holds
 * a different kind.
 */
#include "json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "utf8.h"

namespace velmora_check {

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : ValidUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

template <typename Number>
std::string ShortestNumber(Number value)
{
    // JSON has no form for NaN or infinity, so those are written as null.
    if (!std::isfinite(value))
        return "null";
    char buffer[32];
    // to_chars with no format argument writes the shortest text that reads back to the same value,
    // so 0.1 stays "0.1". 32 bytes are enough for any double in that form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

}  // namespace

std::string JsonNumber(double value) { return ShortestNumber(value); }

std::string JsonNumber(float value) { return ShortestNumber(value); }

JsonObject& JsonObject::Key(std::string_view key)
{
    // A comma is written only once the text holds more than its first character, that is, from the
    // second member on.
    if (m_text.size() > 1)
        m_text += ", ";
    m_text += JsonString(key);
    m_text += ": ";
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view text)
{
    Key(key).m_text += JsonString(text);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value)
{
    Key(key).m_text += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, int value)
{
    Key(key).m_text += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, long long value)
{
    Key(key).m_text += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, double value)
{
    Key(key).m_text += JsonNumber(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, float value)
{
    Key(key).m_text += JsonNumber(value);
    return *this;
}

JsonObject& JsonObject::AddNull(std::string_view key)
{
    Key(key).m_text += "null";
    return *this;
}

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json)
{
    Key(key).m_text += json;
    return *this;
}

const JsonValue* JsonValue::Member(std::string_view key) const
{
    // Member returns null both when this value is not an object and when the key is absent.
    const auto* members = std::get_if<JsonMembers>(&value);
    if (!members)
        return nullptr;
    const auto found = members->find(key);
    return found == members->end() ? nullptr : &found->second;
}

std::optional<double> JsonValue::Number() const
{
    if (const auto* number = std::get_if<double>(&value))
        return *number;
    return std::nullopt;
}

std::optional<bool> JsonValue::Bool() const
{
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag;
    return std::nullopt;
}

const std::string* JsonValue::String() const { return std::get_if<std::string>(&value); }

const JsonArray* JsonValue::Array() const { return std::get_if<JsonArray>(&value); }

namespace {

// Recursive descent over the text; the depth limit keeps a hostile line from exhausting the stack.
// Values are built in place, in storage the caller owns.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    // The whole text must be one value; trailing blanks are allowed, but "1 2" fails.
    bool Document(JsonValue& out)
    {
        if (!Value(0, out))
            return false;
        SkipBlanks();
        return m_pos == m_text.size();
    }

private:
    static constexpr int kMaxDepth = 64;

    void SkipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' ||
                                       m_text[m_pos] == '\r'))
            ++m_pos;
    }

    bool Take(char c)
    {
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // TakeWord skips no blanks itself; Value has already skipped them.
    bool TakeWord(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    bool Value(int depth, JsonValue& out)
    {
        if (depth > kMaxDepth)
            return false;
        SkipBlanks();
        if (m_pos >= m_text.size())
            return false;
        const char c = m_text[m_pos];
        // Each container is emplaced first and then filled in place, so no finished child value
        // needs to be moved.
        if (c == '{')
            return Object(depth, out.value.emplace<JsonMembers>());
        if (c == '[')
            return Array(depth, out.value.emplace<JsonArray>());
        if (c == '"')
            return String(out.value.emplace<std::string>());
        // Anything that is not an object, array, string or literal word is tried as a number, and
        // Number rejects whatever does not start like one.
        if (TakeWord("true"))
            out.value = true;
        else if (TakeWord("false"))
            out.value = false;
        else if (TakeWord("null"))
            out.value = nullptr;
        else
            return Number(out.value.emplace<double>());
        return true;
    }

    bool Object(int depth, JsonMembers& members)
    {
        // This steps over the opening brace that Value has already seen.
        ++m_pos;
        if (Take('}'))
            return true;
        do {
            SkipBlanks();
            std::string key;
            JsonValue value;
            if (!String(key) || !Take(':') || !Value(depth + 1, value))
                return false;
            // With insert_or_assign a repeated key keeps its last value.
            members.insert_or_assign(std::move(key), std::move(value));
        } while (Take(','));
        return Take('}');
    }

    bool Array(int depth, JsonArray& items)
    {
        ++m_pos;
        if (Take(']'))
            return true;
        do {
            // A trailing comma, as in [1,], fails because Value finds no value before the ']'.
            if (!Value(depth + 1, items.emplace_back()))
                return false;
        } while (Take(','));
        return Take(']');
    }

    bool Number(double& number)
    {
        // JSON's grammar is narrower than from_chars': no leading '+', no bare '.', no hex.
        const std::size_t start = m_pos;
        // from_chars later starts at start, so it reads the minus sign as part of the number.
        if (m_pos < m_text.size() && m_text[m_pos] == '-')
            ++m_pos;
        // Requiring a digit here also rules out words such as "-inf" or "nan", which from_chars
        // would accept.
        if (m_pos >= m_text.size() || m_text[m_pos] < '0' || m_text[m_pos] > '9')
            return false;
        const auto result = std::from_chars(m_text.data() + start, m_text.data() + m_text.size(), number);
        // A value outside double's range, such as 1e400, also fails here, because from_chars
        // reports it as out of range.
        if (result.ec != std::errc())
            return false;
        m_pos = static_cast<std::size_t>(result.ptr - m_text.data());
        return true;
    }

    // For example, code 0xE9 falls in the two-byte case and becomes C3 A9. Codes never exceed
    // 0x10FFFF: Hex4 returns at most 0xFFFF, and the surrogate pair join tops out at 0x10FFFF.
    static void AppendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::optional<unsigned> Hex4()
    {
        if (m_pos + 4 > m_text.size())
            return std::nullopt;
        unsigned code = 0;
        // from_chars would stop early on a short or bad run of digits such as "12g4"; the pointer
        // check insists on exactly four hex digits.
        const auto result = std::from_chars(m_text.data() + m_pos, m_text.data() + m_pos + 4, code, 16);
        if (result.ptr != m_text.data() + m_pos + 4)
            return std::nullopt;
        m_pos += 4;
        return code;
    }

    bool String(std::string& out)
    {
        if (m_pos >= m_text.size() || m_text[m_pos] != '"')
            return false;
        ++m_pos;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"')
                return true;
            // A raw control byte inside a string is not valid JSON, so the whole parse fails.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            switch (m_text[m_pos++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto code = Hex4();
                if (!code)
                    return false;
                if (*code >= 0xD800 && *code < 0xDC00 && TakeWord("\\u")) {
                    const auto low = Hex4();
                    if (!low || *low < 0xDC00 || *low >= 0xE000)
                        return false;
                    *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                } else if (*code >= 0xD800 && *code < 0xE000) {
                    *code = 0xFFFD;  // a lone surrogate has no UTF-8 form
                }
                AppendUtf8(out, *code);
                break;
            }
            default: return false;
            }
        }
        // Text that ends before the closing quote fails.
        return false;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

// Returns nullopt on any error, including text left over after the value.
std::optional<JsonValue> ParseJson(std::string_view text)
{
    JsonValue value;
    if (!Parser(text).Document(value))
        return std::nullopt;
    return value;
}

}  // namespace velmora_check
