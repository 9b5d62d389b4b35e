/*
 * Parses vizedo-line's command line into LineOptions through a table of named options, each with a
 * parser lambda that writes straight into the options, and builds each direction's settings from
 * the result. Arguments are taken in order, and a later one overwrites an earlier one with the
 * same target. Help is looked for before anything is parsed, and both ends must be given with
 * different paths.
 */
#include "tools/vizedo-line/LineOptions.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace line {

namespace {

constexpr std::uint64_t MAX_BAUD = 4000000;
constexpr std::uint64_t MAX_LATENCY_MS = 60000;
constexpr std::uint64_t MAX_TICK_US = 100000;

// Seeds of the two directions differ, so that their noise does not repeat each other.
constexpr std::uint64_t BACK_SEED = 0x5DEECE66DULL;

// Takes decimal digits and the whole text only: '12x', '-1', '' and anything above `high` are
// refused, and from_chars reports a value past 64 bits as an error.
bool ToWhole(std::string_view text, std::uint64_t high, std::uint64_t* value)
{
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, *value);
    return !text.empty() && ec == std::errc() && stop == end && *value <= high;
}

bool ToProbability(std::string_view text, double* value)
{
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, *value);
    // A parsed 'nan' fails both comparisons and is refused.
    return !text.empty() && ec == std::errc() && stop == end && *value >= 0 && *value <= 1;
}

// One option that takes a value: its name, what the value must be, and where it goes.
struct Valued {
    const char* name;
    const char* expected;
    std::function<bool(std::string_view)> take;
};

// The value is checked against `high` before the cast, so `high` must fit the target type, as
// 4000000 fits the unsigned baud.
std::function<bool(std::string_view)> Whole(std::uint64_t high, auto* target)
{
    return [high, target](std::string_view text) {
        std::uint64_t value = 0;
        if (!ToWhole(text, high, &value))
            return false;
        *target = static_cast<std::remove_pointer_t<decltype(target)>>(value);
        return true;
    };
}

std::function<bool(std::string_view)> Probability(double* target)
{
    return [target](std::string_view text) { return ToProbability(text, target); };
}

// Sets kind and path together, so --a and --a-device share one target and the last one given wins;
// an empty path is refused.
std::function<bool(std::string_view)> End(EndSpec* target, EndKind kind)
{
    return [target, kind](std::string_view text) {
        target->kind = kind;
        target->path = text;
        return !text.empty();
    };
}

std::function<bool(std::string_view)> Sides(FaultSides* target)
{
    return [target](std::string_view text) {
        if (text == "both")
            *target = FaultSides::Both;
        else if (text == "a-to-b")
            *target = FaultSides::AToB;
        else if (text == "b-to-a")
            *target = FaultSides::BToA;
        else
            return false;
        return true;
    };
}

std::vector<Valued> Table(LineOptions* o)
{
    return {
        {"--a", "a path for the link", End(&o->a, EndKind::OwnPty)},
        {"--a-device", "a path", End(&o->a, EndKind::Device)},
        {"--b", "a path for the link", End(&o->b, EndKind::OwnPty)},
        {"--b-device", "a path", End(&o->b, EndKind::Device)},
        {"--baud", "a baud rate up to 4000000 (0: no pacing)", Whole(MAX_BAUD, &o->baud)},
        {"--latency", "milliseconds up to 60000", Whole(MAX_LATENCY_MS, &o->latencyMs)},
        {"--tick", "microseconds up to 100000", Whole(MAX_TICK_US, &o->tickUs)},
        {"--seed", "a whole number", Whole(UINT64_MAX, &o->seed)},
        {"--flip", "a probability from 0 to 1", Probability(&o->faults.flip)},
        {"--drop", "a probability from 0 to 1", Probability(&o->faults.drop)},
        {"--insert", "a probability from 0 to 1", Probability(&o->faults.insert)},
        {"--faults", "both, a-to-b or b-to-a", Sides(&o->faultSides)},
        {"--faults-after", "a byte count", Whole(UINT64_MAX, &o->faults.after)},
        {"--trace", "a file name", [o](std::string_view text) {
             o->trace = text;
             return !text.empty();
         }},
    };
}

// "--name value" or "--name=value".
bool TakeOption(const std::vector<Valued>& table, int argc, const char* const* argv, int* i,
                std::string* error)
{
    const std::string_view arg = argv[*i];
    // Only the first '=' splits, so '--trace=a=b' gives the value 'a=b', and '--a=' gives an empty
    // value, which the ends and the trace refuse.
    const std::size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    for (const Valued& option : table) {
        if (name != option.name)
            continue;
        std::string_view value;
        if (eq != std::string_view::npos)
            value = arg.substr(eq + 1);
        else if (*i + 1 < argc)
            value = argv[++*i];
        else {
            *error = std::string(option.name) + " needs a value: " + option.expected;
            return false;
        }
        if (option.take(value))
            return true;
        *error = std::string(option.name) + " takes " + option.expected + ", not '" +
                 std::string(value) + "'";
        return false;
    }
    *error = "unknown option '" + std::string(arg) + "'";
    return false;
}

}  // namespace

DirectionSettings LineOptions::Direction(bool fromA) const
{
    DirectionSettings settings;
    settings.baud = baud;
    settings.latency = std::chrono::milliseconds(latencyMs);
    settings.tick = std::chrono::microseconds(tickUs);
    // The back direction uses the seed XORed with BACK_SEED, so a single --seed fixes the noise of
    // both directions.
    settings.seed = fromA ? seed : seed ^ BACK_SEED;
    // Noisy under Both, or when AToB and fromA agree: AToB for the direction from a, BToA for the
    // one back. A quiet direction keeps zero rates but the same `after`.
    const bool noisy = faultSides == FaultSides::Both ||
                       (faultSides == FaultSides::AToB) == fromA;
    if (noisy)
        settings.faults = faults;
    else
        settings.faults.after = faults.after;
    return settings;
}

LineParse ParseLineArguments(int argc, const char* const* argv, LineOptions* options,
                             std::string* error)
{
    // Looked for first, so '--help' wins even next to arguments that would fail to parse.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return LineParse::Help;
    }
    const std::vector<Valued> table = Table(options);
    for (int i = 1; i < argc; ++i) {
        if (!TakeOption(table, argc, argv, &i, error))
            return LineParse::Error;
    }
    // Checked after all options, so the order in which the ends are given does not matter.
    if (options->a.path.empty() || options->b.path.empty()) {
        *error = "both ends are needed: --a or --a-device, and --b or --b-device";
        return LineParse::Error;
    }
    // The paths are compared as written, so two spellings of one path pass this check.
    if (options->a.path == options->b.path) {
        *error = "the two ends must have different paths";
        return LineParse::Error;
    }
    return LineParse::Run;
}

}  // namespace line
