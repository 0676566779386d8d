#pragma once
// Facilities other subsystems register with the global state at start-up.
#include <QCoro/QCoroTask>
#include <QtGlobal>

namespace korvel {

// The report facility and the story feed as the start-up of the global state uses them.
class ReportFacility {
public:
    virtual ~ReportFacility() = default;
    // Extracts the report templates (afresh when forced); false on failure.
    virtual QCoro::Task<bool> ensureTemplatesReady(bool force) = 0;
    // Starts the local report server on 127.0.0.1 at the port (0: chosen by the system).
    virtual bool startServer(quint16 port) = 0;
};

class StoryFeed {
public:
    virtual ~StoryFeed() = default;
    // Starts the first fetch of the feed without waiting for it.
    virtual void startFirstFetch() = 0;
};

} // namespace korvel
