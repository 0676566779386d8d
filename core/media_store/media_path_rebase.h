#pragma once
// Re-anchors the stored media file paths of the mounted workspace to its own images folder, so
// rows written on another computer or under another data folder point at this workspace's copies.
#include <QCoro/QCoroTask>

namespace korvel {

class MediaPathRebase {
public:
    // Never fails: any error is logged and the run completes; a failed write changes no path.
    static QCoro::Task<void> run();
    // The same, synchronously; returns how many paths were rewritten.
    static int runNow();
};

} // namespace korvel
