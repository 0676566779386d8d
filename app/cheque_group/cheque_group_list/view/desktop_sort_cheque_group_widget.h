#pragma once
// The sort control of the cheque group grid: eight keys two to a row, the direction, Cancel and
// Submit Changes. The choice lives in the list controller; only Submit Changes reloads with it.
#include <QWidget>

namespace korvel {

class ChequeGroupListController;
class AppButton;

class DesktopSortChequeGroupWidget : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSortChequeGroupWidget(ChequeGroupListController *controller, QWidget *parent = nullptr);
    void submit();
    void cancel();

private:
    void refresh();
    ChequeGroupListController *_controller;
    QList<QPair<QWidget *, int>> _keyTiles; // tile, sort value (-1: none)
    QList<QPair<QWidget *, bool>> _directionTiles;
};

} // namespace korvel
