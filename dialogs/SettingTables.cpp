/*
 * Name-to-value tables behind the Port Setting dialog's lists, each hidden in an unnamed namespace
 * and exposed only as a read-only span. ShowValue and ReadChoice match a row by its value, so a
 * row's place in a table need not equal its value.
 */
#include "dialogs/SettingTables.h"

namespace {

constexpr ValueRow kModes[] = {{"DownLoad", 0}, {"UpLoad", 1}};
// Listed Red, Green, Blue; skin 0 is the blue one.
constexpr ValueRow kSkins[] = {{"Red", 1}, {"Green", 2}, {"Blue", 0}};
// Protocol values start at 1, so Y-Modem is row 1 but value 2.
constexpr ValueRow kProtocols[] = {{"X-Modem", 1}, {"Y-Modem", 2}};
constexpr ValueRow kAccounts[] = {{"User", 0}, {"Buyer", 1}, {"Administrator", 2}};
constexpr ValueRow kSkinVersions[] = {{"Gradation", 0}, {"Gradation+DirAzer", 1}, {"Waterdrop", 2}};
// Model values follow row order from 0.
constexpr ValueRow kModels[] = {{"ST5105", 0}, {"ST5119", 1}, {"CX24302", 2}};
// The last name has no closing parenthesis: the boxes' makers named it so.
constexpr ValueRow kFirmwareModes[] = {
    {"Loader", 1},       {"Application", 2},  {"SATTP_F", 3},      {"SATTP_C", 4},
    {"EEPROM", 5},       {"Channel", 6},      {"Scamkey", 7},      {"Loader + APP", 8},
    {"MASTER_(Update Mode)", 9}, {"MASTER_(Menu Factory Mode", 10},
};

}  // namespace

const std::span<const ValueRow> g_modeTable{kModes};
const std::span<const ValueRow> g_skinTable{kSkins};
const std::span<const ValueRow> g_protocolTable{kProtocols};
const std::span<const ValueRow> g_accountTable{kAccounts};
const std::span<const ValueRow> g_skinVersionTable{kSkinVersions};
const std::span<const ValueRow> g_modelTable{kModels};
const std::span<const ValueRow> g_firmwareModeTable{kFirmwareModes};
