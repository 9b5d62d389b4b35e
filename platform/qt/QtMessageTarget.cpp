/*
 * Passes each message that reaches this target to the stored handler and returns its result; when
 * no handler was given, every message is answered with 0.
 */
#include "platform/qt/QtMessageTarget.h"

#include <utility>

QtMessageTarget::QtMessageTarget(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

LRESULT QtMessageTarget::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return m_handler ? m_handler(msg, wParam, lParam) : 0;
}
