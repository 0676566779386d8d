#pragma once
// The app bar of the cheque group list: the group lists' shared bar with the title "Cheque Header",
// the count as "12 Cheque Group", and the "Add New Cheque" button on the hot key cheque_group_new.
#include "group_list/group_list_app_bar.h"

namespace korvel {

class ChequeListGroupAppbar final : public GroupListAppBar<ChequeGroupListController> {
    Q_OBJECT
public:
    ChequeListGroupAppbar(ChequeGroupListController *controller, GroupListAppBarActions actions, QWidget *parent = nullptr);

protected:
    QString listTitle() const override;
    QString countText(int count) const override;
    QString addText() const override;
    QString addHotKey() const override { return QStringLiteral("cheque_group_new"); }
    QString addObjectName() const override { return QStringLiteral("addNewCheque"); }
};

} // namespace korvel
