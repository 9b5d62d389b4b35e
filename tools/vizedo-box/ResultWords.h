// How a transfer served by the box ended, in the words of its report line.
#pragma once

namespace box {

constexpr const char* RESULT_OK = "ok";
constexpr const char* RESULT_STOPPED = "stopped";            // the box was told to stop
constexpr const char* RESULT_PC_CANCELLED = "cancelled";     // the PC sent CAN
constexpr const char* RESULT_ABANDONED = "abandoned";        // the PC gave up a refused block
constexpr const char* RESULT_OUT_OF_SEQUENCE = "out-of-sequence";
constexpr const char* RESULT_NO_BLOCK = "no-block";          // the PC went quiet mid-transfer
constexpr const char* RESULT_SHORT = "short";                // fewer bytes than announced
constexpr const char* RESULT_NO_HEADER = "no-header";        // no Y-Modem header arrived whole
constexpr const char* RESULT_NO_REPLY = "no-reply";          // the PC stopped answering
constexpr const char* RESULT_REFUSED = "refused";            // the PC refused a block too often
constexpr const char* RESULT_LINE_LOST = "line-lost";        // the line took no more bytes

}  // namespace box
