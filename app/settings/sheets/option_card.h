#pragma once
// The choices of the settings sheets. OptionCard: a radio row in a card with rounded corners
// (12), tinted and bordered (2) in the primary green when selected, with a neutral border
// otherwise. CheckChoice: a flat button with a check mark before the text of the current choice.
#include <QAbstractButton>
#include <functional>

namespace korvel {

class OptionCard : public QAbstractButton {
    Q_OBJECT
public:
    OptionCard(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _selected = false;
};

class CheckChoice : public QAbstractButton {
    Q_OBJECT
public:
    CheckChoice(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _selected = false;
};

} // namespace korvel
