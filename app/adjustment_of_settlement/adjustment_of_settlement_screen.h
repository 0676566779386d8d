#pragma once
// Home page 2: one cheque group beside one invoice group. An empty slot opens the picker dialog
// of its kind; a filled slot shows the group's card with a clear button. Calculate, enabled while
// both slots are filled, opens the settlement result. On every return to the page, and before
// calculating, the chosen groups are read again from the store, so a group deleted elsewhere
// leaves its slot empty and an edited one is shown as stored.
#include <QWidget>

namespace korvel {

class AdjustmentOfSettlementController;
class AppButton;
class ModalRoute;

class AdjustmentOfSettlementScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentOfSettlementScreen(QWidget *parent = nullptr);
    // Puts the page in the home screen's third place.
    static void registerPage();
    // The page's own controller: a child of the page, so it ends when the page goes.
    AdjustmentOfSettlementController *controller() const { return _c; }
    // The controller of the settlement page open in the main window, none when none is (the
    // full-window pickers choose into it).
    static AdjustmentOfSettlementController *openController();

    AppButton *calculateButton() const { return _calculate; }
    QWidget *chequeSlot() const { return _chequeSlot; }
    QWidget *factorSlot() const { return _factorSlot; }
    QWidget *appBar() const { return _appBar; }
    ModalRoute *openChequePicker();
    ModalRoute *openFactorPicker();
    ModalRoute *openResult();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildSlots();
    QWidget *emptySlot(const QString &text, std::function<void()> onTap);
    QWidget *filledSlot(QWidget *card, std::function<void()> onClear);

    AdjustmentOfSettlementController *_c;
    QWidget *_appBar = nullptr;
    AppButton *_calculate = nullptr;
    QWidget *_chequeSlot = nullptr;
    QWidget *_factorSlot = nullptr;
};

} // namespace korvel
