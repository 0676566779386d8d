#pragma once
// The confirmations that delete cheque groups from the list: one group (by its uuid, whatever
// position it has by then) or the ticked groups. Both act through the list controller and tell
// the user what happened, a partial bulk delete included.
#include <QStringList>
#include <QWidget>
#include <functional>

namespace korvel {

class ChequeGroupListController;
class SubmitCancelButtons;

class DeleteChequeGroupDialog : public QWidget {
    Q_OBJECT
public:
    DeleteChequeGroupDialog(ChequeGroupListController *controller, QString groupId, const QString &groupName,
                            std::function<void()> afterClose = {}, QWidget *parent = nullptr);
    SubmitCancelButtons *buttons() const { return _buttons; }
    void submit();

private:
    ChequeGroupListController *_controller;
    QString _groupId;
    std::function<void()> _afterClose;
    SubmitCancelButtons *_buttons = nullptr;
};

class DeleteManyGroupDialog : public QWidget {
    Q_OBJECT
public:
    DeleteManyGroupDialog(ChequeGroupListController *controller, QStringList groupIds, QWidget *parent = nullptr);
    SubmitCancelButtons *buttons() const { return _buttons; }
    void submit();

private:
    ChequeGroupListController *_controller;
    QStringList _groupIds;
    SubmitCancelButtons *_buttons = nullptr;
};

} // namespace korvel
