#pragma once
// The first text a window measures makes fontconfig read its configuration files and font caches
// and Qt list every installed font into its font database: work on the UI thread while the first
// window is laid out, before it can paint. A FontWarmUp does both on a thread of its own, begun
// when the program starts: fontconfig's reading at once, overlapping the application object's
// start, and the font database's listing once that object exists (it needs the platform's font
// database). The UI thread then finds both done, or waits for the listing under the font
// database's own lock instead of doing it again. The thread ends by itself once done (its stack
// does not stay behind for the life of the process).
#include <memory>

namespace korvel::runner {

class FontWarmUp {
public:
    FontWarmUp();
    // Lets the thread end at once when the application object never came.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    // Called once the application object exists: the font database may be listed now.
    void applicationReady();

private:
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace korvel::runner
