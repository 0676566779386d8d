/*
 * Shows one cheque of the flow's controller, either as a read-only card or as an editable form,
 * and finds that cheque again by its key on every use. The constructor picks the view from the
 * row's isEditing flag. In the form, each field writes straight into the controller's row as it
 * changes. save() validates the amount and date before it hands the key to the save action and
 * then to the controller. In read view a left press starts a 600 ms timer: if the timer fires
 * first, the actions menu opens and the release no longer counts as a tap, and the row's selection
 * state decides the painted border and fill.
 */
#include "cheque_group/add_or_edit/add_cheque_list_item.h"

#include "_zv_shared/widgets/app_check_box.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/validation/form_validation_utils.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_row.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "model/currency_enum.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "utils/ui_language.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace korvel {

namespace {

// Any UI language other than "fa" falls back to "en" for the date pickers' locale.
QString uiLocale() { return currentUiLanguage() == QLatin1String("fa") ? QStringLiteral("fa") : QStringLiteral("en"); }

} // namespace

AddChequeListItem::AddChequeListItem(ChequeBaseController *controller, quint64 key, int position,
                                     AddChequeListItemActions actions, QWidget *parent)
    : QWidget(parent), _controller(controller), _key(key), _position(position), _actions(std::move(actions))
{
    // Rows are named by position, e.g. position 2 gives "chequeRow2", so rows at different
    // positions get different names.
    setObjectName(QStringLiteral("chequeRow%1").arg(position));
    // Single-shot 600 ms timer that measures a long press; mouseReleaseEvent stops it, so it only
    // fires while the button is held that long.
    _longPress.setSingleShot(true);
    _longPress.setInterval(600);
    connect(&_longPress, &QTimer::timeout, this, [this] {
        // Set before the menu opens so that the release which follows is not also taken as a tap.
        _longPressed = true;
        showActionsSheet(QCursor::pos());
    });
    // The row is looked up by key, not kept as a pointer; a key the controller no longer has gives
    // null, and both builders then return without adding anything.
    const AddChequeItemDto *row = _controller->rowByKey(_key);
    // Starts true only for a row that already has a description, so the form opens with the
    // description field rather than the "+" link.
    _descriptionShown = row && !row->description.isEmpty();
    if (row && row->isEditing)
        buildEditForm();
    else
        buildReadView();
}

void AddChequeListItem::buildReadView()
{
    const AddChequeItemDto *row = _controller->rowByKey(_key);
    if (!row)
        return;
    const S &s = S::current();
    const AppTheme &t = appTheme();
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(14, 10, 14, 10);
    outer->setSpacing(12);
    if (_controller->isSelectionMode()) {
        // Shows the row's tick; a tap on the row toggles it.
        auto *box = new AppCheckBox(row->isSelected, 20, this);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setObjectName(QStringLiteral("selectionBox"));
        outer->addWidget(box);
    }
    AppTextOptions bo;
    bo.type = AppTextEnum::labelLarge;
    bo.textAlign = Qt::AlignHCenter;
    // Position is zero-based, the badge one-based: position 0 reads "1".
    auto *badge = new AppText(QString::number(_position + 1), bo, this);
    badge->setObjectName(QStringLiteral("position"));
    badge->setFixedWidth(28);
    outer->addWidget(badge);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    auto *line = new QHBoxLayout;
    AppTextOptions ao;
    ao.type = AppTextEnum::titleMedium;
    ao.style = t.textStyle(AppTextEnum::titleMedium).withColor(t.colors().amountColor).withWeight(700);
    // The currency name comes from the global default currency, not from the row.
    auto *amount = new AppText(ChequeGroupRow::amountText(row->price) + QLatin1Char(' ') +
                                   currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency()),
                               ao, this);
    amount->setObjectName(QStringLiteral("amount"));
    line->addWidget(amount);
    line->addSpacing(16);
    auto *dates = new QVBoxLayout;
    // A row without a due date leaves the date column empty.
    if (row->date) {
        auto *d = AppText::bodyMedium(DateTimeUtils::getFullDateFormat(JalaliDate::fromMsecsSinceEpoch(*row->date)), {}, this);
        d->setObjectName(QStringLiteral("dueDate"));
        dates->addWidget(d);
    }
    // The start-date line appears only in advanced mode and only when the row has a start date.
    if (_controller->isAdvanced && row->offsetDate)
        dates->addWidget(AppText::bodySmall(s.offestDate() + QStringLiteral(" : ") +
                                                DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromMsecsSinceEpoch(*row->offsetDate)),
                                            {}, this));
    line->addLayout(dates, 1);
    col->addLayout(line);
    if (_descriptionShown) {
        AppTextOptions dopt;
        dopt.type = AppTextEnum::bodySmall;
        dopt.maxLines = 1;
        dopt.overflow = TextOverflow::ellipsis;
        auto *d = new AppText(row->description, dopt, this);
        d->setObjectName(QStringLiteral("description"));
        col->addWidget(d);
    }
    outer->addLayout(col, 1);
    setCursor(Qt::PointingHandCursor);
}

void AddChequeListItem::buildEditForm()
{
    AddChequeItemDto *row = _controller->rowByKey(_key);
    if (!row)
        return;
    const S &s = S::current();
    // Key and controller are copied for the lambdas below, which look the row up again on each
    // change rather than holding a pointer to it.
    const quint64 key = _key;
    ChequeBaseController *c = _controller;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(6);
    auto *head = new QHBoxLayout;
    AppTextOptions bo;
    bo.type = AppTextEnum::labelLarge;
    head->addWidget(new AppText(QString::number(_position + 1), bo, this));
    head->addStretch(1);
    col->addLayout(head);

    col->addWidget(AppText::labelLarge(s.chequePrice(), {}, this));
    KorvelCalculatorFieldOptions ao;
    ao.value = row->price;
    ao.hintText = s.submitChequePrice();
    // autoShow is set only while the row's price is still zero.
    ao.autoShow = row->price == 0;
    ao.validator = [](const QString &text) { return FormValidationUtils::requiredAmount().validate(text); };
    ao.onChanged = [this, c, key](std::optional<double> v) {
        // Empty and non-finite values (NaN, infinity) are dropped, so the row keeps its last good
        // price.
        if (!v || !std::isfinite(*v))
            return;
        if (auto *r = c->rowByKey(key))
            r->price = *v;
        if (_amount)
            _amount->clearFocus();
        // Amount first, then the due date: the picker follows unless the row was closed meanwhile.
        if (KorvelGlobal::instance()->isAutoCalculatorAndCalendar())
            QTimer::singleShot(AppDatePicker::openDelayMs, this, [this, c, key] {
                // The row is looked up again when the delay ends: if it was removed or left edit
                // mode meanwhile, or the date field is missing, the picker stays closed.
                const AddChequeItemDto *r = c->rowByKey(key);
                if (r && r->isEditing && _date)
                    _dateController.openDatePicker();
            });
    };
    _amount = new KorvelCalculatorField(ao, this);
    _amount->setObjectName(QStringLiteral("amountField"));
    col->addWidget(_amount);

    col->addWidget(AppText::labelLarge(s.chequeDate(), {}, this));
    AppDatePickerOptions dopt;
    dopt.locale = uiLocale();
    dopt.hintText = s.selectChequeDate();
    // A row without a date starts the picker empty.
    if (row->date)
        dopt.initialDate = QDateTime::fromMSecsSinceEpoch(*row->date);
    dopt.validator = [](const QString &text) { return FormValidationUtils::required().validate(text); };
    // A cleared date (nullopt) is ignored, so the row keeps its previous date.
    dopt.onChanged = [c, key](const std::optional<QDateTime> &d) {
        if (!d)
            return;
        if (auto *r = c->rowByKey(key))
            r->date = d->toMSecsSinceEpoch();
    };
    _date = new AppDatePicker(dopt, this);
    _date->setObjectName(QStringLiteral("dateField"));
    _dateController.bind(_date);
    col->addWidget(_date);

    // The start-date field is built only in advanced mode for rows that already have a start date;
    // it has no validator, and save() does not check it.
    if (c->isAdvanced && row->offsetDate) {
        col->addWidget(AppText::labelLarge(s.offsetDate(), {}, this));
        AppDatePickerOptions oo;
        oo.locale = uiLocale();
        oo.hintText = s.selectChequeDate();
        oo.title = s.offsetDate();
        oo.initialDate = QDateTime::fromMSecsSinceEpoch(*row->offsetDate);
        oo.onChanged = [c, key](const std::optional<QDateTime> &d) {
            if (!d)
                return;
            if (auto *r = c->rowByKey(key))
                r->offsetDate = d->toMSecsSinceEpoch();
        };
        auto *offset = new AppDatePicker(oo, this);
        offset->setObjectName(QStringLiteral("offsetField"));
        col->addWidget(offset);
    }

    auto *descHost = new QWidget(this);
    auto *dl = new QVBoxLayout(descHost);
    dl->setContentsMargins(0, 0, 0, 0);
    // Builds the description label and field inside descHost on the first call; later calls return
    // at once because _description is then set. It first deletes descHost's direct child widgets,
    // so the "+" link is replaced by the label and field.
    auto showDescription = [this, descHost, dl, c, key, s]() {
        if (_description)
            return;
        qDeleteAll(descHost->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
        _descriptionShown = true;
        dl->addWidget(AppText::labelLarge(s.description(), {}, descHost));
        AppTextFieldOptions fo;
        fo.hintText = s.typeHere();
        fo.maxLines = 4;
        fo.minLines = 1;
        fo.showCounter = false;
        if (auto *r = c->rowByKey(key))
            fo.initialValue = r->description;
        fo.onChanged = [c, key](const QString &text) {
            if (auto *r = c->rowByKey(key))
                r->description = text;
        };
        _description = new AppTextField(fo, descHost);
        _description->setObjectName(QStringLiteral("descriptionField"));
        dl->addWidget(_description);
    };
    if (_descriptionShown) {
        showDescription();
    } else {
        auto *link = AppButton::flat(showDescription, QStringLiteral("+ ") + s.addDescription(), {}, descHost);
        link->setObjectName(QStringLiteral("addDescription"));
        dl->addWidget(link, 0, Qt::AlignLeading);
    }
    col->addWidget(descHost);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Cancel passes only the key; whatever was typed is already in the row.
    auto *cancel = AppButton::outlined([this] { if (_actions.cancel) _actions.cancel(_key); }, s.cancel(), {}, this);
    cancel->setObjectName(QStringLiteral("cancelRow"));
    auto *saveButton = AppButton::filled([this] { save(); }, s.save(), {}, this);
    saveButton->setObjectName(QStringLiteral("saveRow"));
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    col->addLayout(buttons);
    // Focus is given on a later event-loop pass, once the form is in place; the QPointer skips it
    // if the field is gone by then.
    QTimer::singleShot(0, _amount, [amount = QPointer<KorvelCalculatorField>(_amount)] {
        if (amount)
            amount->setFocus();
    });
}

bool AddChequeListItem::save()
{
    // A row in read view has no amount field, so save does nothing and returns false.
    if (!_amount)
        return false;
    // Both validators run before either result is tested, so both fields can show their errors at
    // once.
    const bool amountOk = _amount->validate();
    const bool dateOk = _date->validate();
    const AddChequeItemDto *row = _controller->rowByKey(_key);
    // The row's own isComplete is checked as well, so a form that passes both field validators can
    // still be refused.
    if (!amountOk || !dateOk || !row || !row->isComplete())
        return false;
    // Takes the text from the open description field, else the row's stored description.
    const QString description = _description ? _description->text() : row->description;
    // The save action runs before the controller's saveRow and receives only the key.
    if (_actions.save)
        _actions.save(_key);
    _controller->saveRow(_key, row->price, description);
    return true;
}

QMenu *AddChequeListItem::showActionsSheet(const QPoint &globalPos)
{
    const S &s = S::current();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("chequeRowActions"));
    // The menu deletes itself when closed, and as a child of the row it also goes away with the
    // row.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(layoutDirection());
    // Each entry passes this row's key to its action; an entry whose action is empty still shows
    // but does nothing when chosen.
    auto add = [&](const QString &name, const QString &text, const std::function<void(quint64)> &fn) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        const quint64 key = _key;
        connect(a, &QAction::triggered, this, [fn, key] { if (fn) fn(key); });
    };
    add(QStringLiteral("select"), s.select(), _actions.select);
    add(QStringLiteral("copy"), s.copy(), _actions.copy);
    add(QStringLiteral("series"), s.mosalsal(), _actions.series);
    add(QStringLiteral("edit"), s.edit(), _actions.edit);
    menu->addSeparator();
    add(QStringLiteral("delete"), s.delete_(), _actions.remove);
    menu->popup(globalPos);
    return menu;
}

void AddChequeListItem::mousePressEvent(QMouseEvent *e)
{
    // Long presses are tracked only in read view and only for the left button.
    if (!isEditForm() && e->button() == Qt::LeftButton) {
        _longPressed = false;
        _longPress.start();
    }
    QWidget::mousePressEvent(e);
}

void AddChequeListItem::mouseReleaseEvent(QMouseEvent *e)
{
    // Stopping the timer here means a release before 600 ms cancels the long press.
    _longPress.stop();
    // A tap counts only if the release lands inside the row and no long press fired; releasing
    // outside the row drops it.
    if (!isEditForm() && e->button() == Qt::LeftButton && !_longPressed && rect().contains(e->position().toPoint()) &&
        _actions.tap)
        _actions.tap(_key);
    QWidget::mouseReleaseEvent(e);
}

void AddChequeListItem::contextMenuEvent(QContextMenuEvent *e)
{
    // A right click opens the same menu in read view; the edit form gets none.
    if (!isEditForm())
        showActionsSheet(e->globalPos());
}

void AddChequeListItem::paintEvent(QPaintEvent *)
{
    const AppTheme &t = appTheme();
    const AddChequeItemDto *row = _controller->rowByKey(_key);
    // Selection is read from the controller at paint time, so the look follows the row's flag as
    // of the latest repaint.
    const bool selected = row && row->isSelected;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = t.colors().primaryColor;
    fill.setAlphaF(0.12);
    p.setPen(QPen(selected ? t.colors().primaryColor : t.dividerColor(), 1));
    p.setBrush(selected ? fill : t.dialogBackground());
    // The half-pixel inset keeps the antialiased 1 px border inside the widget's bounds; the
    // corner radius is 12.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace korvel
