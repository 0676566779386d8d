#pragma once
// What the two full-window pickers share: the app bar with its search mode (the search reloads
// 700 ms after the last change), the load status, and the group cards in one column on windows
// narrower than 640 or in a grid of cards at most 500 wide otherwise. A tapped card fills the
// settlement slot of its kind and goes back.
#include <QTimer>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QStackedLayout;

namespace korvel {

class AppScrollArea;

class AdjustmentOfSettlementController;
class CustomAppBar;

class SelectGroupScreenBase : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchDelayMs = 700;
    static constexpr int narrowBelow = 640;

    CustomAppBar *appBar() const { return _bar; }
    // "spinner", "cards" or "retry".
    QString shownState() const;
    // Cards per row for a width: 1 below 640, else as many 500-wide cards as fit.
    static int columnsFor(int width);
    int columns() const { return _columns; }
    QList<QWidget *> cards() const { return _cards; }
    // The frame's back action: leaves search mode first, else the screen.
    void back();
    void setSearching(bool searching);
    void searchChanged(const QString &text);

protected:
    SelectGroupScreenBase(AdjustmentOfSettlementController *controller, const QString &title, const QString &hint,
                          QWidget *parent);
    void finishSetup();
    void showStatus(bool loading, bool failed);
    void rebuildCards();
    void tapped(const QString &uuid);
    void resizeEvent(QResizeEvent *event) override;

    virtual void load() = 0;
    virtual QString &searchText() = 0;
    virtual QList<QWidget *> makeCards() = 0;
    virtual void choose(const QString &uuid) = 0;

    // Held as a QPointer: the settlement page owns it.
    QPointer<AdjustmentOfSettlementController> _c;

private:
    void placeCards();
    CustomAppBar *_bar = nullptr;
    QStackedLayout *_stack = nullptr;
    QWidget *_spinner = nullptr;
    QWidget *_retry = nullptr;
    AppScrollArea *_scroll = nullptr;
    QWidget *_grid = nullptr;
    QGridLayout *_gridLayout = nullptr;
    QList<QWidget *> _cards;
    int _columns = 0;
    QTimer _debounce;
};

} // namespace korvel
