#pragma once
// The first text a window measures makes fontconfig read its configuration files and font caches
// and Qt list every installed font into its font database: work on the UI thread while the first
// window is laid out, before it can paint. A FontWarmUp does both on a thread of its own, begun
// when the program starts: fontconfig's reading at once, overlapping the application object's
// start, and the font database's listing once that object exists (it needs the platform's font
// database). The UI thread then finds both done, or waits for the listing under the font
// database's own lock instead of doing it again.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvel::runner {

class FontWarmUp {
public:
    FontWarmUp();
    // Ends the thread: at once when the application object never came, else once the listing is done.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    // Called once the application object exists: the font database may be listed now.
    void applicationReady();

private:
    enum class Next { Wait, List, Stop };
    void run();

    std::mutex _mutex;
    std::condition_variable _changed;
    Next _next = Next::Wait;
    std::thread _thread;
};

} // namespace korvel::runner
