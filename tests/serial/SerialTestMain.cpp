#include "serial/PortProbe.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Sessions built by the tests must not probe the machine's own serial ports; the probe
    // tests clear this flag and map every port they look at.
    g_bPortsProbed = 1;
    return RUN_ALL_TESTS();
}
