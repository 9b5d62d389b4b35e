// A message target whose handler is a function, bound to the thread that creates it.
#pragma once

#include "platform/Messaging.h"

#include <functional>
#include <utility>

class FunctionTarget : public platform::MessageTarget {
public:
    using Handler = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

    explicit FunctionTarget(Handler handler) : m_handler(std::move(handler)) {}

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        return m_handler(msg, wParam, lParam);
    }

private:
    Handler m_handler;
};
