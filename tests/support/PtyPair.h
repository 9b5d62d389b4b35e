// A pseudo-terminal pair standing in for a serial line: the code under test opens the slave
// as its COM port, the test drives the master as the box would. Unless a TestHome has chosen
// one, lock files for the pair go to a folder shared by the tests, never the system's.
#pragma once

#include <chrono>
#include <string>
#include <vector>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return m_master; }
    const std::string& slavePath() const { return m_slavePath; }

    // Writes all bytes to the master (the box's side).
    void Send(const std::vector<unsigned char>& bytes);
    void Send(const std::string& bytes);
    // Reads exactly `count` bytes from the master, or fewer when `timeout` passes first.
    std::vector<unsigned char> Receive(std::size_t count, std::chrono::milliseconds timeout);
    // Reads whatever arrives until the line has been quiet for `quiet`.
    std::vector<unsigned char> ReceiveUntilQuiet(std::chrono::milliseconds quiet);
    // Closes the box's side in place, as an unplugged adapter would vanish: the port then
    // reads end of file and fails writes. /dev/null takes over the descriptor, which the pair
    // closes.
    void HangUp() const;

private:
    int m_master = -1;
    int m_slave = -1;   // kept open so the master never sees a hang-up between opens
    std::string m_slavePath;
};
