#include "platform/Profile.h"

#include "platform/ComPorts.h"
#include "platform/File.h"
#include "platform/TextLines.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// Writers of this process take turns, so that no update is lost between read and replace.
std::mutex g_writeLock;

// Lines (header, end) of a section; `found` false when the file has none of that name.
struct SectionSpan {
    bool found = false;
    std::size_t header = 0;
    std::size_t end = 0;
};

bool IsSectionHeader(std::string_view line, std::string_view* name)
{
    std::string_view text = Trim(line);
    if (text.empty() || text.front() != '[')
        return false;
    text.remove_prefix(1);
    *name = Trim(text.substr(0, text.find(']')));
    return true;
}

// "key=value"; comments (';', '#') and lines without '=' are kept but never match a key.
bool IsKeyLine(std::string_view line, std::string_view* key, std::string_view* value)
{
    std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#' || text.front() == '[')
        return false;
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return false;
    *key = Trim(text.substr(0, equals));
    *value = Trim(text.substr(equals + 1));
    return true;
}

SectionSpan FindSection(const std::vector<std::string>& lines, std::string_view section)
{
    SectionSpan span;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (!IsSectionHeader(lines[i], &name))
            continue;
        if (span.found) {
            span.end = i;
            return span;
        }
        if (EqualNoCase(name, section)) {
            span.found = true;
            span.header = i;
        }
    }
    span.end = lines.size();
    return span;
}

// Index of the key's line inside the section, or the section's end when it has none.
std::size_t FindKey(const std::vector<std::string>& lines, const SectionSpan& span,
                    std::string_view key)
{
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        std::string_view name, value;
        if (IsKeyLine(lines[i], &name, &value) && EqualNoCase(name, key))
            return i;
    }
    return span.end;
}

// Leading sign and digits of a decimal; no digits read as 0. Wraps like the 32-bit original.
unsigned ParseSignedDecimal(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    return negative ? 0u - value : value;
}

// Names and values that would break the line structure of the file are refused.
bool Storable(std::string_view section, std::string_view key, std::string_view value)
{
    auto hasLineEnd = [](std::string_view s) { return s.find_first_of("\r\n") != s.npos; };
    return !Trim(section).empty() && !Trim(key).empty() && !hasLineEnd(section)
        && !hasLineEnd(key) && !hasLineEnd(value) && section.find(']') == section.npos
        && key.find('=') == key.npos;
}

// After the section's last non-blank line, so that a blank separator stays at its end.
std::size_t AppendPosition(const std::vector<std::string>& lines, const SectionSpan& span)
{
    std::size_t at = span.end;
    while (at > span.header + 1 && Trim(lines[at - 1]).empty())
        --at;
    return at;
}

void SetKey(TextLines* text, std::string_view section, std::string_view key,
            std::string_view value)
{
    std::vector<std::string>& lines = text->lines;
    SectionSpan span = FindSection(lines, section);
    std::string entry = std::string(Trim(key)) + "=" + std::string(value);
    if (!span.found) {
        if (!lines.empty() && !Trim(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + std::string(Trim(section)) + "]");
        lines.push_back(entry);
        return;
    }
    std::size_t at = FindKey(lines, span, key);
    if (at < span.end) {
        std::string_view stored, old;
        IsKeyLine(lines[at], &stored, &old);
        lines[at] = std::string(stored) + "=" + std::string(value);
        return;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(AppendPosition(lines, span)), entry);
}

}  // namespace

unsigned GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                              const char* fileName)
{
    unsigned fallback = static_cast<unsigned>(defaultValue);
    std::string content;
    if (section == nullptr || key == nullptr || fileName == nullptr
        || ReadStoredFile(ConfigFilePath(fileName), &content) != StoredFile::Read)
        return fallback;
    TextLines text = SplitLines(content);
    SectionSpan span = FindSection(text.lines, section);
    if (!span.found)
        return fallback;
    std::size_t at = FindKey(text.lines, span, key);
    std::string_view name, value;
    if (at == span.end || !IsKeyLine(text.lines[at], &name, &value) || value.empty())
        return fallback;
    return ParseSignedDecimal(value);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName)
{
    if (section == nullptr || key == nullptr || value == nullptr || fileName == nullptr
        || !Storable(section, key, value))
        return false;
    std::string path = ConfigFilePath(fileName);
    std::lock_guard<std::mutex> lock(g_writeLock);
    std::string content;
    if (ReadStoredFile(path, &content) == StoredFile::Unusable)
        return false;
    TextLines text = SplitLines(content);
    SetKey(&text, section, key, Trim(value));
    return ReplaceFileAtomically(path, JoinLines(text));
}

}  // namespace platform
