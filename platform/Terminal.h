// Whether an output stream goes to a terminal (progress is then redrawn in place).
#pragma once

#include <cstdio>

namespace platform {

bool IsTerminal(std::FILE* stream);

}  // namespace platform
