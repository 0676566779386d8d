/*
 * Builds the series screen that turns one template cheque into several. The template row is the
 * one whose key the cheques screen stored in selectedMosalsalSimple, and it seeds the amount and
 * the offset date. Each edit of the count asks the controller to generate mosalsalCheques. The
 * screen then rebuilds one date picker per generated cheque. Each picker writes its chosen date
 * back into the matching generated row by key. Save validates every field, has the controller save
 * the series, and pops with true. Leaving any other way clears the generated cheques in the
 * destructor.
 */
#include "cheque_group/add_or_edit/mosalsal_screen.h"

#include "_core/routes/app_navigator.h"
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/validation/form_validation_utils.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_scroll_bar.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/border_widget.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "generated/l10n.h"
#include "utils/ui_language.h"

#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

namespace korvel {

namespace {

// Any UI language other than "fa" gives the pickers the "en" locale.
QString uiLocale() { return currentUiLanguage() == QLatin1String("fa") ? QStringLiteral("fa") : QStringLiteral("en"); }

} // namespace

MosalsalScreen::MosalsalScreen(ChequeBaseController *controller, QWidget *parent) : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("mosalsalScreen"));
    const S &s = S::current();
    ChequeBaseController *c = controller;
    // Any series left from an earlier visit is discarded on open.
    c->mosalsalCheques.clear();
    // Without a stored key or a matching row, the amount starts at 0 and the start date is left
    // empty.
    const AddChequeItemDto *tpl = c->selectedMosalsalSimple ? c->rowByKey(*c->selectedMosalsalSimple) : nullptr;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = s.mosalsal();
    auto *saveButton = AppButton::filled([this] { save(); }, s.save());
    saveButton->setObjectName(QStringLiteral("save"));
    bar.actions = {saveButton};
    outer->addWidget(new CustomAppBar(bar, this));

    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(24, 16, 24, 24);
    col->setSpacing(10);

    col->addWidget(AppText::titleMedium(s.chequesBaseInformation(), {}, page));
    auto *base = new QWidget;
    auto *bv = new QVBoxLayout(base);
    bv->addWidget(AppText::labelLarge(s.chequePrice(), {}, base));
    KorvelCalculatorFieldOptions ao;
    ao.value = tpl ? tpl->price : 0;
    ao.autoShow = false;
    ao.validator = [](const QString &text) { return FormValidationUtils::requiredAmount().validate(text); };
    // An empty or invalid amount is passed to the controller as 0.
    ao.onChanged = [c](std::optional<double> v) { c->setMosalsalPrice(v.value_or(0)); };
    _amount = new KorvelCalculatorField(ao, base);
    _amount->setObjectName(QStringLiteral("amount"));
    bv->addWidget(_amount);
    bv->addWidget(AppText::labelLarge(s.offsetDate(), {}, base));
    AppDatePickerOptions so;
    so.locale = uiLocale();
    so.hintText = s.selectOffsetDate();
    so.title = s.offsetDate();
    if (tpl && tpl->offsetDate)
        so.initialDate = QDateTime::fromMSecsSinceEpoch(*tpl->offsetDate);
    so.validator = [](const QString &text) { return FormValidationUtils::required().validate(text); };
    // Clearing the date is ignored. A new date updates the controller's offset and refreshes where
    // the empty pickers open.
    so.onChanged = [this, c](const std::optional<QDateTime> &d) {
        if (!d)
            return;
        c->setMosalsalOffset(d->toMSecsSinceEpoch());
        suggestDates();
    };
    _start = new AppDatePicker(so, base);
    _start->setObjectName(QStringLiteral("startDate"));
    bv->addWidget(_start);
    col->addWidget(new BorderWidget(base, page));

    col->addWidget(AppText::titleMedium(s.chequesCountAndDate(), {}, page));
    auto *countBox = new QWidget;
    auto *cv = new QVBoxLayout(countBox);
    cv->addWidget(AppText::labelLarge(s.chequeCount(), {}, countBox));
    AppTextFieldOptions co;
    co.showCounter = false;
    // An empty count gives the standard required error. Otherwise the field shows the error from
    // the last regenerate, if there was one.
    co.validator = [this](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return FormValidationUtils::required().validate(text);
        if (!_countError.isEmpty())
            return _countError;
        return std::nullopt;
    };
    co.onChanged = [this](const QString &text) { regenerate(text); };
    _count = new AppTextField(co, countBox);
    _count->setObjectName(QStringLiteral("count"));
    cv->addWidget(_count);
    _datesHost = new QWidget(countBox);
    _datesLayout = new QVBoxLayout(_datesHost);
    _datesLayout->setContentsMargins(0, 0, 0, 0);
    cv->addWidget(_datesHost);
    col->addWidget(new BorderWidget(countBox, page));
    col->addStretch(1);
    scroll->setWidget(page);
    // The page lies on the look's own background.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    outer->addWidget(new AppScrollBar(scroll), 1);
}

MosalsalScreen::~MosalsalScreen()
{
    // Leaving without Save adds nothing.
    if (!_saved && _controller)
        _controller->mosalsalCheques.clear();
}

void MosalsalScreen::regenerate(const QString &text)
{
    // The controller rebuilds mosalsalCheques from the text and returns an error when the text is
    // rejected. The error is kept for the count validator, and the field is validated again at
    // once to show it.
    const auto error = _controller->generateMosalsal(text);
    _countError = error.value_or(QString());
    _count->validate();
    // The pickers are deleted first, and the remaining direct children of the host, the labels, go
    // next. The layout is then left with no widgets before the new ones are added.
    qDeleteAll(_dates);
    _dates.clear();
    qDeleteAll(_datesHost->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    const S &s = S::current();
    ChequeBaseController *c = _controller;
    // One label and picker per generated cheque, numbered from 1. The picker captures the row's
    // key, not its index, and looks up the row by key when a date is chosen.
    for (int i = 0; i < int(c->mosalsalCheques.size()); ++i) {
        auto *label = AppText::labelLarge(s.chequeDateOf(i + 1), {}, _datesHost);
        _datesLayout->addWidget(label);
        AppDatePickerOptions o;
        o.locale = uiLocale();
        o.hintText = s.selectChequeDateOf(i + 1);
        o.validator = [](const QString &t) { return FormValidationUtils::required().validate(t); };
        const quint64 key = c->mosalsalCheques[size_t(i)].key;
        o.onChanged = [this, c, key](const std::optional<QDateTime> &d) {
            if (!d)
                return;
            for (auto &row : c->mosalsalCheques)
                if (row.key == key)
                    row.date = d->toMSecsSinceEpoch();
            suggestDates();
        };
        auto *picker = new AppDatePicker(o, _datesHost);
        picker->setObjectName(QStringLiteral("date%1").arg(i));
        _datesLayout->addWidget(picker);
        _dates << picker;
    }
    suggestDates();
}

void MosalsalScreen::suggestDates()
{
    ChequeBaseController *c = _controller;
    const AddChequeItemDto *tpl = c->selectedMosalsalSimple ? c->rowByKey(*c->selectedMosalsalSimple) : nullptr;
    std::optional<qint64> from = tpl ? tpl->offsetDate : std::nullopt;
    // Walks the cheques in order, carrying the latest known date. A picked date becomes the new
    // reference, and each unpicked picker is set to open on the reference. The reference starts as
    // the template row's offsetDate. For example, if cheque 1 is picked on date A and cheque 2 is
    // empty, cheque 2 opens on A. If cheque 3 is then picked on date B, cheque 4 opens on B.
    for (int i = 0; i < int(_dates.size()) && i < int(c->mosalsalCheques.size()); ++i) {
        const std::optional<qint64> picked = c->mosalsalCheques[size_t(i)].date;
        if (picked)
            from = picked;
        else
            _dates[i]->setOpenOn(from ? std::optional(QDateTime::fromMSecsSinceEpoch(*from)) : std::nullopt);
    }
}

bool MosalsalScreen::save()
{
    // Every field is validated, with the call placed before the &&, so each one shows its own
    // error even after an earlier one has failed.
    bool ok = _amount->validate();
    ok = _start->validate() && ok;
    ok = _count->validate() && ok;
    for (AppDatePicker *d : _dates)
        ok = d->validate() && ok;
    if (!ok || !_countError.isEmpty())
        return false;
    if (!_controller->saveMosalsal())
        return false;
    // Marks the series as kept, so the destructor does not clear it.
    _saved = true;
    if (AppNavigator *nav = AppNavigator::root())
        nav->pop(true);
    return true;
}

} // namespace korvel
