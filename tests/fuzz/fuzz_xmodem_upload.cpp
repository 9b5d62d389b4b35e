// The bytes an X-Modem upload receiver takes from the box. Beyond what the sanitizers catch:
// the worker ends, and a transfer it reports as a success holds whole blocks and at least
// the bytes that block 1 announced.
#include "protocol/Blocks.h"
#include "protocol/Workers.h"
#include "tests/fuzz/FuzzSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = ScratchPath("xmodem-upload");
    CFuzzSession session(data, size);
    session.RunUpload(&XmodemUploadWorker, path);
    const long kept = FileSizeOf(path);
    if (kept < 0)
        Broken("the received file is gone");
    if (session.Succeeded() && (kept % SHORT_BLOCK != 0 || static_cast<std::uint64_t>(kept) < session.AnnouncedTotal()))
        Broken("a success without the announced bytes in whole blocks");
    return 0;
}
