// What every vizedo-xfer test sets up: a private config dir with COM1 mapped to the slave of
// a pty, a scratch folder, and the paths of the tool and of the lrzsz flush shim.
#pragma once

#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"
#include "tests/xfer/ChildProcess.h"

#include <string>
#include <vector>

class XferRig {
public:
    XferRig();
    ~XferRig();

    PtyPair& pty() { return m_pty; }
    const TestHome& home() const { return m_home; }
    // A scratch folder inside the config dir, created on demand.
    std::string Folder(const std::string& name) const;

    // Runs vizedo-xfer with these arguments after the program name.
    ChildLaunch Xfer(const std::vector<std::string>& args) const;
    // Runs an lrzsz program on the pty master, with the flush shim preloaded.
    ChildLaunch Lrzsz(const std::vector<std::string>& argv, const std::string& workDir) const;
    // Writes bytes to the slave side, as the tool would.
    void WriteToSlave(const std::string& bytes) const;
    // Waits (hang guard only) until the tool's side has written `byte` to the line.
    bool AwaitByteFromTool(unsigned char byte);

private:
    TestHome m_home;
    PtyPair m_pty;
};

// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

// The data filled up with BLOCK_PAD to a whole number of 128-byte blocks, as an X-Modem
// receiver keeps it.
std::string PaddedToBlocks(const std::string& data);

// `size` bytes of repeatable noise; bytes 12..15 hold the size (little-endian) when told so.
std::string TestData(std::size_t size, bool lengthAt12 = false);
