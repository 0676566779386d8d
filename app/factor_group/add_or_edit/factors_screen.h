#pragma once
// Step 1 of adding or editing an invoice group: the editable invoice rows. Each row is a card or,
// while edited, a form (amount through the calculator, date through the date picker, an optional
// description, the settlement term in days or months); rows are added, copied, selected, sorted
// and removed here, and nothing is written until the information step saves.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "factor_group/factor_base_controller.h"

class QVBoxLayout;

namespace korvel {

class AppButton;
class AppDatePicker;
class CustomAppBar;
class KorvelCalculatorField;
class ModalRoute;

class FactorListItem : public QWidget {
    Q_OBJECT
public:
    // Shows the row under key, at position index on the screen.
    FactorListItem(FactorBaseController *controller, quint64 key, int index, std::function<void()> onTap, std::function<void()> onCancel,
                   std::function<void()> onLongPress, QWidget *parent = nullptr);
    KorvelCalculatorField *amountField() const { return _amount; }
    AppDatePicker *datePicker() const { return _date; }
    KorvelCalculatorField *durationField() const { return _duration; }
    AppButton *saveButton() const { return _save; }
    AppButton *cancelButton() const { return _cancel; }
    QWidget *typeButton(SettlementPeriodEnum type) const { return type == SettlementPeriodEnum::daily ? _daily : _monthly; }
    // Save: validates the form; a valid row leaves edit mode and the totals are recomputed.
    bool save();
    static QString cardDateText(const QDateTime &date);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildCard();
    void buildForm();
    // The row shown, read only; an empty row once it is gone (the item is then hidden and about
    // to be deleted).
    const FactorDto &row() const;
    // Changes the row shown in place, when it is still there.
    void editRow(const std::function<void(FactorDto &)> &change) const;
    FactorBaseController *_c;
    quint64 _key;
    std::function<void()> _onTap, _onCancel, _onLongPress;
    KorvelCalculatorField *_amount = nullptr;
    AppDatePicker *_date = nullptr;
    KorvelCalculatorField *_duration = nullptr;
    AppButton *_save = nullptr;
    AppButton *_cancel = nullptr;
    QWidget *_daily = nullptr;
    QWidget *_monthly = nullptr;
    bool _showDescription = false;
};

class FactorsScreen : public QWidget {
    Q_OBJECT
public:
    explicit FactorsScreen(FactorBaseController *controller, QWidget *parent = nullptr);

    FactorBaseController *controller() const { return _c; }
    QList<FactorListItem *> items() const { return _items; }
    QString titleText() const;
    QString infoText() const;

    void onTapNewFactor();
    void onGoNext();
    // The actions of the row under key.
    void onTap(quint64 key);
    void onCancel(quint64 key);
    // Back: leaves at once, or asks first when rows would be lost.
    void onBackClicked();
    ModalRoute *openActions(quint64 key);
    ModalRoute *openDeleteFactorDialog(quint64 key);
    ModalRoute *openDeleteManyDialog();
    ModalRoute *openSortSheet();
    ModalRoute *openReport();

private:
    void rebuildList();
    void rebuildAppBar();
    FactorBaseController *_c;
    QWidget *_barHolder = nullptr;
    CustomAppBar *_bar = nullptr;
    QVBoxLayout *_list = nullptr;
    QList<FactorListItem *> _items;
};

// Asks whether to leave without saving; onYes runs when the user confirms.
ModalRoute *openLeaveFactorListDialog(QWidget *context, const QString &text, std::function<void()> onYes);

} // namespace korvel
