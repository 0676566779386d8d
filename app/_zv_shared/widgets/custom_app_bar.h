#pragma once
// The page app bar: on the desktop layout the back button (or the given leading control), the
// title with its title actions and the trailing actions; in search mode a back button and a
// search field that takes the focus.
#include <QList>
#include <QMargins>
#include <QWidget>
#include <functional>

class QLineEdit;
class QStackedLayout;

namespace korvel {

class AppText;
class SvgIconButton;

struct CustomAppBarOptions {
    QString title;
    QWidget *leading = nullptr;      // replaces the automatic back button
    QList<QWidget *> titleActions;   // right after the title
    QList<QWidget *> actions;        // trailing actions
    bool isSearching = false;
    QString searchText;              // the search text the bar starts with
    QString searchHint;
    std::function<void(const QString &)> onSearchChanged;
    std::function<void()> onSearchBack;
};

class CustomAppBar : public QWidget {
    Q_OBJECT
public:
    using Options = CustomAppBarOptions;
    explicit CustomAppBar(Options options = {}, QWidget *parent = nullptr);

    // Switches layout; the search layout is built anew and takes the focus.
    void setSearching(bool searching);
    bool isSearching() const { return _o.isSearching; }
    QString searchText() const { return _o.searchText; }
    void setTitle(const QString &title);

    // The padding of the desktop layout for the current window width (physical sides).
    QMargins desktopPadding() const;
    static QMargins desktopPaddingFor(int windowWidth);

    QWidget *backButton() const { return _back; }
    QLineEdit *searchField() const { return _search; }
    SvgIconButton *searchClearButton() const { return _searchClear; }
    AppText *titleText() const { return _title; }

    QSize sizeHint() const override { return {QWIDGETSIZE_MAX, 65}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    QWidget *buildDesktop();
    QWidget *buildSearch();
    void updatePadding();

    Options _o;
    QWidget *_content = nullptr;
    QWidget *_back = nullptr;
    QLineEdit *_search = nullptr;
    SvgIconButton *_searchClear = nullptr;
    AppText *_title = nullptr;
    QWidget *_watchedWindow = nullptr;
};

} // namespace korvel
