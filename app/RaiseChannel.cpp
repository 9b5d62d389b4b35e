/*
 * Implements both sides of a one-line request and answer over a local socket. The server replaces
 * any stale socket file, listens, and reads one line from each connection. The exact request line
 * calls the raise callback, writes the answer and disconnects; any other line just disconnects.
 * The client connects and writes the request within one second each, then waits for one answer
 * line.
 */
#include "app/RaiseChannel.h"

#include <QLocalSocket>

namespace {

constexpr const char* REQUEST = "raise\n";
constexpr const char* ANSWER = "raised\n";
constexpr int CONNECT_MS = 1000;
constexpr int ANSWER_MS = 3000;

}  // namespace

CRaiseServer::CRaiseServer(const QString& path, std::function<void()> raise)
    : m_raise(std::move(raise))
{
    // Only the same user may connect to the socket.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    connect(&m_server, &QLocalServer::newConnection, this, &CRaiseServer::OnConnection);
    m_server.listen(path);
}

void CRaiseServer::OnConnection()
{
    // Drains every connection that is waiting, because one newConnection signal can stand for
    // several.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line stays buffered until a later readyRead completes it.
            if (!socket->canReadLine())
                return;
            if (socket->readLine() != REQUEST) {
                socket->disconnectFromServer();
                return;
            }
            m_raise();
            socket->write(ANSWER);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

RaiseAnswer AskRunningCopyToRaise(const QString& path, QString* failure)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(CONNECT_MS)) {
        *failure = socket.errorString();
        return RaiseAnswer::Unreached;
    }
    socket.write(REQUEST);
    if (!socket.waitForBytesWritten(CONNECT_MS)) {
        *failure = socket.errorString();
        return RaiseAnswer::Unreached;
    }
    // Keeps waiting while no full line has arrived. Each wait lasts up to 3 s, so data that
    // trickles in can stretch the total.
    while (!socket.canReadLine() && socket.waitForReadyRead(ANSWER_MS)) {
    }
    // Pending covers a timeout, a closed connection or a line other than the answer, once the
    // request was sent.
    return socket.canReadLine() && socket.readLine() == ANSWER ? RaiseAnswer::Raised
                                                                : RaiseAnswer::Pending;
}
