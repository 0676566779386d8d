#pragma once
// The settings page: home page 6 (index 5) and "/settings". One scrolling column of sections:
// the calculation defaults (each opening its sheet, three switches), the colour tags, sync and
// data, the application's own settings (appearance, language, security, reset), the maker's
// block with support and sharing, the developer entry while developer mode is on, and a footer
// with the logos and the version. Rows showing a live value follow it while a sheet is open.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace korvel {

class AppScrollArea;

class AppSwitch;
class AppText;
class SettingsMenuItem;

// The page's controller: its scroll position, kept by whoever outlives the page (the home
// screen for its settings page); a page opened alone owns one of its own.
class MainSettingsController : public QObject {
    Q_OBJECT
public:
    int scrollOffset = 0;
};

class SettingsMainScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsMainScreen(QWidget *parent = nullptr) : SettingsMainScreen(QPointer<MainSettingsController>(), parent) {}
    // vm: the controller kept by a longer-lived owner; none makes one the page owns.
    explicit SettingsMainScreen(QPointer<MainSettingsController> vm, QWidget *parent = nullptr);
    ~SettingsMainScreen() override;

    // The row with that title, none when not shown.
    SettingsMenuItem *row(const QString &title) const;
    QList<SettingsMenuItem *> rows() const;
    AppSwitch *switchRow(int index) const; // 0 30-day months, 1 calculator, 2 signature
    QString footerLogo() const { return _logoAsset; }
    QString versionLine() const;

    // Pushes a route; a route this build does not have yet shows the empty view instead.
    static void openRoute(QWidget *context, const QString &name, const QString &icon, const QString &title);
    void _showSupportBottomSheet();

    // The value texts of the rows.
    static QString interestValueText(double percent);   // "% 4", "% 4.5"
    static QString settlementValueText();                // "30 Day"
    static QString logoAssetFor(const QString &language, bool light);

    static QWidget *buildPage();

private:
    SettingsMenuItem *_menuItem(const QString &icon, const QString &title, std::function<void()> onTap,
                                const QString &value = {}, const QColor &fg = {});
    void refreshValues();
    AppScrollArea *_scroll = nullptr;
    QWidget *_column = nullptr;
    QList<SettingsMenuItem *> _rows;
    QList<AppSwitch *> _switches;
    QWidget *_developerRow = nullptr;
    QWidget *_logo = nullptr;
    QString _logoAsset;
    AppText *_version = nullptr;
};

class PrivacyPolicyScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyPolicyScreen(QWidget *parent = nullptr);
    static QWidget *buildPage();
};

} // namespace korvel
