#pragma once
// Icons drawn from "assets/icons/<name>.svg": SvgIcon tints the picture with one colour (by default
// the titleSmall text colour), SvgIconButton makes it tappable with an optional caption and a red
// count badge.
#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>

#include "_zv_shared/themes/app_theme.h"

namespace korvel {

class AppText;

class SvgIcon : public QWidget {
    Q_OBJECT
public:
    // size none: 20 wide, the height following the picture's proportions.
    explicit SvgIcon(const QString &name, std::optional<qreal> size = std::nullopt, QColor color = {},
                     bool keepAssetColors = false, QWidget *parent = nullptr);

    QString name() const { return _name; }
    void setName(const QString &name);
    void setColor(const QColor &c);
    // The colour the picture is painted in, or an invalid colour when it keeps its own.
    QColor effectiveColor() const;
    // Whether the asset could be read.
    bool isLoaded() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _name;
    std::optional<qreal> _size;
    QColor _color;
    bool _keepAssetColors;
};

class SvgIconButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        QColor color;
        std::optional<qreal> size;       // none: 22
        std::optional<QMargins> padding; // none: 16 on every side (start/end follow the direction)
        QString label;
        std::optional<TextStyle> labelStyle;
        std::optional<int> badgeCount;
    };

    SvgIconButton(const QString &icon, std::function<void()> onTap, Options options, QWidget *parent = nullptr);
    SvgIconButton(const QString &icon, std::function<void()> onTap, QWidget *parent = nullptr)
        : SvgIconButton(icon, std::move(onTap), Options{}, parent) {}

    void setBadgeCount(std::optional<int> count);
    // The badge text: empty when no badge shows, the count below 100, "+99" from 100 on.
    QString badgeText() const;
    // Where the badge is drawn, in this widget's coordinates (empty when there is none).
    QRect badgeRect() const;
    SvgIcon *icon() const { return _icon; }
    AppText *labelText() const { return _label; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    SvgIcon *_icon;
    AppText *_label = nullptr;
    std::optional<int> _badge;
    std::function<void()> _onTap;
    bool _hovered = false;
};

} // namespace korvel
