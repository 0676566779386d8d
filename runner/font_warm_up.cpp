#include "font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>

namespace korvel::runner {

FontWarmUp::FontWarmUp() : _thread([this] { run(); }) {}

FontWarmUp::~FontWarmUp()
{
    {
        std::lock_guard lock(_mutex);
        if (_next == Next::Wait)
            _next = Next::Stop;
    }
    _changed.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void FontWarmUp::applicationReady()
{
    {
        std::lock_guard lock(_mutex);
        if (_next == Next::Wait)
            _next = Next::List;
    }
    _changed.notify_all();
}

void FontWarmUp::run()
{
    FcInit();
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _next != Next::Wait; });
    if (_next != Next::List)
        return;
    lock.unlock();
    (void)QFontDatabase::families();
}

} // namespace korvel::runner
