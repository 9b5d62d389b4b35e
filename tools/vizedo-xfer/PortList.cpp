/*
 * Parses lists such as "1-4,7". The text is split at commas, and each item is either one number or
 * a range split at its first dash. Every number must be whole decimal digits within [1, highest],
 * and one bad item rejects the whole list.
 */
#include "tools/vizedo-xfer/PortList.h"

#include <charconv>

namespace {

std::optional<int> PortNumber(std::string_view text, int highest)
{
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing text such as "3x"; "-3" fails earlier, because the dash
    // leaves an empty first part.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value < 1 || value > highest)
        return std::nullopt;
    return value;
}

// "N" or "A-B" with A <= B, appended to `ports`.
bool AddItem(std::string_view item, int highest, std::vector<int>* ports)
{
    const std::string_view::size_type dash = item.find('-');
    const auto first = PortNumber(item.substr(0, dash), highest);
    const auto last =
        dash == std::string_view::npos ? first : PortNumber(item.substr(dash + 1), highest);
    if (!first || !last || *last < *first)
        return false;
    // Duplicates are kept: "2,1-3" yields 2, 1, 2, 3.
    for (int n = *first; n <= *last; ++n)
        ports->push_back(n);
    return true;
}

}  // namespace

std::optional<std::vector<int>> ParsePortList(std::string_view text, int highest)
{
    std::vector<int> ports;
    for (;;) {
        const std::string_view::size_type comma = text.find(',');
        // An empty text or a trailing comma yields an empty item, which fails.
        if (!AddItem(text.substr(0, comma), highest, &ports))
            return std::nullopt;
        if (comma == std::string_view::npos)
            return ports;
        text.remove_prefix(comma + 1);
    }
}
