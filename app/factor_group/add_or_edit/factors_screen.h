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
    FactorListItem(FactorBaseController *controller, int index, std::function<void()> onTap, std::function<void()> onCancel,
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
    FactorDto &row() const { return _c->factorAt(_index); }
    FactorBaseController *_c;
    int _index;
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
    void onTap(int index);
    void onCancel(int index);
    // Back: leaves at once, or asks first when rows would be lost.
    void onBackClicked();
    ModalRoute *openActions(int index);
    ModalRoute *openDeleteFactorDialog(int index);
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
