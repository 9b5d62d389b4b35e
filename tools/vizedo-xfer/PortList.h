// A list of COM numbers as a technician types it: "1-4,7".
#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The numbers in the order written, ranges expanded; nullopt for anything that is not a
// comma-separated list of numbers and ascending ranges within [1, highest].
std::optional<std::vector<int>> ParsePortList(std::string_view text, int highest);
