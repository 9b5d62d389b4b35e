// How a second copy of the window program brings the running one to the front. The running copy
// listens on a local socket beside its single-copy lock (in $XDG_RUNTIME_DIR, else the config
// dir, both the user's own); a second copy connects, asks, and waits a moment for the answer.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

class CRaiseServer : public QObject {
public:
    // Listens at `path` and calls `raise` for each request. A socket file left there by a copy
    // that crashed is replaced: the caller holds the single-copy lock, so no copy listens there.
    CRaiseServer(const QString& path, std::function<void()> raise);

    bool IsListening() const { return m_server.isListening(); }
    QString Failure() const { return m_server.errorString(); }

private:
    void OnConnection();

    QLocalServer m_server;
    std::function<void()> m_raise;
};

enum class RaiseAnswer {
    Raised,      // the running copy brought its window to the front
    Pending,     // it took the request but is busy (a transfer's stop, a modal wait) for now
    Unreached,   // no running copy listens; `failure` says why
};

// Asks the copy listening at `path` to bring its window to the front.
RaiseAnswer AskRunningCopyToRaise(const QString& path, QString* failure);
