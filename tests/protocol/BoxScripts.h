// The box's side of each transfer as the scripted-box tests play it: headers, blocks and the
// end exchanges, for the worker tests and the window tests alike.
#pragma once

#include "tests/protocol/TransferFixture.h"

#include <cstdint>
#include <string>
#include <vector>

// The box receiving a Y-Modem download.
namespace YmodemDownloadBox {
// Header block data: name, NUL, size, NUL, zero padding to 128 bytes.
Bytes HeaderData(const std::string& name, const std::string& size);
extern const Bytes CLOSING_BLOCK;
// Asks with C, checks the header block, answers ACK C.
void AckHeader(Box& box, const Bytes& headerData);
// Checks and acknowledges every block of `content`.
void AckBlocks(Box& box, const Bytes& content);
// NAK to the first EOT, ACK C to the second, then the closing block.
void EndExchange(Box& box);
}  // namespace YmodemDownloadBox

// The box sending a Y-Modem upload.
namespace YmodemUploadBox {
Bytes HeaderData(const std::string& fields, std::size_t length = 128);
extern const Bytes CLOSING_BLOCK;
void SendHeader(Box& box, const Bytes& headerData);
void SendBlocks(Box& box, const std::vector<Bytes>& blocks);
void EndExchange(Box& box);
}  // namespace YmodemUploadBox

// The box sending an X-Modem upload.
namespace XmodemUploadBox {
// Block data whose bytes 12..15 announce `total`, the way the box's first block does.
Bytes Announcing(std::uint32_t total, std::size_t length, unsigned seed = 0);
std::vector<Bytes> BlocksAnnouncing(std::uint32_t total, const std::vector<std::size_t>& lengths);
Bytes Joined(const std::vector<Bytes>& blocks, std::size_t count);
// Sends blocks first..last (1-based), each acknowledged.
void SendAcked(Box& box, const std::vector<Bytes>& blocks, std::size_t first, std::size_t last);
}  // namespace XmodemUploadBox
