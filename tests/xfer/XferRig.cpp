/*
 * Builds the shared test rig. The constructor makes the pty master read blocking again and maps
 * COM1 to the pty's slave in the private settings folder. The two launch builders differ in what
 * the child gets: the tool gets the settings folder through VIZEDO_HOME, while lrzsz gets the pty
 * master as its io and the shim preloaded. Free helpers list folders, make repeatable data and pad
 * it to X-Modem blocks.
 */
#include "tests/xfer/XferRig.h"

#include "protocol/Blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

XferRig::XferRig()
{
    // lrzsz reads the master blocking; the flag belongs to the shared open file description.
    int flags = fcntl(m_pty.master(), F_GETFL);
    EXPECT_GE(flags, 0);
    EXPECT_EQ(fcntl(m_pty.master(), F_SETFL, flags & ~O_NONBLOCK), 0);
    m_home.MapCom(1, m_pty.slavePath());
}

XferRig::~XferRig() = default;

std::string XferRig::Folder(const std::string& name) const
{
    std::string path = m_home.Path(name);
    std::filesystem::create_directories(path);
    return path;
}

ChildLaunch XferRig::Xfer(const std::vector<std::string>& args) const
{
    ChildLaunch launch;
    launch.argv.push_back(VIZEDO_XFER_PATH);
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.env.push_back("VIZEDO_HOME=" + m_home.dir());
    return launch;
}

ChildLaunch XferRig::Lrzsz(const std::vector<std::string>& argv, const std::string& workDir) const
{
    ChildLaunch launch;
    launch.argv = argv;
    // argv must not be empty: "sz" becomes "/usr/bin/sz".
    launch.argv[0] = "/usr/bin/" + argv[0];
    launch.workDir = workDir;
    launch.io = m_pty.master();
    // The tests may run under a sanitizer; lrzsz must not inherit its runtime options.
    launch.env.push_back(std::string("LD_PRELOAD=") + LRZSZ_SHIM_PATH);
    return launch;
}

void XferRig::WriteToSlave(const std::string& bytes) const
{
    int fd = open(m_pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

bool XferRig::AwaitByteFromTool(unsigned char byte)
{
    // 300 reads of up to 100 ms each bound the wait to about 30 s; bytes other than `byte` are
    // read and dropped.
    for (int i = 0; i < 300; ++i) {
        for (unsigned char got : m_pty.Receive(1, std::chrono::milliseconds(100))) {
            if (got == byte)
                return true;
        }
    }
    return false;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string TestData(std::size_t size, bool lengthAt12)
{
    // The seed depends only on size, so equal sizes give equal bytes on every run.
    std::mt19937 noise(static_cast<unsigned>(size) * 2654435761u + 7);
    std::string data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(noise());
    // For size 3000 (0x0BB8), bytes 12..15 become B8 0B 00 00; data shorter than 16 bytes gets
    // only the bytes that fit.
    for (std::size_t i = 0; lengthAt12 && i < 4 && 12 + i < size; ++i)
        data[12 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return data;
}

std::string PaddedToBlocks(const std::string& data)
{
    std::string out = data;
    // Rounds up to whole blocks: 3000 bytes become 24 blocks, 3072 bytes; 0 stays 0.
    out.resize((data.size() + SHORT_BLOCK - 1) / SHORT_BLOCK * SHORT_BLOCK,
               static_cast<char>(BLOCK_PAD));
    return out;
}
