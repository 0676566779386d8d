#pragma once
// One row of the settings pages: an icon (18), a title, an optional value in the secondary text
// colour and a forward arrow (15), with 20 of space above and below and a divider under it. The
// whole row is one button.
#include <QAbstractButton>
#include <QColor>
#include <functional>

namespace korvel {

class AppText;
class SvgIcon;

struct SettingsMenuItemOptions {
    QString value;
    QColor foreGroundColor; // title and arrow; none: the theme's
    QColor iconColor;       // none: the foreground colour, else the theme's
};

class SettingsMenuItem : public QAbstractButton {
    Q_OBJECT
public:
    using Options = SettingsMenuItemOptions;
    SettingsMenuItem(const QString &icon, const QString &title, std::function<void()> onTap, Options options = {},
                     QWidget *parent = nullptr);

    QString title() const;
    QString value() const;
    void setValue(const QString &value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    AppText *_title;
    AppText *_value;
    SvgIcon *_arrow;
};

// A section caption of the settings pages: small body text in the secondary colour over a divider.
QWidget *settingsSectionLabel(const QString &text);

} // namespace korvel
