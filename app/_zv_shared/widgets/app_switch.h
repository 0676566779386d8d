#pragma once
// A labelled switch row: an optional icon, the title with an optional two-line subtitle, and an
// iOS-style switch. The row shows the value it is given; a tap reports the new value through
// onChanged and the owner sets it (so a refused change does not flip the switch).
#include <QAbstractButton>
#include <functional>

namespace korvel {

class AppText;
class SvgIcon;

// The switch itself: a rounded track with a round thumb.
class AppToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppToggle(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {51, 31}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void nextCheckState() override {} // the owner decides the value
};

class AppSwitch : public QWidget {
    Q_OBJECT
public:
    AppSwitch(const QString &title, bool value, std::function<void(bool)> onChanged, const QString &icon = {},
              const QString &subtitle = {}, QWidget *parent = nullptr);

    bool value() const;
    void setValue(bool value);
    AppToggle *toggle() const { return _toggle; }
    AppText *titleText() const { return _title; }
    AppText *subtitleText() const { return _subtitle; }
    SvgIcon *icon() const { return _icon; }
    // Items centred vertically, or aligned to the top when both an icon and a subtitle show.
    Qt::Alignment itemAlignment() const { return _alignment; }

private:
    AppToggle *_toggle;
    AppText *_title;
    AppText *_subtitle = nullptr;
    SvgIcon *_icon = nullptr;
    std::function<void(bool)> _onChanged;
    Qt::Alignment _alignment;
};

} // namespace korvel
