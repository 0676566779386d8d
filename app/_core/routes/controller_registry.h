#pragma once
// The screens' controllers by type: a route registers a factory before it builds its screen, the
// screen creates the controller on its first lookup, and the page's scaffold removes it when the
// page goes. A workspace switch drops every registration that is not permanent, so screens built
// afterwards get controllers over the new workspace.
#include <unordered_map>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace korvel {

class ControllerRegistry {
public:
    static ControllerRegistry &instance();

    // Registers a factory unless a registration of T exists already (which then stays as it is).
    // True when this call registered.
    template <typename T>
    bool lazyPut(std::function<std::unique_ptr<T>()> factory, bool permanent = false)
    {
        const std::type_index key(typeid(T));
        if (_entries.count(key))
            return false;
        Entry e;
        // The instance is destroyed when it goes, but its memory is only given back after a few
        // more have gone: a page that still holds the pointer of a controller removed earlier
        // must never find it equal to a newer instance made at the same address.
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned controllers are not quarantined");
        e.factory = [f = std::move(factory)]() -> std::shared_ptr<void> {
            return std::shared_ptr<T>(f().release(), [](T *p) {
                if (!p)
                    return;
                p->~T();
                quarantine(static_cast<void *>(p));
            });
        };
        e.permanent = permanent;
        _entries.emplace(key, std::move(e));
        return true;
    }

    // The controller of type T, created on the first lookup; none when T is not registered.
    template <typename T>
    T *find()
    {
        auto it = _entries.find(std::type_index(typeid(T)));
        if (it == _entries.end())
            return nullptr;
        if (!it->second.instance)
            it->second.instance = it->second.factory();
        return static_cast<T *>(it->second.instance.get());
    }

    // The instance of T if it was created, without creating it.
    template <typename T>
    T *peek() const
    {
        auto it = _entries.find(std::type_index(typeid(T)));
        return it == _entries.end() ? nullptr : static_cast<T *>(it->second.instance.get());
    }

    template <typename T>
    bool isRegistered() const
    {
        return _entries.count(std::type_index(typeid(T))) > 0;
    }

    // Removes the registration of T. With onlyIf set, only while that very instance is the
    // registered one (a newer registration of the same type is left alone).
    template <typename T>
    bool remove(const T *onlyIf = nullptr)
    {
        auto it = _entries.find(std::type_index(typeid(T)));
        if (it == _entries.end())
            return false;
        if (onlyIf && it->second.instance.get() != onlyIf)
            return false;
        std::shared_ptr<void> instance = std::move(it->second.instance);
        _entries.erase(it);
        release(std::move(instance));
        return true;
    }

    // Drops every registration that is not permanent.
    void deleteAll();
    int count() const { return int(_entries.size()); }

private:
    // A removed controller lives until the event loop turns: the page that removed it may still be
    // running its code, and a newer controller then never takes the freed address, which would
    // let a stale page's remove(onlyIf) drop it.
    void release(std::shared_ptr<void> instance);
    std::vector<std::shared_ptr<void>> _released;
    // Keeps the memory of the last destroyed instances out of reuse for a while.
    static void quarantine(void *memory);

    struct Entry {
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> instance;
        bool permanent = false;
    };
    std::unordered_map<std::type_index, Entry> _entries;
};

} // namespace korvel
