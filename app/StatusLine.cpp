/*
 * Builds the status line texts from the numeric model, account, protocol and port settings. Three
 * small switch lookups supply the codes, and the default branch covers values that are not known.
 */
#include "app/StatusLine.h"

namespace {

const char* ModelCode(int model)
{
    switch (model) {
    case 0:
        return "13F1";
    case 1:
        return "13FF";
    case 2:
        return "5EEE";
    default:
        return "";
    }
}

const char* AccountLetter(int account)
{
    switch (account) {
    case 1:
        return "B";
    case 2:
        return "A";
    default:
        return "U";
    }
}

const char* ProtocolLetter(int protocol)
{
    switch (protocol) {
    case 1:
        return "X";
    case 2:
        return "Y";
    default:
        return "";
    }
}

}  // namespace

std::string IdleStatusLine(int model, int account, int protocol)
{
    // For example, model 1, account 2 and protocol 2 give "Ver 2.09-13FF-RAY" followed by the
    // bracketed part.
    return std::string("Ver 2.09") + "-" + ModelCode(model) + "-" + "R" + AccountLetter(account) +
           ProtocolLetter(protocol) + " ( " + "2008.04.22." + " )";
}

std::string ClosedPortStatusLine(int port, const int (&portAvail)[10])
{
    // The range check comes before indexing, so a port of -1 or 10 counts as not found and gives
    // the resetting text.
    const bool foundAtStart = port >= 0 && port <= 9 && portAvail[port] != 0;
    return foundAtStart ? STATUS_PORT_HELD : STATUS_PORT_RESETTING;
}
