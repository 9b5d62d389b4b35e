#include "serial/PortProbe.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Sessions built here must not probe the machine's own serial ports.
    g_bPortsProbed = 1;
    return RUN_ALL_TESTS();
}
