/*
 * Checks the two status-line builders against fixed expected strings: the idle line for pairs of
 * model, account and protocol, and the closed-port line for indices inside and outside a ten-entry
 * availability table.
 */
#include "app/StatusLine.h"

#include <gtest/gtest.h>

namespace {

struct IdleCase {
    int model;
    int account;
    int protocol;
    const char* line;
};

TEST(StatusLine, IdleLineByModelAccountAndProtocol)
{
    const IdleCase cases[] = {
        {2, 0, 2, "Ver 2.09-5EEE-RUY ( 2008.04.22. )"},
        {1, 2, 1, "Ver 2.09-13FF-RAX ( 2008.04.22. )"},
        {0, 1, 2, "Ver 2.09-13F1-RBY ( 2008.04.22. )"},
        {7, -1, 5, "Ver 2.09--RU ( 2008.04.22. )"},   // unknown values add nothing / read as user
    };
    for (const IdleCase& c : cases)
        EXPECT_EQ(IdleStatusLine(c.model, c.account, c.protocol), c.line) << c.model;
}

TEST(StatusLine, ClosedPortSaysHeldOnlyForAPortFoundAtStart)
{
    int avail[10] = {};
    avail[3] = 1;
    // Only index 3 is set, so 4 (unset), -1 and 10 (both outside the table) all expect the
    // resetting text.
    EXPECT_EQ(ClosedPortStatusLine(3, avail), "Disconnect !!! ( Another Comm Program Exit )");
    EXPECT_EQ(ClosedPortStatusLine(4, avail), "Disconnect !!! ( Port Resetting )");
    EXPECT_EQ(ClosedPortStatusLine(-1, avail), "Disconnect !!! ( Port Resetting )");
    EXPECT_EQ(ClosedPortStatusLine(10, avail), "Disconnect !!! ( Port Resetting )");
}

}  // namespace
