#include "platform/Registry.h"

#include "platform/ComPorts.h"
#include "platform/File.h"
#include "platform/TextLines.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr const char* REGISTRY_FILE = "registry.reg";
constexpr const char* HEADER = "REGEDIT4";
constexpr const char* HEADER_V5 = "Windows Registry Editor Version 5.00";

// Writers of this process take turns, so that no update is lost between read and replace.
std::mutex g_writeLock;

struct RegValue {
    DWORD type = 0;
    std::vector<BYTE> data;
};

// One logical line of the file: a key header, a value, or any other text kept as it was.
// `raw` holds the physical lines, several when a value continues with a trailing '\'.
struct Entry {
    enum Kind { Text, Key, Value } kind = Text;
    std::vector<std::string> raw;
    std::string name;                  // key path, or value name ("" for the default value)
    std::optional<RegValue> value;     // empty when the data is in a form not understood
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Up to 8 hex digits, as in "hex(1)" or "dword:0000002a".
std::optional<DWORD> ParseHexNumber(std::string_view text)
{
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    DWORD number = 0;
    for (char c : text) {
        int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        number = number * 16 + static_cast<DWORD>(digit);
    }
    return number;
}

// "xx,xx,..." with blanks allowed around each byte; empty for no bytes.
std::optional<std::vector<BYTE>> ParseHexBytes(std::string_view text)
{
    std::vector<BYTE> bytes;
    text = Trim(text);
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view item = Trim(text.substr(0, comma));
        if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0)
            return std::nullopt;
        bytes.push_back(static_cast<BYTE>(HexDigit(item[0]) * 16 + HexDigit(item[1])));
        if (comma == std::string_view::npos)
            break;
        text = Trim(text.substr(comma + 1));
    }
    return bytes;
}

// A quoted string with \\ and \" escapes; `rest` receives what follows the closing quote.
std::optional<std::string> ParseQuoted(std::string_view text, std::string_view* rest)
{
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            *rest = text.substr(i + 1);
            return out;
        }
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return std::nullopt;
}

std::optional<RegValue> ParseData(std::string_view text)
{
    text = Trim(text);
    if (text.starts_with("hex(")) {
        std::size_t close = text.find("):");
        std::optional<DWORD> type =
            close == text.npos ? std::nullopt : ParseHexNumber(text.substr(4, close - 4));
        auto bytes = type ? ParseHexBytes(text.substr(close + 2)) : std::nullopt;
        return bytes ? std::optional(RegValue{*type, *bytes}) : std::nullopt;
    }
    if (text.starts_with("hex:")) {
        auto bytes = ParseHexBytes(text.substr(4));
        return bytes ? std::optional(RegValue{REG_BINARY, *bytes}) : std::nullopt;
    }
    if (text.starts_with("dword:")) {
        std::optional<DWORD> number = ParseHexNumber(text.substr(6));
        if (!number)
            return std::nullopt;
        RegValue value{REG_DWORD, std::vector<BYTE>(4)};
        for (int i = 0; i < 4; ++i)
            value.data[i] = static_cast<BYTE>(*number >> (8 * i));
        return value;
    }
    std::string_view after;
    std::optional<std::string> string = ParseQuoted(text, &after);
    if (!string || !Trim(after).empty())
        return std::nullopt;
    RegValue value{REG_SZ, std::vector<BYTE>(string->begin(), string->end())};
    value.data.push_back(0);
    return value;
}

void Classify(Entry* entry, std::string_view logical)
{
    std::string_view text = Trim(logical);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']' && text[1] != '-') {
        entry->kind = Entry::Key;
        entry->name = text.substr(1, text.size() - 2);
        return;
    }
    std::string_view rest = text.substr(text.starts_with("@") ? 1 : 0);
    std::optional<std::string> name =
        text.starts_with("@") ? std::optional(std::string()) : ParseQuoted(text, &rest);
    rest = Trim(rest);
    if (!name || rest.empty() || rest.front() != '=' || Trim(rest.substr(1)) == "-")
        return;
    entry->kind = Entry::Value;
    entry->name = *name;
    entry->value = ParseData(rest.substr(1));
}

bool EndsContinued(std::string_view line)
{
    line = Trim(line);
    return !line.empty() && line.back() == '\\';
}

// Physical lines joined where a line ends with '\', the way exported hex data is wrapped. Each
// physical line says for itself whether another follows: a line of backslashes joined to an
// empty one must not swallow the key header after it.
std::vector<Entry> ParseEntries(const std::vector<std::string>& lines)
{
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Entry entry;
        entry.raw.push_back(lines[i]);
        std::string logical(Trim(lines[i]));
        bool continued = EndsContinued(lines[i]);
        while (continued && i + 1 < lines.size()) {
            logical.pop_back();
            entry.raw.push_back(lines[++i]);
            logical += Trim(lines[i]);
            continued = EndsContinued(lines[i]);
        }
        Classify(&entry, logical);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// False for a file that is not a usable registry file (a FIFO, a device, a huge file): reads
// then give the defaults and writes leave it alone.
bool ReadEntries(std::vector<Entry>* entries, bool* crlf)
{
    std::string content;
    if (ReadStoredFile(ConfigFilePath(REGISTRY_FILE), &content) == StoredFile::Unusable)
        return false;
    TextLines text = SplitLines(content);
    *entries = ParseEntries(text.lines);
    *crlf = text.crlf;
    return true;
}

// Index of the last value of that name in any section of the key (the one an import would
// leave), or npos.
std::size_t FindValue(const std::vector<Entry>& entries, const char* keyPath, const char* name)
{
    std::size_t found = std::string::npos;
    bool inKey = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (entry.kind == Entry::Key)
            inKey = EqualNoCase(entry.name, keyPath);
        else if (inKey && entry.kind == Entry::Value && EqualNoCase(entry.name, name))
            found = i;
    }
    return found;
}

std::string Quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string FormatValue(std::string_view name, DWORD type, const BYTE* data, DWORD size)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "=hex(%x):", static_cast<unsigned>(type));
    std::string line = (name.empty() ? std::string("@") : Quote(name)) + prefix;
    for (DWORD i = 0; i < size; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : ",%02x", data[i]);
        line += byte;
    }
    return line;
}

Entry TextEntry(std::string line)
{
    Entry entry;
    entry.raw.push_back(std::move(line));
    return entry;
}

bool IsBlank(const Entry& entry)
{
    return entry.kind == Entry::Text && entry.raw.size() == 1 && Trim(entry.raw[0]).empty();
}

bool HasHeader(const std::vector<Entry>& entries)
{
    if (entries.empty() || entries[0].raw.size() != 1)
        return false;
    std::string_view first = Trim(entries[0].raw[0]);
    return first == HEADER || first == HEADER_V5;
}

// Index just after the last non-blank entry of the last section of the key; none: npos.
std::size_t InsertPosition(const std::vector<Entry>& entries, const char* keyPath)
{
    std::size_t at = std::string::npos;
    bool inKey = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind == Entry::Key)
            inKey = EqualNoCase(entries[i].name, keyPath);
        if (inKey && !IsBlank(entries[i]))
            at = i + 1;
    }
    return at;
}

void StoreValue(std::vector<Entry>* entries, const char* keyPath, std::string line)
{
    if (!HasHeader(*entries)) {
        entries->insert(entries->begin(), TextEntry(""));
        entries->insert(entries->begin(), TextEntry(HEADER));
    }
    std::size_t at = InsertPosition(*entries, keyPath);
    if (at != std::string::npos) {
        // After a line that asks for a continuation, a blank line keeps ours apart.
        if (EndsContinued((*entries)[at - 1].raw.back()))
            entries->insert(entries->begin() + static_cast<std::ptrdiff_t>(at++), TextEntry(""));
        entries->insert(entries->begin() + static_cast<std::ptrdiff_t>(at), TextEntry(line));
        return;
    }
    if (!IsBlank(entries->back()))
        entries->push_back(TextEntry(""));
    entries->push_back(TextEntry("[" + std::string(keyPath) + "]"));
    entries->push_back(TextEntry(std::move(line)));
}

std::string Render(const std::vector<Entry>& entries, bool crlf)
{
    TextLines text;
    text.crlf = crlf;
    for (const Entry& entry : entries)
        text.lines.insert(text.lines.end(), entry.raw.begin(), entry.raw.end());
    return JoinLines(text);
}

bool StorableName(const char* text)
{
    return std::strpbrk(text, "\r\n") == nullptr;
}

}  // namespace

int RegQueryValue(const char* keyPath, const char* name, DWORD* type, void* data, DWORD* size)
{
    std::vector<Entry> entries;
    bool crlf = false;
    if (keyPath == nullptr || size == nullptr || !ReadEntries(&entries, &crlf))
        return 1;
    std::size_t at = FindValue(entries, keyPath, name != nullptr ? name : "");
    if (at == std::string::npos || !entries[at].value)
        return 1;
    const RegValue& value = *entries[at].value;
    DWORD room = *size;
    *size = static_cast<DWORD>(value.data.size());
    if (type != nullptr)
        *type = value.type;
    if (value.data.size() > room || (data == nullptr && !value.data.empty()))
        return 1;
    if (!value.data.empty())
        std::memcpy(data, value.data.data(), value.data.size());
    return 0;
}

int RegSetValue(const char* keyPath, const char* name, DWORD type, const void* data, DWORD size)
{
    if (name == nullptr)
        name = "";
    if (keyPath == nullptr || (data == nullptr && size > 0) || !StorableName(keyPath)
        || !StorableName(name) || std::strchr(keyPath, ']') != nullptr || *keyPath == '\0')
        return 1;
    std::string line = FormatValue(name, type, static_cast<const BYTE*>(data), size);
    std::lock_guard<std::mutex> lock(g_writeLock);
    std::vector<Entry> entries;
    bool crlf = false;
    if (!ReadEntries(&entries, &crlf))
        return 1;
    std::size_t at = FindValue(entries, keyPath, name);
    if (at != std::string::npos)
        entries[at] = TextEntry(std::move(line));
    else
        StoreValue(&entries, keyPath, std::move(line));
    return ReplaceFileAtomically(ConfigFilePath(REGISTRY_FILE), Render(entries, crlf)) ? 0 : 1;
}

}  // namespace platform
