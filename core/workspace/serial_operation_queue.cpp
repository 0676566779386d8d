#include "workspace/serial_operation_queue.h"

#include <QMetaObject>

namespace korvel {

void SerialOperationQueue::finish(const std::shared_ptr<detail::SerialTurn> &turn)
{
    turn->done = true;
    --_pending;
    // The next operation starts from the event loop, not from inside this one's frame, so a long
    // queue never nests coroutines and this caller sees its outcome first.
    QMetaObject::invokeMethod(
        turn.get(), [turn] { emit turn->finished(); }, Qt::QueuedConnection);
}

} // namespace korvel
