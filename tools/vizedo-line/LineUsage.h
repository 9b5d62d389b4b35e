// The text of vizedo-line --help.
#pragma once

namespace line {

extern const char* const g_lineUsage;

}  // namespace line
