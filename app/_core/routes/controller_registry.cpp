#include "_core/routes/controller_registry.h"

#include <QList>

#include <deque>
#include <new>

namespace korvel {

ControllerRegistry &ControllerRegistry::instance()
{
    static ControllerRegistry registry;
    return registry;
}

void ControllerRegistry::quarantine(void *memory)
{
    static std::deque<void *> held;
    constexpr std::size_t keep = 16;
    held.push_back(memory);
    while (held.size() > keep) {
        ::operator delete(held.front());
        held.pop_front();
    }
}

void ControllerRegistry::deleteAll()
{
    // Instances are released after the map no longer holds them, so a controller whose
    // destructor looks something up finds a consistent registry.
    QList<std::shared_ptr<void>> dropped;
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.permanent) {
            ++it;
            continue;
        }
        dropped.append(it->second.instance);
        it = _entries.erase(it);
    }
    dropped.clear();
}

} // namespace korvel
