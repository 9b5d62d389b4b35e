// Line-oriented text helpers shared by the ini and registry files, which both keep every
// line they do not understand exactly as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A text split at '\n', with a trailing '\r' removed from each line; `crlf` tells whether the
// first line ended in "\r\n", so that lines written back keep the file's style.
struct TextLines {
    std::vector<std::string> lines;
    bool crlf = false;
};

inline TextLines SplitLines(std::string_view text)
{
    TextLines out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        bool cr = !line.empty() && line.back() == '\r';
        if (out.lines.empty())
            out.crlf = cr && end < text.size();
        if (cr)
            line.remove_suffix(1);
        out.lines.emplace_back(line);
        start = end + 1;
    }
    return out;
}

// Every line followed by the file's line end.
inline std::string JoinLines(const TextLines& text)
{
    const char* eol = text.crlf ? "\r\n" : "\n";
    std::string out;
    for (const std::string& line : text.lines) {
        out += line;
        out += eol;
    }
    return out;
}

inline std::string_view Trim(std::string_view s)
{
    const char* blanks = " \t\r\n";
    std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// ASCII comparison without case, as the stored names are compared.
inline bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace platform
