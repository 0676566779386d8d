#pragma once
// The full-window invoice picker, "/selectFactorGroupScreen": every invoice group as a card, with
// the app bar's search over the settlement's invoice search text.
#include "adjustment_of_settlement/select_group_screen_base.h"

namespace korvel {

class SelectFactorGroupScreen : public SelectGroupScreenBase {
    Q_OBJECT
public:
    explicit SelectFactorGroupScreen(QWidget *parent = nullptr);
    static QWidget *buildPage();

protected:
    void load() override;
    QString &searchText() override;
    QList<QWidget *> makeCards() override;
    void choose(const QString &uuid) override;
};

} // namespace korvel
