#pragma once
// One cheque row of the cheques screen: a read view (position, amount, due date, start date,
// description; a selection box in selection mode) or an edit form (amount through the calculator,
// due date and start date through the date picker, description, Cancel and Save). The form writes
// the row as the user types; Save validates and closes it.
#include <QPointer>

#include "_zv_shared/date_picker/app_date_picker.h"
#include <QTimer>
#include <QWidget>
#include <functional>

namespace korvel {

class ChequeBaseController;
class KorvelCalculatorField;
class AppTextField;

struct AddChequeListItemActions {
    std::function<void(quint64 key)> save, cancel, tap, select, copy, series, edit, remove;
};

class AddChequeListItem : public QWidget {
    Q_OBJECT
public:
    AddChequeListItem(ChequeBaseController *controller, quint64 key, int position, AddChequeListItemActions actions,
                      QWidget *parent = nullptr);

    quint64 key() const { return _key; }
    bool isEditForm() const { return _amount != nullptr; }
    KorvelCalculatorField *amountField() const { return _amount; }
    AppDatePicker *dateField() const { return _date; }
    AppTextField *descriptionField() const { return _description; }
    // Validates and saves the form: false, leaving the row open, when a field is not valid.
    bool save();
    // The row's actions menu (also opened by a long press or a right click).
    QMenu *showActionsSheet(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void buildReadView();
    void buildEditForm();
    ChequeBaseController *_controller;
    quint64 _key;
    int _position;
    AddChequeListItemActions _actions;
    KorvelCalculatorField *_amount = nullptr;
    AppDatePicker *_date = nullptr;
    AppDatePickerController _dateController;
    AppTextField *_description = nullptr;
    QTimer _longPress;
    bool _longPressed = false;
    bool _descriptionShown = false;
};

} // namespace korvel
