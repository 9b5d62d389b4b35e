// What a progress message costs the window's GUI thread while the window is shown with its
// progress bar (as during a transfer): the handler (title, bar, notice line) and the repaints it
// causes, the whole round trip of a message sent by a worker as the transfer workers send it,
// and beside them the paint of the percent bar alone at each percent step (drawn off screen and
// copied to the window once).
#include "app/MainDlg.h"
#include "app/QtModalUi.h"
#include "skin/PercentProgressBar.h"
#include "platform/Messaging.h"
#include "platform/Thread.h"
#include "platform/qt/QtMessagePump.h"
#include "protocol/Messages.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBatch = 500;
constexpr LPARAM kTotal = 1000000;

CMainDlg* g_window = nullptr;

// Counts the paints that reach the percent bar.
class PaintCounter : public QObject {
public:
    long paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

unsigned RunFunction(void* body)
{
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

// The handler and the repaint, on the GUI thread, for one percent step after another.
void BM_ProgressOnGuiThread(benchmark::State& state)
{
    PaintCounter counter;
    g_window->m_progress->installEventFilter(&counter);
    WPARAM done = 0;
    for (auto _ : state) {
        done = (done + kTotal / 100) % kTotal;
        g_window->OnMessage(UM_SEND_PROGRESS, done, kTotal);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    g_window->m_progress->removeEventFilter(&counter);
    state.counters["bar_paints_per_message"] =
        benchmark::Counter(static_cast<double>(counter.paints) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ProgressOnGuiThread)->Unit(benchmark::kMicrosecond);

// One paint of the percent bar (background, gradient, two-colour text, one copy), at each
// percent step in turn.
void BM_PercentBarPaintEachStep(benchmark::State& state)
{
    CPercentProgressBar* bar = g_window->m_progress;
    int percent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        percent = (percent + 1) % 101;
        bar->setValue(percent);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        state.ResumeTiming();
        bar->repaint();
    }
}
BENCHMARK(BM_PercentBarPaintEachStep)->Unit(benchmark::kMicrosecond);

// A worker sends a batch of progress messages while the GUI thread idles in an event loop of
// its own, as the window's is. (A loop of processEvents(WaitForMoreEvents) instead sleeps up to
// one repaint interval, 5 ms, before it takes the next message.)
void BM_ProgressRoundTripFromWorker(benchmark::State& state)
{
    for (auto _ : state) {
        QEventLoop loop;
        std::function<void()> sender = [&] {
            for (int i = 1; i <= kBatch; ++i)
                platform::SendMessage(g_window->MessageTarget(), UM_SEND_PROGRESS,
                                      WPARAM(i) * (kTotal / kBatch), kTotal);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        };
        const auto start = std::chrono::steady_clock::now();
        platform::HTHREAD worker = platform::CreateThreadSuspended(RunFunction, &sender);
        if (worker == nullptr || !platform::ResumeThread(worker)) {
            state.SkipWithError("cannot start a worker");
            return;
        }
        loop.exec();
        while (!platform::IsThreadEnded(worker))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        platform::CloseThreadHandle(worker);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kBatch);
    }
}
BENCHMARK(BM_ProgressRoundTripFromWorker)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char folder[] = "/tmp/vizedo-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    setenv("VIZEDO_HOME", folder, 1);   // no real port, no stored preferences touched
    QApplication app(argc, argv);
    QtMessagePump pump;
    CQtModalUi modal;
    CMainDlg window(modal);
    window.OnInitDialog();
    window.show();
    window.m_progress->show();   // the transfer view
    g_window = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.DestroyWindow();
    std::remove((std::string(folder) + "/registry.reg").c_str());
    rmdir(folder);
    return 0;
}
