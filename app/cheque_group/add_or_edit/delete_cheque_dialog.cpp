/*
 * Provides the cheques screen's modal content: a confirmation to delete one row, a confirmation to
 * delete the selected rows, and a sort sheet. Both confirmations share one layout of title,
 * message, and Yes and Cancel buttons. Each confirm closes its own route first and then asks the
 * controller to remove rows. The sort sheet writes the sort key and direction straight into the
 * controller on every tile tap. It calls sortCheques only on submit.
 */
#include "cheque_group/add_or_edit/delete_cheque_dialog.h"

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_row.h"
#include "_zv_shared/widgets/choice_tile.h"
#include "generated/l10n.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Closes the modal route that hosts w. Nothing happens when w is not inside one.
void closeRoute(QWidget *w)
{
    if (ModalRoute *r = ModalRoute::of(w))
        r->close();
}

// Lays out the title, the message, a Yes button on the error colour and a Cancel button into self.
// Cancel closes the route by itself. Yes only runs onYes, so each caller's confirm does its own
// closing.
void confirmBody(QWidget *self, const QString &title, const QString &message, std::function<void()> onYes)
{
    const S &s = S::current();
    const AppTheme &t = appTheme();
    auto *col = new QVBoxLayout(self);
    col->setContentsMargins(20, 20, 20, 16);
    col->setSpacing(14);
    AppTextOptions to;
    to.style = t.textStyle(AppTextEnum::titleMedium).withWeight(700);
    to.textAlign = Qt::AlignHCenter;
    col->addWidget(new AppText(title, to, self));
    AppTextOptions mo;
    mo.type = AppTextEnum::bodyMedium;
    mo.textAlign = Qt::AlignHCenter;
    auto *m = new AppText(message, mo, self);
    m->setObjectName(QStringLiteral("message"));
    col->addWidget(m);
    auto *row = new QHBoxLayout;
    AppButtonOptions yo;
    yo.backgroundColor = t.colors().errorColor;
    auto *yes = new AppButton(std::move(onYes), s.yes(), yo, self);
    yes->setObjectName(QStringLiteral("yes"));
    auto *cancel = AppButton::outlined([self] { closeRoute(self); }, s.cancel(), {}, self);
    cancel->setObjectName(QStringLiteral("cancel"));
    row->addWidget(yes, 1);
    row->addWidget(cancel, 1);
    col->addLayout(row);
}

} // namespace

DeleteChequeDialog::DeleteChequeDialog(ChequeBaseController *controller, quint64 key, QWidget *parent)
    : QWidget(parent), _controller(controller), _key(key)
{
    setObjectName(QStringLiteral("deleteChequeDialog"));
    const S &s = S::current();
    // The row may be missing. The message then shows an amount of 0 and "-" in place of the date.
    const AddChequeItemDto *row = controller->rowByKey(key);
    const QString amount = ChequeGroupRow::amountText(row ? row->price : 0);
    // A set date is in epoch milliseconds and is shown as a Jalali date without the day.
    const QString date = row && row->date ? DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromMsecsSinceEpoch(*row->date))
                                          : QStringLiteral("-");
    confirmBody(this, s.deleteCheque(), s.deleteChequeWithPrice(amount, date), [this] { confirm(); });
}

void DeleteChequeDialog::confirm()
{
    // The route closes before the controller removes the row.
    closeRoute(this);
    _controller->removeCheque(_key);
}

DeleteManyChequeDialog::DeleteManyChequeDialog(ChequeBaseController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("deleteManyChequeDialog"));
    const S &s = S::current();
    const int n = controller->selectedCount();
    // The title reads as the delete label, the selected count and the cheque label, for example
    // "<delete> 2 <cheque>". The count also goes into the message.
    confirmBody(this, s.delete_() + QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ') + s.cheque(),
                s.sureToDeleteChequeItems(n), [this] { confirm(); });
}

void DeleteManyChequeDialog::confirm()
{
    closeRoute(this);
    _controller->removeSelected();
}

ChequeListSortWidget::ChequeListSortWidget(ChequeBaseController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("chequeListSort"));
    const S &s = S::current();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(10);
    col->addWidget(AppText::titleLarge(s.sort(), {}, this));
    col->addWidget(AppText::labelLarge(s.sortBasedOn(), {}, this));
    auto *keys = new QHBoxLayout;
    // Tiles are appended in a fixed order: price, date, ascending, descending. refresh relies on
    // indices 0 to 3 matching that order.
    for (const ListSortType type : {ListSortType::price, ListSortType::date}) {
        // A tap writes the choice into the controller at once and re-marks the tiles. The rows are
        // re-sorted only on submit.
        auto *tile = new ChoiceTile(type == ListSortType::price ? s.price() : s.date(), [this, type] {
            _controller->sortType = type;
            refresh();
        }, this);
        tile->setObjectName(type == ListSortType::price ? QStringLiteral("sortPrice") : QStringLiteral("sortDate"));
        keys->addWidget(tile, 1);
        _tiles << tile;
    }
    col->addLayout(keys);
    col->addWidget(AppText::labelLarge(s.typeOfSort(), {}, this));
    auto *dirs = new QHBoxLayout;
    for (const bool asc : {true, false}) {
        auto *tile = new ChoiceTile(asc ? s.Acsending() : s.Decsending(), [this, asc] {
            _controller->isAscending = asc;
            refresh();
        }, this);
        tile->setObjectName(asc ? QStringLiteral("ascending") : QStringLiteral("descending"));
        dirs->addWidget(tile, 1);
        _tiles << tile;
    }
    col->addLayout(dirs);
    auto *submitButton = AppButton::filled([this] { submit(); }, s.submitChanges(), {}, this);
    submitButton->setObjectName(QStringLiteral("submit"));
    col->addWidget(submitButton);
    refresh();
}

void ChequeListSortWidget::refresh()
{
    // Exactly one tile in each pair is marked as chosen, based on the controller's current values.
    const auto t = _controller->sortType;
    static_cast<ChoiceTile *>(_tiles[0])->setChosen(t == ListSortType::price);
    static_cast<ChoiceTile *>(_tiles[1])->setChosen(t == ListSortType::date);
    static_cast<ChoiceTile *>(_tiles[2])->setChosen(_controller->isAscending);
    static_cast<ChoiceTile *>(_tiles[3])->setChosen(!_controller->isAscending);
}

void ChequeListSortWidget::submit()
{
    // The controller pointer is kept in a local so it is not read through this after the route is
    // closed.
    ChequeBaseController *c = _controller;
    closeRoute(this);
    c->sortCheques(c->sortType);
}

} // namespace korvel
