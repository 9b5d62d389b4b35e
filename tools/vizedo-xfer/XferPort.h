// One port of a run: which device the session opens, what messages call it, and where its
// transfer's file goes.
#pragma once

#include <string>

struct XferPort {
    int number = 0;          // COM number the session opens; 0: the one in Serial.ini
    std::string device;      // device node put under that number for this run; empty: none
    std::string name;        // what messages call it; empty: "COM<number>"
    bool numbered = false;   // chosen by COM number, not by --device (a report names it)
    std::string target;      // this port's file, or its folder for a Y-Modem upload
};
