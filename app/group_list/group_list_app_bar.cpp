/*
 * Builds a group list's app bar from the controller's selection state and the kind's texts,
 * replacing the whole CustomAppBar on every selection or group-count change. The constructor only
 * sets up an empty layout and the two connections, so the first bar appears on the first rebuild.
 * The template is compiled here for the cheque and invoice controllers only, matching the header's
 * extern declarations.
 */
#include "group_list/group_list_app_bar.h"

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "factor_group/factor_group_list_controller.h"
#include "generated/l10n.h"

#include <QVBoxLayout>

namespace korvel {

namespace {

// Outlined button with an 18px icon: without a colour only the icon is tinted, in the primary
// colour; with one, the icon, the text and the border all take it.
AppButton *outlinedIconButton(const QString &icon, const QString &text, std::function<void()> onTap, QColor color = {})
{
    const AppTheme &t = appTheme();
    AppButtonOptions o;
    o.type = ButtonType::outlined;
    o.startIcon = kitIcon(icon, 18, color.isValid() ? color : t.colors().primaryColor);
    if (color.isValid()) {
        o.textStyle = t.textStyle(AppTextEnum::titleMedium).withColor(color);
        o.borderColor = color;
    }
    return new AppButton(std::move(onTap), text, o);
}

} // namespace

template <typename Controller>
GroupListAppBar<Controller>::GroupListAppBar(Controller *controller, GroupListAppBarActions actions,
                                             const QString &objectName, QWidget *parent)
    : QWidget(parent), _controller(controller), _actions(std::move(actions))
{
    setObjectName(objectName);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    QObject::connect(controller, &GroupListSignals::selectionChanged, this, [this] { rebuild(); });
    QObject::connect(controller, &GroupListSignals::groupCountChanged, this, [this] { rebuild(); });
}

template <typename Controller>
QString GroupListAppBar<Controller>::titleText() const
{
    return _controller->selectionMode() ? S::current().selected(_controller->selectedCount()) : listTitle();
}

template <typename Controller>
QString GroupListAppBar<Controller>::countText() const
{
    const std::optional<int> n = _controller->groupCount();
    // A known count of zero is treated like an unknown one, so an empty list shows no count; a
    // count of 5 gives the kind's text for 5.
    return n && *n != 0 ? countText(*n) : QString();
}

template <typename Controller>
void GroupListAppBar<Controller>::rebuild()
{
    const S &s = S::current();
    const AppTheme &t = appTheme();
    // _bar is null only before the first rebuild.
    if (_bar) {
        // Out of the tree at once (a button of the old bar may be running this).
        _bar->hide();
        _bar->setParent(nullptr);
        _bar->deleteLater();
    }
    CustomAppBarOptions o;
    o.title = titleText();
    // The count is a title action indented 16px from the title, added only when its text is not
    // empty.
    if (const QString count = countText(); !count.isEmpty()) {
        AppTextOptions co;
        co.type = AppTextEnum::titleSmall;
        co.style = t.textStyle(AppTextEnum::titleSmall).withWeight(400);
        auto *text = new AppText(count, co);
        text->setObjectName(QStringLiteral("groupCount"));
        text->setContentsMargins(16, 0, 0, 0);
        o.titleActions << text;
    }
    if (!_controller->selectionMode()) {
        auto *sort = kitIconButton(QStringLiteral("Sort"), _actions.sort, 22);
        sort->setObjectName(QStringLiteral("sort"));
        sort->setToolTip(s.sort());
        AppButtonOptions ao;
        // The add button carries the kind's hot-key id, and the sort icon runs the page's sort
        // action.
        ao.hotKeyId = addHotKey();
        auto *add = new AppButton(_actions.add, addText(), ao);
        add->setObjectName(addObjectName());
        o.actions = {sort, add};
    } else {
        Controller *c = _controller;
        // The close button only clears the selection through the controller; clearing it raises
        // selectionChanged, which redraws this bar in normal mode.
        auto *close = kitIconButton(QStringLiteral("close"), [c] { c->clearSelection(); }, 22);
        close->setObjectName(QStringLiteral("closeSelection"));
        o.leading = close;
        auto *pdf = outlinedIconButton(QStringLiteral("Print"), s.pdfExport(), _actions.print);
        pdf->setObjectName(QStringLiteral("pdfExport"));
        auto *report = outlinedIconButton(QStringLiteral("Report"), s.report(), _actions.report);
        report->setObjectName(QStringLiteral("report"));
        auto *del = outlinedIconButton(QStringLiteral("Delete"), s.delete_(), _actions.remove, t.colors().errorColor);
        del->setObjectName(QStringLiteral("deleteSelected"));
        o.actions = {pdf, report, del};
    }
    // The old bar has already left the layout above, so the layout only ever holds one bar.
    _bar = new CustomAppBar(o, this);
    layout()->addWidget(_bar);
}

// Explicit instantiations for the two controllers the header declares extern; any other controller
// type would not link.
template class GroupListAppBar<ChequeGroupListController>;
template class GroupListAppBar<FactorGroupListController>;

} // namespace korvel
