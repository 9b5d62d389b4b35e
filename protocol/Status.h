// Result codes sent with UM_TRANSFER_RESULT and the statuses that protocol steps return.
#pragma once

#include <cstdint>

constexpr std::uint16_t RESULT_SUCCESS = 0x0000;
constexpr std::uint16_t STATUS_END_OF_FILE = 0x0001;
// Codes from here down all have bit 0x8000 set. Results and statuses share values: 0x8000 and
// 0x8100 each have two names, so a code is read by where it came from.
constexpr std::uint16_t RESULT_NO_HANDSHAKE = 0x8000;
constexpr std::uint16_t STATUS_REPEATED_BLOCK = 0x8000;
constexpr std::uint16_t RESULT_STOPPED = 0x8100;
constexpr std::uint16_t STATUS_PEER_CANCEL = 0x8100;
constexpr std::uint16_t RESULT_NO_DATA = 0x8200;
constexpr std::uint16_t STATUS_BAD_REPLY = 0x8400;
constexpr std::uint16_t STATUS_STOPPED = 0x8500;
constexpr std::uint16_t COMM_TIMEOUT = 0x8800;
constexpr std::uint16_t RESULT_MODEL_CHECK = 0x8900;
