// Cost of one synchronous message from a worker to a thread that waits the ways the tool's
// GUI thread does. Each iteration is a batch of messages from a fresh worker; "per_msg" is
// the time per message.
#include "platform/Messaging.h"
#include "platform/Thread.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/qt/QtMessageTarget.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

constexpr int kBatch = 1000;
constexpr UINT UM_COUNT = 0x503;
constexpr UINT UM_QUIT = 0x507;

unsigned RunFunction(void* body)
{
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

void WaitThreadLoop(platform::HTHREAD thread)
{
    while (!platform::WaitThreadStep(thread, 10))
        platform::PumpMessages();
}

// Runs `sender` on a worker while this thread runs `receive(worker)`; reports the time.
void TimeBatch(benchmark::State& state, std::function<void()> sender,
               const std::function<void(platform::HTHREAD)>& receive)
{
    const auto start = std::chrono::steady_clock::now();
    platform::HTHREAD worker = platform::CreateThreadSuspended(RunFunction, &sender);
    if (worker == nullptr || !platform::ResumeThread(worker)) {
        state.SkipWithError("cannot start a worker");
        return;
    }
    receive(worker);
    WaitThreadLoop(worker);
    platform::CloseThreadHandle(worker);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void SendBatch(platform::HWND target)
{
    for (int i = 0; i < kBatch; ++i)
        platform::SendMessage(target, UM_COUNT, 0, i);
}

void ReportPerMessage(benchmark::State& state)
{
    state.counters["per_msg"] = benchmark::Counter(
        kBatch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

QtMessageTarget::Handler Counting(long& handled)
{
    return [&handled](UINT, WPARAM, LPARAM) -> LRESULT { return ++handled; };
}

// Baseline: a send on the target's own thread is a plain call.
void BM_SendOnOwnThread(benchmark::State& state)
{
    long handled = 0;
    QtMessageTarget target(Counting(handled));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SendBatch(&target);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    ReportPerMessage(state);
}

// The receiver waits for the worker in the WaitThread loop, without Qt.
void BM_SendToWaitThreadLoop(benchmark::State& state)
{
    long handled = 0;
    QtMessageTarget target(Counting(handled));
    for (auto _ : state)
        TimeBatch(state, [&] { SendBatch(&target); }, WaitThreadLoop);
    ReportPerMessage(state);
}

// The GUI thread's WaitThread loop: each step also runs the Qt events.
void BM_SendToQtWaitThreadLoop(benchmark::State& state)
{
    QtMessagePump pump;
    long handled = 0;
    QtMessageTarget target(Counting(handled));
    for (auto _ : state)
        TimeBatch(state, [&] { SendBatch(&target); }, WaitThreadLoop);
    ReportPerMessage(state);
}

// The GUI thread idles in its Qt event loop.
void BM_SendToQtEventLoop(benchmark::State& state)
{
    QtMessagePump pump;
    QEventLoop loop;
    long handled = 0;
    QtMessageTarget target([&](UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == UM_QUIT)
            loop.quit();
        return ++handled;
    });
    const auto sender = [&] {
        SendBatch(&target);
        platform::SendMessage(&target, UM_QUIT, 0, 0);
    };
    for (auto _ : state)
        TimeBatch(state, sender, [&](platform::HTHREAD) { loop.exec(); });
    ReportPerMessage(state);
}

// For comparison: Qt's own blocking call into the GUI thread's event loop.
void BM_QtBlockingQueuedCall(benchmark::State& state)
{
    QEventLoop loop;
    QObject receiver;
    long handled = 0;
    const auto sender = [&] {
        for (int i = 0; i < kBatch; ++i)
            QMetaObject::invokeMethod(&receiver, [&] { ++handled; }, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    for (auto _ : state)
        TimeBatch(state, sender, [&](platform::HTHREAD) { loop.exec(); });
    ReportPerMessage(state);
}

BENCHMARK(BM_SendOnOwnThread)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendToWaitThreadLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendToQtWaitThreadLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendToQtEventLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtBlockingQueuedCall)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
