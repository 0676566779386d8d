#pragma once
// What the control kit reads from the rest of the application, as hooks the shell installs at
// start-up: the hot-key table, the name of the default currency and the page navigator. Until a
// hook is installed the kit behaves as with an empty table, the global state's currency and a
// navigator that cannot go back.
#include <QKeyCombination>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace korvel {

class KitEnvironment {
public:
    // The key combination bound to a hot-key id, or none when the table has no such id.
    using HotKeyLookup = std::function<std::optional<QKeyCombination>(const QString &id)>;
    // The full localised name of the live default currency ("ریال", "Tooman", ...).
    using CurrencyName = std::function<QString()>;
    // Whether the page holding the widget can go back, and going back.
    using CanPop = std::function<bool(QWidget *context)>;
    using Pop = std::function<void(QWidget *context)>;

    // Builds a sheet's or dialog's content: the shell's hook replaces content that throws while
    // it is built by its error view and reports it; without one the builder runs as it is.
    using BuildGuard = std::function<QWidget *(const std::function<QWidget *()> &build, const QString &where)>;

    static void setHotKeyLookup(HotKeyLookup lookup) { hotKeys() = std::move(lookup); }
    static void setBuildGuard(BuildGuard guard) { buildGuard() = std::move(guard); }
    static QWidget *guardedBuild(const std::function<QWidget *()> &build, const QString &where)
    {
        return buildGuard() ? buildGuard()(build, where) : build();
    }
    static void setCurrencyName(CurrencyName name) { currency() = std::move(name); }
    static void setNavigator(CanPop canPop, Pop pop)
    {
        canPopHook() = std::move(canPop);
        popHook() = std::move(pop);
    }

    static std::optional<QKeyCombination> hotKey(const QString &id)
    {
        return hotKeys() ? hotKeys()(id) : std::nullopt;
    }
    // Without a hook: the live default currency of the global state, in the UI language.
    static QString currencyName();
    static bool canPop(QWidget *context) { return canPopHook() && canPopHook()(context); }
    static void pop(QWidget *context)
    {
        if (popHook())
            popHook()(context);
    }

    // Closes the route that holds the widget: the sheet or dialog around it when there is one,
    // otherwise the page, through the navigator.
    static void closeCurrentRoute(QWidget *context);

private:
    static HotKeyLookup &hotKeys();
    static CurrencyName &currency();
    static CanPop &canPopHook();
    static Pop &popHook();
    static BuildGuard &buildGuard();
};

} // namespace korvel
