/*
 * Turns the command line into BoxOptions. A first pass only looks for a help word. A second pass
 * takes each argument either as a bare flag or as a name with a value, given as "name=value" or as
 * the next argument. Each name is looked up in a table of setters, and each setter parses the text
 * into its field. Check then tests the rules that join two options. Every failure leaves a
 * one-line message in the caller's error string.
 */
#include "tools/vizedo-box/BoxOptions.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

namespace box {

namespace {

// One hour in milliseconds.
constexpr std::uint64_t MAX_MS = 3600000;
constexpr std::uint64_t MAX_COPIES = 1000000;
constexpr std::uint64_t MAX_BAUD = 4000000;

std::optional<std::uint64_t> Whole(std::string_view text, std::uint64_t low, std::uint64_t high)
{
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no sign or spaces and reports an overflow as an error.
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    // Empty text, trailing characters and values out of range all fail: "12x" stops at 'x', and
    // "0" fails where low is 1.
    if (text.empty() || ec != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// "N" or "N:K": block N (from 1), its first K copies (1 when not given).
std::optional<BlockFault> ParseBlockFault(std::string_view text)
{
    // Without a colon, substr(0, npos) is the whole text. "5:3" gives block 5 for 3 copies, "5"
    // gives copies 1, and "5:" fails on its empty copy count.
    const std::size_t colon = text.find(':');
    auto block = Whole(text.substr(0, colon), 1, UINT32_MAX);
    auto copies = colon == std::string_view::npos ? std::optional<std::uint64_t>(1)
                                                  : Whole(text.substr(colon + 1), 1, MAX_COPIES);
    if (!block || !copies)
        return std::nullopt;
    return BlockFault{static_cast<std::uint32_t>(*block), static_cast<unsigned>(*copies)};
}

class CParser {
public:
    // Both pointers are used for the whole parse and must outlive the parser.
    CParser(BoxOptions* options, std::string* error) : m_options(options), m_error(error) {}

    BoxParse Parse(int argc, const char* const* argv);

private:
    using Setter = std::function<bool(std::string_view)>;

    bool Fail(const std::string& message)
    {
        *m_error = message;
        return false;
    }
    bool Flag(std::string_view name);
    bool Valued(std::string_view name, std::string_view value);
    bool Check();
    std::map<std::string_view, Setter> Setters();
    template <typename T>
    static Setter Number(T* target, std::uint64_t low, std::uint64_t high);
    static Setter Text(std::string* target);
    static Setter Fault(BlockFault* target);
    static Setter Protocol(UploadProtocol* target);

    BoxOptions* m_options;
    std::string* m_error;
};

BoxParse CParser::Parse(int argc, const char* const* argv)
{
    // A help word anywhere wins, even after a bad argument.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return BoxParse::Help;
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (Flag(arg))
            continue;
        // Flag sets an error only for a word without "--". Any other "--" word that is not a flag
        // goes on to Valued, which rejects unknown names.
        if (!m_error->empty())
            return BoxParse::Error;
        const std::size_t eq = arg.find('=');
        bool ok = false;
        // "--delay=50" splits at the '='. "--delay 50" consumes the next argument as the value,
        // whatever that argument is.
        if (eq != std::string_view::npos)
            ok = Valued(arg.substr(0, eq), arg.substr(eq + 1));
        else if (i + 1 < argc)
            ok = Valued(arg, argv[++i]);
        else
            ok = Fail("option " + std::string(arg) + " needs a value");
        if (!ok)
            return BoxParse::Error;
    }
    // Check runs only after every argument has been taken, so the order of options does not matter
    // to it.
    return Check() ? BoxParse::Run : BoxParse::Error;
}

// True for a flag it took; false otherwise, with an error for a word that is no option.
bool CParser::Flag(std::string_view name)
{
    if (name == "--mute")
        return m_options->faults.mute = true;
    if (name == "--checksum")
        return m_options->checksum = true;
    if (!name.starts_with("--"))
        Fail("unexpected argument '" + std::string(name) + "'");
    return false;
}

bool CParser::Valued(std::string_view name, std::string_view value)
{
    // The table is built on every call. Its string_view keys point at string literals.
    const auto setters = Setters();
    const auto found = setters.find(name);
    if (found == setters.end())
        return Fail("unknown option " + std::string(name));
    // A setter's false becomes a "bad" message; Fail itself returns false.
    return found->second(value) ||
           Fail("bad " + std::string(name) + " '" + std::string(value) + "'");
}

template <typename T>
CParser::Setter CParser::Number(T* target, std::uint64_t low, std::uint64_t high)
{
    return [target, low, high](std::string_view v) {
        auto n = Whole(v, low, high);
        *target = static_cast<T>(n.value_or(0));
        return n.has_value();
    };
}

CParser::Setter CParser::Text(std::string* target)
{
    return [target](std::string_view v) {
        *target = v;
        // An empty value is stored but rejected.
        return !v.empty();
    };
}

CParser::Setter CParser::Fault(BlockFault* target)
{
    return [target](std::string_view v) {
        auto fault = ParseBlockFault(v);
        *target = fault.value_or(BlockFault{});
        return fault.has_value();
    };
}

CParser::Setter CParser::Protocol(UploadProtocol* target)
{
    return [target](std::string_view v) {
        *target = v == "xmodem" ? UploadProtocol::Xmodem : UploadProtocol::Ymodem;
        return v == "xmodem" || v == "ymodem";
    };
}

std::map<std::string_view, CParser::Setter> CParser::Setters()
{
    BoxOptions& o = *m_options;
    BoxFaults& f = o.faults;
    // Zero is allowed for --sample-size and --delay, but not for --announce-extra. --header-name
    // takes any text, including an empty one.
    return {
        {"--link", Text(&o.link)},
        {"--com", Number(&o.com, 1, BOX_COM_MAX)},
        {"--boxes", Number(&o.boxes, 1, BOX_BENCH_MAX)},
        {"--store", Text(&o.store)},
        {"--send", Text(&o.sendFile)},
        {"--sample-size", Number(&o.sampleSize, 0, UINT32_MAX)},
        {"--send-protocol", Protocol(&o.sendProtocol)},
        {"--quiet", Number(&o.quietMs, 1, MAX_MS)},
        {"--offer", Number(&o.offerMs, 1, MAX_MS)},
        {"--delay", Number(&f.delayMs, 0, MAX_MS)},
        {"--baud", Number(&o.baud, 1, MAX_BAUD)},
        {"--nak-block", Fault(&f.nak)},
        {"--cancel-block", Fault(&f.cancel)},
        {"--stray-block", Fault(&f.stray)},
        {"--lose-ack", Fault(&f.loseAck)},
        {"--announce-extra", Number(&f.announceExtra, 1, UINT32_MAX)},
        {"--header-name", [&f](std::string_view v) { f.headerName = std::string(v); return true; }},
    };
}

bool CParser::Check()
{
    // A com of 0 means none was given, so --link alone passes this test.
    if (!m_options->link.empty() && m_options->com != 0)
        return Fail("--link and --com exclude each other");
    // A bench takes COM ports com through com+boxes-1. With --com 97 and --boxes 4 that reaches
    // 100, which is over 99 and fails.
    if (m_options->com + m_options->boxes - 1 > BOX_COM_MAX)
        return Fail("--com " + std::to_string(m_options->com) + " with --boxes " +
                    std::to_string(m_options->boxes) + " would go past COM" +
                    std::to_string(BOX_COM_MAX));
    return true;
}

}  // namespace

BoxParse ParseBoxArguments(int argc, const char* const* argv, BoxOptions* options,
                           std::string* error)
{
    // Parse tests for an empty error after each word, so any message left over from an earlier
    // parse has to be cleared first.
    error->clear();
    return CParser(options, error).Parse(argc, argv);
}

}  // namespace box
