// Whether an output stream goes to a terminal (progress is then redrawn in place).
#pragma once

#include <cstdio>

namespace platform {

bool IsTerminal(std::FILE* stream);

// How many columns the terminal behind the stream shows; 0 when unknown.
int TerminalColumns(std::FILE* stream);

}  // namespace platform
