// The --help text of vizedo-xfer.
#pragma once

extern const char* const g_xferUsage;
