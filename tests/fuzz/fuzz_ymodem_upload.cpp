// The bytes a Y-Modem upload receiver takes from the box, its header among them. Beyond what
// the sanitizers catch: the worker ends, the name it keeps is a plain entry of the folder, and
// a transfer it reports as a success holds exactly the announced bytes.
#include "protocol/Workers.h"
#include "tests/fuzz/FuzzSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = ScratchPath("ymodem-upload");
    CFuzzSession session(data, size);
    session.RunUpload(&YmodemUploadWorker, path);
    if (session.m_szRecvName[0] != 0 && !IsPlainEntryName(session.m_szRecvName, PATH_FIELD))
        Broken("the announced name is not a plain entry of the folder");
    const long kept = FileSizeOf(path);
    if (session.Succeeded() && kept != static_cast<long>(session.AnnouncedTotal()))
        Broken("a success with other than the announced bytes");
    return 0;
}
