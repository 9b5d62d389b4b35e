// The --help text of vizedo-box.
#pragma once

namespace box {

extern const char* const g_boxUsage;

}  // namespace box
