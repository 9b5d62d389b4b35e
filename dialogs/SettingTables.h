// The Port Setting dialog's own value tables, beside the line-setting tables of serial/.
#pragma once

#include "serial/ValueTables.h"

extern const std::span<const ValueRow> g_modeTable;
extern const std::span<const ValueRow> g_skinTable;
extern const std::span<const ValueRow> g_protocolTable;
extern const std::span<const ValueRow> g_accountTable;
extern const std::span<const ValueRow> g_skinVersionTable;
extern const std::span<const ValueRow> g_modelTable;
extern const std::span<const ValueRow> g_firmwareModeTable;
