#pragma once
// The confirmations of the cheques screen: deleting one row, deleting the selected rows; and the
// sort sheet of the rows. They change only the flow's rows; nothing is stored until the group is
// saved.
#include <QWidget>

namespace korvel {

class ChequeBaseController;

class DeleteChequeDialog : public QWidget {
    Q_OBJECT
public:
    DeleteChequeDialog(ChequeBaseController *controller, quint64 key, QWidget *parent = nullptr);
    void confirm();

private:
    ChequeBaseController *_controller;
    quint64 _key;
};

class DeleteManyChequeDialog : public QWidget {
    Q_OBJECT
public:
    explicit DeleteManyChequeDialog(ChequeBaseController *controller, QWidget *parent = nullptr);
    void confirm();

private:
    ChequeBaseController *_controller;
};

class ChequeListSortWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChequeListSortWidget(ChequeBaseController *controller, QWidget *parent = nullptr);
    void submit();

private:
    void refresh();
    ChequeBaseController *_controller;
    QList<QWidget *> _tiles;
};

} // namespace korvel
