#pragma once
// The title bar drawn across the top of every framed page, since the window has no native one:
// drag to move, double-click to maximise or restore, the close, maximise and minimise buttons,
// and the tool group (developer badge, light/dark toggle, settings). Always laid out right to
// left, whatever the language.
#include <QWidget>
#include <functional>
#include <type_traits>

#include "_zv_shared/widgets/rx_value.h"
#include "_zv_shared/widgets/svg_icon.h"

namespace korvel {

class SvgIconButton;

class DesktopTitleBar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool showTitleBarTools = true;
        bool showSearch = true;
        // The page's search text, which the search box edits; none: the box keeps its own.
        RxValue<QString> *searchController = nullptr;
    };
    explicit DesktopTitleBar(Options options, QWidget *parent = nullptr);

    static constexpr int barHeight = 55;
    // Toggles between maximised and restored; the flag changes before the window does.
    static void resizeWindows(QWidget *window);

    QWidget *closeButton() const { return _close; }
    QWidget *maximizeButton() const { return _maximize; }
    QWidget *minimizeButton() const { return _minimize; }
    QWidget *toolGroup() const { return _tools; }
    QWidget *themeToggle() const { return _themeToggle; }
    QWidget *settingsButton() const { return _settings; }
    QWidget *devBadge() const { return _devBadge; }
    QWidget *searchBox() const { return _searchBox; }
    // The global search box the bar centres between its buttons and its tools; installed by the
    // application above the screens it opens, so the shell does not reach into them.
    // The factory gets the page's search text to edit, or none.
    using SearchBoxFactory = std::function<QWidget *(QWidget *parent, RxValue<QString> *searchController)>;
    static void setSearchBoxFactory(SearchBoxFactory factory);
    // A box that edits no page's search text.
    template <typename F>
        requires std::is_invocable_r_v<QWidget *, F, QWidget *>
    static void setSearchBoxFactory(F factory)
    {
        setSearchBoxFactory(SearchBoxFactory([factory](QWidget *parent, RxValue<QString> *) { return factory(parent); }));
    }
    // The asset of the maximise button now.
    QString maximizeIcon() const;

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void refreshMaximize();
    void refreshTools();
    QWidget *_close = nullptr;
    QWidget *_maximize = nullptr;
    QWidget *_minimize = nullptr;
    QWidget *_tools = nullptr;
    SvgIconButton *_themeToggle = nullptr;
    QWidget *_settings = nullptr;
    QWidget *_devBadge = nullptr;
    QWidget *_searchBox = nullptr;
};

} // namespace korvel
