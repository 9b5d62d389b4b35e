// Strings as JSON string literals. Paths on Linux are bytes, not always UTF-8: a byte that is
// not part of a valid UTF-8 sequence becomes U+FFFD, so that every line stays valid JSON.
#pragma once

#include <string>
#include <string_view>

// `text` quoted and escaped.
std::string JsonString(std::string_view text);
