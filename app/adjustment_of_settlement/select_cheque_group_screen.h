#pragma once
// The full-window cheque picker, "/selectChequeGroupScreen": every cheque group as a card, with
// the app bar's search over the settlement's cheque search text.
#include "adjustment_of_settlement/select_group_screen_base.h"

namespace korvel {

class SelectChequeGroupScreen : public SelectGroupScreenBase {
    Q_OBJECT
public:
    explicit SelectChequeGroupScreen(QWidget *parent = nullptr);
    static QWidget *buildPage();

protected:
    void load() override;
    QString &searchText() override;
    QList<QWidget *> makeCards() override;
    void choose(const QString &uuid) override;
};

} // namespace korvel
