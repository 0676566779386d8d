#include "_core/routes/controller_registry.h"

#include <QList>

namespace korvel {

ControllerRegistry &ControllerRegistry::instance()
{
    static ControllerRegistry registry;
    return registry;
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
