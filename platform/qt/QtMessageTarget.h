// A QObject of the GUI thread that receives synchronous messages from worker threads.
// Create it (and a QtMessagePump) on the thread whose event loop is to handle them.
#pragma once

#include "platform/Messaging.h"

#include <QObject>

#include <functional>

class QtMessageTarget : public QObject, public platform::MessageTarget {
    Q_OBJECT
public:
    using Handler = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

    explicit QtMessageTarget(Handler handler, QObject* parent = nullptr);

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    Handler m_handler;
};
