/*
 * Plays the box's side of Y-Modem downloads, Y-Modem uploads and X-Modem uploads as calls on a
 * Box. It checks each byte the PC sends with Expect and answers with Send. A test calls one
 * namespace's functions in protocol order (header, then blocks, then the end exchange) inside the
 * script it hands to the fixture. Each Expect blocks on the pty until its bytes arrive or the read
 * times out.
 */
#include "tests/protocol/BoxScripts.h"

#include "protocol/Blocks.h"

namespace YmodemDownloadBox {

Bytes HeaderData(const std::string& name, const std::string& size)
{
    // The NULs are appended as chars, so an empty size still leaves two of them: name "a" and size
    // "" give a, NUL, NUL, then 125 zero bytes.
    std::string field = name + '\0' + size + '\0';
    field.resize(128, '\0');
    return Bytes(field.begin(), field.end());
}

// Spelled out byte by byte: SOH, block number 0 and its complement, 128 zero data bytes and two
// zero check bytes. The upload side builds its closing block with Frame instead.
const Bytes CLOSING_BLOCK = Cat({Bytes{SOH, 0x00, 0xFF}, Bytes(128, 0x00), Bytes{0x00, 0x00}});

void AckHeader(Box& box, const Bytes& headerData)
{
    box.Send(CRC_REQUEST);
    box.Expect(Frame(0, headerData), "header block");
    box.Send(Bytes{ACK, CRC_REQUEST});
}

void AckBlocks(Box& box, const Bytes& content)
{
    std::uint32_t number = 1;
    // Numbering starts at 1 because block 0 is the header. A 3000-byte file yields two 1024-byte
    // blocks, then eight 128-byte blocks, the last holding 56 real bytes padded by Slice.
    for (const BlockSpan& span : BlocksOf(content.size())) {
        box.Expect(Frame(number, Slice(content, span.offset, span.length)),
                   "block " + std::to_string(number));
        box.Send(ACK);
        ++number;
    }
}

void EndExchange(Box& box)
{
    box.Expect(Bytes{EOT}, "first EOT");
    box.Send(NAK);
    box.Expect(Bytes{EOT}, "second EOT");
    box.Send(Bytes{ACK, CRC_REQUEST});
    box.Expect(CLOSING_BLOCK, "closing block");
    box.Send(ACK);
}

}  // namespace YmodemDownloadBox

namespace YmodemUploadBox {

Bytes HeaderData(const std::string& fields, std::size_t length)
{
    Bytes data(fields.begin(), fields.end());
    // resize both pads a shorter text with zeros and cuts a longer one down to length.
    data.resize(length, 0);
    return data;
}

const Bytes CLOSING_BLOCK = Frame(0, Bytes(128, 0));

void SendHeader(Box& box, const Bytes& headerData)
{
    box.Expect(Bytes{CRC_REQUEST}, "header request");
    box.Send(Frame(0, headerData));
    box.Expect(Bytes{ACK, CRC_REQUEST}, "header accepted");
}

void SendBlocks(Box& box, const std::vector<Bytes>& blocks)
{
    std::uint32_t number = 1;
    for (const Bytes& block : blocks) {
        box.Send(Frame(number, block));
        box.Expect(Bytes{ACK}, "ACK of block " + std::to_string(number));
        ++number;
    }
}

void EndExchange(Box& box)
{
    box.Send(EOT);
    box.Expect(Bytes{NAK}, "NAK of the first EOT");
    box.Send(EOT);
    box.Expect(Bytes{ACK, CRC_REQUEST}, "second EOT accepted");
    box.Send(CLOSING_BLOCK);
    box.Expect(Bytes{ACK}, "ACK of the closing block");
}

}  // namespace YmodemUploadBox

namespace XmodemUploadBox {

// Block data whose bytes 12..15 announce `total`, the way the box's first block does.
Bytes Announcing(std::uint32_t total, std::size_t length, unsigned seed)
{
    Bytes data = Pattern(length, seed);
    // Little-endian: a total of 0x01020304 puts 0x04 at byte 12 and 0x01 at byte 15. The length
    // must be at least 16.
    for (int i = 0; i < 4; ++i)
        data[12 + i] = static_cast<unsigned char>(total >> (8 * i));
    return data;
}

std::vector<Bytes> BlocksAnnouncing(std::uint32_t total, const std::vector<std::size_t>& lengths)
{
    std::vector<Bytes> blocks;
    for (std::size_t i = 0; i < lengths.size(); ++i)
        blocks.push_back(i == 0 ? Announcing(total, lengths[i]) : Pattern(lengths[i], unsigned(i)));
    return blocks;
}

Bytes Joined(const std::vector<Bytes>& blocks, std::size_t count)
{
    Bytes all;
    // count must not exceed blocks.size().
    for (std::size_t i = 0; i < count; ++i)
        all.insert(all.end(), blocks[i].begin(), blocks[i].end());
    return all;
}

// Sends blocks first..last (1-based), each acknowledged.
void SendAcked(Box& box, const std::vector<Bytes>& blocks, std::size_t first, std::size_t last)
{
    for (std::size_t i = first; i <= last; ++i) {
        // Block i goes out numbered i and carries blocks[i-1]. Frame keeps only the low byte of
        // the number.
        box.Send(Frame(static_cast<std::uint32_t>(i), blocks[i - 1]));
        box.Expect(Bytes{ACK}, "ACK of block " + std::to_string(i));
    }
}

}  // namespace XmodemUploadBox
