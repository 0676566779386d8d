#pragma once
// The main menu at the start side of every framed page: the story circle and product title, one
// entry per home page, the member list, support, the product logo and the collapse button.
#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

namespace korvel {

class AppText;
class SvgIcon;

class DesktopItemSideMenu : public QAbstractButton {
    Q_OBJECT
public:
    DesktopItemSideMenu(bool isSelected, bool isCollapsed, const QString &title, const QString &icon,
                        std::function<void()> onTap, QWidget *parent = nullptr);
    bool isSelected() const { return _selected; }
    QString title() const { return _title; }
    AppText *titleText() const { return _text; }
    QSize sizeHint() const override { return {_collapsed ? 70 : 250, 50}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    bool _selected;
    bool _collapsed;
    QString _title;
    AppText *_text = nullptr;
};

class DesktopSideBar : public QWidget {
    Q_OBJECT
public:
    DesktopSideBar(std::function<void(int)> onItemSelected, int selectedIndex, QWidget *parent = nullptr);

    static constexpr int collapsedWidth = 70;
    static constexpr int expandedWidth = 250;

    // The page entries 0..5, then the member list and support.
    QList<DesktopItemSideMenu *> entries() const { return _entries; }
    QWidget *collapseButton() const { return _collapse; }
    QWidget *productTitle() const { return _title; }
    QWidget *logo() const { return _logo; }
    QString logoAsset() const;
    QString collapseIcon() const;
    // The location of the page that holds the bar, for the member-list entry.
    static QString currentLocation();
    // The story ring the bar shows in its header; until one is set, the product picture.
    static void setStoryRingBuilder(std::function<QWidget *(QWidget *parent)> builder);
    // The account entry: whether someone is signed in, and how signing out is confirmed. The
    // account feature sets them; until then the entry offers signing in.
    struct AccountEntryHooks {
        std::function<bool()> isSignedIn;
        std::function<void(QWidget *context)> confirmSignOut;
    };
    static void setAccountEntryHooks(AccountEntryHooks hooks);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    std::function<void(int)> _onItemSelected;
    int _selectedIndex;
    QList<DesktopItemSideMenu *> _entries;
    QWidget *_collapse = nullptr;
    QWidget *_title = nullptr;
    QWidget *_logo = nullptr;
};

} // namespace korvel
