#pragma once
// What the live settings kept above this layer want to hear from the preferences: that the store
// was (re)opened, and the three settings whose accessors change a live copy before they store.
// Nothing is installed while no live copies exist, and then nothing needs telling.
#include <QString>
#include <functional>

namespace korvel {

struct PreferenceListeners {
    std::function<void()> storeReloaded;
    std::function<void(bool)> devModeChanged;
    std::function<void(const QString &)> korvelBaseUrlChanged;
    std::function<void(const QString &)> storyBaseUrlChanged;

    static PreferenceListeners &installed();
};

} // namespace korvel
