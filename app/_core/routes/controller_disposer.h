#pragma once
// Ends a screen's controller when the screen leaves: every page scaffold wraps its content in
// one. The controller stays when a newer screen of the same type has meanwhile registered its own,
// and while the lock screen covers the application (the screens come back after unlocking).
#include <QVBoxLayout>
#include <QWidget>

#include "global/korvel_global.h"
#include "_core/routes/controller_registry.h"

namespace korvel {

template <typename T>
class ControllerDisposer : public QWidget {
public:
    explicit ControllerDisposer(QWidget *child, QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        if (child)
            l->addWidget(child);
        ControllerRegistry &registry = ControllerRegistry::instance();
        if (registry.isRegistered<T>())
            _registeredInstance = registry.find<T>();
    }

    ~ControllerDisposer() override
    {
        if (KorvelGlobal::instance()->isPinAuthManagerActive())
            return;
        ControllerRegistry &registry = ControllerRegistry::instance();
        // Without an instance of our own, whatever is registered is ours to end; otherwise only
        // the very instance we started with.
        if (_registeredInstance)
            registry.remove<T>(_registeredInstance);
        else
            registry.remove<T>();
    }

    T *registeredInstance() const { return _registeredInstance; }

private:
    T *_registeredInstance = nullptr;
};

} // namespace korvel
