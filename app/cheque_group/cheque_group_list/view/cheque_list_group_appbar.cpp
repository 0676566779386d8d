/*
 * Supplies the cheque texts of the shared group list app bar: the title, the count label and the
 * add button's text, each read from the current localization when it is asked for.
 */
#include "cheque_group/cheque_group_list/view/cheque_list_group_appbar.h"

#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "generated/l10n.h"

namespace korvel {

ChequeListGroupAppbar::ChequeListGroupAppbar(ChequeGroupListController *controller, GroupListAppBarActions actions,
                                             QWidget *parent)
    : GroupListAppBar(controller, std::move(actions), QStringLiteral("chequeListGroupAppbar"), parent)
{
    // Called here, after the base is built, so the virtual text calls that rebuild makes reach
    // this class's overrides.
    rebuild();
}

QString ChequeListGroupAppbar::listTitle() const { return S::current().chequeHead(); }

QString ChequeListGroupAppbar::countText(int count) const
{
    // A count of 12 gives "12 " followed by the localized cheque group word.
    return QString::number(count) + QLatin1Char(' ') + S::current().chequeGroup();
}

QString ChequeListGroupAppbar::addText() const { return S::current().addNewCheque(); }

} // namespace korvel
