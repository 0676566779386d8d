#pragma once
// The first step of adding or editing a cheque group: the group's cheque rows, one editor per row,
// with adding, copying, deleting, sorting, selecting and series of rows, the totals strip, and
// Continue to the group information screen. Nothing is stored here.
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace korvel {

class AppScrollArea;

class ChequeBaseController;
class CustomAppBar;
class AddChequeListItem;
class ModalRoute;

class ChequesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChequesScreen(ChequeBaseController *controller, QWidget *parent = nullptr);

    ChequeBaseController *controller() const { return _controller; }
    QList<AddChequeListItem *> rowItems() const;
    QWidget *appBarHost() const { return _appBarHost; }

    void addNewCheque();
    void onGoNext();
    // Back, Escape and the back arrow: asks first when something would be lost.
    void onBack();
    void onSeries(quint64 key);
    ModalRoute *openSort();
    ModalRoute *openReport();
    ModalRoute *deleteRow(quint64 key);
    ModalRoute *deleteSelectedRows();

private:
    void rebuildRows();
    void rebuildAppBar();
    void cancelRow(quint64 key);
    ChequeBaseController *_controller;
    QWidget *_appBarHost = nullptr;
    CustomAppBar *_appBar = nullptr;
    QWidget *_list = nullptr;
    QVBoxLayout *_listLayout = nullptr;
    AppScrollArea *_scroll = nullptr;
};

} // namespace korvel
