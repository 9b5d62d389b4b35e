// One port's events passed on to the bench's view under that port's index.
#pragma once

#include "tools/vizedo-xfer/BenchBoard.h"
#include "tools/vizedo-xfer/XferReporter.h"

class CBenchPortReporter final : public CXferReporter {
public:
    CBenchPortReporter(CBenchBoard& board, std::size_t index) : m_board(board), m_index(index) {}

    void Started() override { m_board.Started(m_index); }
    // The view counts the wait itself.
    void Waited(unsigned long long) override {}
    void Progress(std::uint32_t done, std::uint32_t total) override
    {
        m_board.Progress(m_index, done, total);
    }
    void EndProgress() override {}
    void Info(const std::string& line) override { m_board.Info(m_index, line); }
    void Notice(const std::string& line) override { m_board.Notice(m_index, line); }
    void Result(const std::string& words) override { m_board.Result(m_index, words); }
    void Ended(const TransferOutcome& outcome) override { m_board.Ended(m_index, outcome); }

private:
    CBenchBoard& m_board;
    std::size_t m_index;
};
