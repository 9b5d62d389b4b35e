/*
 * Turns the command line into an XferOptions through a one-shot Parser that ParseXferArguments
 * builds and runs. Parse first scans every argument for a help flag, then walks them in order: an
 * argument starting with a dash (other than a lone "-") is an option, the first other word is the
 * direction, the second the target, and a third is an error. An option takes its value after "="
 * or from the next argument, and each value is checked against a word table or a decimal range.
 * Check then demands direction, protocol and target, refuses COM numbers mixed with device nodes,
 * and fills the single-port fields when exactly one was given.
 */
#include "tools/vizedo-xfer/XferOptions.h"

#include "platform/WinTypes.h"
#include "protocol/Messages.h"
#include "tools/vizedo-xfer/PortList.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// About eleven days; a larger number is more likely a slip of the keyboard than a wish.
constexpr unsigned MAX_START_TIMEOUT = 1000000;

// A command-line word and the constant it stands for; the tables below map option values onto
// protocol and line-setting constants.
struct Word {
    const char* name;
    unsigned value;
};

constexpr std::array<Word, 2> kProtocols = {{{"xmodem", PROTOCOL_XMODEM},
                                             {"ymodem", PROTOCOL_YMODEM}}};
constexpr std::array<Word, 5> kParities = {{{"none", NOPARITY},
                                            {"odd", ODDPARITY},
                                            {"even", EVENPARITY},
                                            {"mark", MARKPARITY},
                                            {"space", SPACEPARITY}}};
constexpr std::array<Word, 2> kStopBits = {{{"1", ONESTOPBIT}, {"2", TWOSTOPBITS}}};

// Exact, case-sensitive match: "Ymodem" or "none " gives nullopt, which each caller turns into a
// "bad" message.
template <std::size_t N>
std::optional<unsigned> LookUp(const std::array<Word, N>& words, std::string_view text)
{
    for (const Word& word : words) {
        if (text == word.name)
            return word.value;
    }
    return std::nullopt;
}

// A plain decimal within [low, high]; no sign, no blanks, nothing after the digits.
std::optional<unsigned> Number(std::string_view text, unsigned low, unsigned high)
{
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For "12x" from_chars stops at 'x', so end falls short and the text is refused; a value past
    // the range of unsigned comes back as result_out_of_range and is refused too.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // The range is inclusive: --port 10 fails against [1, 9], --port 9 passes.
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// Writes into the caller's options and error string, which it does not own; the two flags record
// whether the direction and target words have been seen.
class Parser {
public:
    Parser(int argc, const char* const* argv, XferOptions* options, std::string* error)
        : m_argc(argc), m_argv(argv), m_options(options), m_error(error)
    {
    }

    ParseOutcome Parse();

private:
    // Always returns false, so callers can write `ok || Fail(...)` and return the result in one
    // expression.
    bool Fail(const std::string& message)
    {
        *m_error = message;
        return false;
    }
    bool ReadDirection(std::string_view word);
    bool ReadTarget(std::string_view path);
    bool ReadOption(std::string_view name, int* index);
    bool ReadValue(std::string_view name, std::string_view value);
    bool Check();

    int m_argc;
    const char* const* m_argv;
    XferOptions* m_options;
    std::string* m_error;
    bool m_haveDirection = false;
    bool m_haveTarget = false;
};

ParseOutcome Parser::Parse()
{
    // Help wins over everything, even earlier bad arguments, and a "-h" given as an option's
    // value, as in "--report -h", also asks for help.
    for (int i = 1; i < m_argc; ++i) {
        if (std::strcmp(m_argv[i], "--help") == 0 || std::strcmp(m_argv[i], "-h") == 0)
            return ParseOutcome::Help;
    }
    for (int i = 1; i < m_argc; ++i) {
        std::string_view arg = m_argv[i];
        bool ok = false;
        // A lone "-" is not an option and falls through to the direction or target.
        if (arg.starts_with("-") && arg.size() > 1)
            ok = ReadOption(arg, &i);
        else if (!m_haveDirection)
            ok = ReadDirection(arg);
        else if (!m_haveTarget)
            ok = ReadTarget(arg);
        else
            ok = Fail("unexpected argument '" + std::string(arg) + "'");
        if (!ok)
            return ParseOutcome::Error;
    }
    return Check() ? ParseOutcome::Run : ParseOutcome::Error;
}

bool Parser::ReadDirection(std::string_view word)
{
    m_haveDirection = true;
    if (word == "download")
        m_options->direction = XferDirection::Download;
    else if (word == "upload")
        m_options->direction = XferDirection::Upload;
    else
        return Fail("unknown command '" + std::string(word) + "' (download or upload)");
    return true;
}

bool Parser::ReadTarget(std::string_view path)
{
    m_haveTarget = true;
    m_options->target = path;
    // An empty FILE still counts as the target, so the error names it instead of reporting it
    // missing.
    return !path.empty() || Fail("empty FILE");
}

bool Parser::ReadOption(std::string_view name, int* index)
{
    // The only option without a value; "--repeat=x" splits to "--repeat" and then fails in
    // ReadValue as an unknown option.
    if (name == "--repeat") {
        m_options->repeat = true;
        return true;
    }
    std::string_view value;
    std::string_view::size_type eq = name.find('=');
    if (eq != std::string_view::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
    } else if (*index + 1 < m_argc) {
        value = m_argv[++*index];
    } else {
        return Fail("option " + std::string(name) + " needs a value");
    }
    return ReadValue(name, value);
}

bool Parser::ReadValue(std::string_view name, std::string_view value)
{
    const std::string shown = std::string(name) + " '" + std::string(value) + "'";
    if (name == "--protocol") {
        auto protocol = LookUp(kProtocols, value);
        m_options->protocol = protocol ? static_cast<int>(*protocol) : 0;
        return protocol || Fail("bad " + shown + " (xmodem or ymodem)");
    }
    if (name == "--port") {
        // --port allows only 1 to 9, while --ports allows up to PORT_LIST_MAX; both append, so
        // "--port 3 --ports 1-2" gives 3, 1, 2, and repeats are kept.
        auto port = Number(value, 1, 9);
        if (port)
            m_options->ports.push_back(static_cast<int>(*port));
        return port || Fail("bad " + shown + " (1 to 9)");
    }
    if (name == "--ports") {
        auto ports = ParsePortList(value, PORT_LIST_MAX);
        if (ports)
            m_options->ports.insert(m_options->ports.end(), ports->begin(), ports->end());
        return ports || Fail("bad " + shown + " (COM numbers 1 to " +
                             std::to_string(PORT_LIST_MAX) + " and ranges, as in 1-4,7)");
    }
    if (name == "--device") {
        m_options->devices.emplace_back(value);
        return !value.empty() || Fail("option --device needs a path");
    }
    if (name == "--report") {
        m_options->report = value;
        return !value.empty() || Fail("option --report needs a file name");
    }
    if (name == "--count") {
        // --count implies --repeat even when --repeat is not given.
        m_options->repeat = true;
        // The optional is assigned and then tested; a failed parse leaves it empty, and a later
        // occurrence of the same option replaces an earlier one.
        return (m_options->count = Number(value, 1, 1000000)) ||
               Fail("bad " + shown + " (1 to 1000000)");
    }
    if (name == "--baud")
        return (m_options->baud = Number(value, 1, 4000000)) || Fail("bad " + shown);
    if (name == "--data")
        return (m_options->dataBits = Number(value, 5, 8)) || Fail("bad " + shown + " (5 to 8)");
    if (name == "--parity") {
        return (m_options->parity = LookUp(kParities, value)) ||
               Fail("bad " + shown + " (none, odd, even, mark or space)");
    }
    if (name == "--start-timeout") {
        return (m_options->startTimeout = Number(value, 1, MAX_START_TIMEOUT)) ||
               Fail("bad " + shown + " (1 to " + std::to_string(MAX_START_TIMEOUT) + " seconds)");
    }
    if (name == "--stop")
        return (m_options->stopBits = LookUp(kStopBits, value)) || Fail("bad " + shown + " (1 or 2)");
    return Fail("unknown option " + std::string(name));
}

bool Parser::Check()
{
    // Checks run in this order, so only the first missing piece is reported.
    if (!m_haveDirection)
        return Fail("missing command: download or upload");
    if (m_options->protocol == 0)
        return Fail("missing --protocol xmodem|ymodem");
    if (!m_options->ports.empty() && !m_options->devices.empty())
        return Fail("--port or --ports and --device exclude each other");
    // With several ports or devices the single-port fields stay unset and the vectors carry the
    // whole list.
    if (m_options->ports.size() == 1)
        m_options->port = m_options->ports.front();
    if (m_options->devices.size() == 1)
        m_options->device = m_options->devices.front();
    if (!m_haveTarget)
        return Fail("missing FILE (or FOLDER for a Y-Modem upload)");
    return true;
}

}  // namespace

ParseOutcome ParseXferArguments(int argc, const char* const* argv, XferOptions* options,
                                std::string* error)
{
    return Parser(argc, argv, options, error).Parse();
}
