#pragma once
// A choice tile of the sort sheets and pickers: tinted with an accent border when chosen, a divider border
// otherwise; a tap runs its action.
#include <QWidget>
#include <functional>

namespace korvel {

class AppRadioMark;

class ChoiceTile : public QWidget {
    Q_OBJECT
public:
    // With withRadioMark a radio mark stands before the text and is on while the tile is chosen.
    ChoiceTile(const QString &text, std::function<void()> onTap, QWidget *parent = nullptr, bool withRadioMark = false);
    void setChosen(bool chosen);
    bool chosen() const { return _chosen; }
    void tap();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    std::function<void()> _onTap;
    bool _chosen = false;
    AppRadioMark *_radio = nullptr;
};

} // namespace korvel
