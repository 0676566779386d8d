/*
 * Builds the read-only range filter field and its sheet. A tap or Enter on the field opens a modal
 * route whose content holds two AppDatePickers. Each picker reports its committed date at once
 * through onChanged into _from or _until and the matching per-end callback. Submit checks both
 * ends, widens them to whole days, writes the field text and calls the range callback. When the
 * route closes, the field's line edit gets the keyboard back after a delay.
 */
#include "_zv_shared/date_picker/app_date_range_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QTimer>
#include <QVBoxLayout>

#include "global/korvel_global.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "_zv_shared/widgets/tap_field_frame.h"
#include "generated/l10n.h"
#include "_zv_shared/core/display_texts.h"

namespace korvel {

AppDateRangePicker::AppDateRangePicker(OnDate onFromChanged, OnDate onUntilChanged, OnRange onRangeChanged,
                                       std::optional<QString> hintText, QWidget *parent)
    : QWidget(parent), _onFromChanged(std::move(onFromChanged)), _onUntilChanged(std::move(onUntilChanged)),
      _onRangeChanged(std::move(onRangeChanged))
{
    const AppTheme &t = appTheme();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    AppTextFieldOptions o;
    o.hintText = hintText.value_or(S::current().selectDate());
    o.hintStyle = t.textStyle(AppTextEnum::bodySmall).withColor(t.hintColor());
    o.style = t.textStyle(AppTextEnum::bodySmall);
    o.fillColor = t.colors().backgroundColor;
    // The line edit only opens the sheet; its text is written by submit.
    o.readOnly = true;
    o.showClearIcon = true;
    o.onTap = [this] { openSheet(); };
    // The clear icon forgets both ends and tells every callback none.
    o.onClear = [this] {
        _from.reset();
        _until.reset();
        if (_onFromChanged)
            _onFromChanged(std::nullopt);
        if (_onUntilChanged)
            _onUntilChanged(std::nullopt);
        if (_onRangeChanged)
            _onRangeChanged(std::nullopt, std::nullopt);
    };
    _field = new AppTextField(o, this);
    _field->setObjectName(QStringLiteral("rangeField"));
    _field->setCursor(Qt::PointingHandCursor);
    _field->lineEdit()->setCursor(Qt::PointingHandCursor);
    // The filter sees Enter on the line edit before the line edit itself does.
    _field->lineEdit()->installEventFilter(this);
    v->addWidget(_field);
}

QString AppDateRangePicker::text() const { return _field->text(); }

// _route is a QPointer, so a destroyed route also reads as not open.
bool AppDateRangePicker::isSheetOpen() const { return _route && !_route->isClosed(); }

QDateTime AppDateRangePicker::startOfDay(const QDateTime &d) { return d.toLocalTime().date().startOfDay(); }

QDateTime AppDateRangePicker::endOfDay(const QDateTime &d)
{
    // Both helpers convert to local time first. Taking the next day's start minus 1 ms, rather
    // than adding 24 hours, keeps days of 23 or 25 hours right: 15:30 on a day gives 23:59:59.999
    // of that same day.
    return d.toLocalTime().date().addDays(1).startOfDay().addMSecs(-1);
}

bool AppDateRangePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _field->lineEdit() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (TapFieldFrame::isEnterKey(key)) {
            if (event->type() == QEvent::KeyPress)
                openSheet();
            // The release is consumed too, so the line edit never handles Enter; only the press
            // opens the sheet.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppDateRangePicker::openSheet()
{
    // One sheet at a time; _route is cleared only when closed fires.
    if (_route)
        return;
    _route = openBottomSheetOrDialog(this, [this](QWidget *parent) { return buildSheet(parent); });
    if (!_route)
        return;
    connect(_route, &ModalRoute::closed, this, [this] {
        _route = nullptr;
        QPointer<AppDateRangePicker> self(this);
        // The line edit is refocused 400 ms later, and only if the picker still exists.
        QTimer::singleShot(refocusDelayMs, this, [self] {
            if (self)
                self->_field->lineEdit()->setFocus(Qt::OtherFocusReason);
        });
    });
}

QWidget *AppDateRangePicker::buildSheet(QWidget *parent)
{
    const S &s = S::current();
    RangeSheetBody body(parent, QStringLiteral("dateRangeSheet"), s.selectDateRange());
    QWidget *content = body.content;
    QVBoxLayout *v = body.column;
    // Both pickers use the application's locale, so their calendar follows the app language.
    const QString locale = KorvelGlobal::instance()->appLocale();

    auto addRow = [&](const QString &label, std::optional<QDateTime> initial, bool isFrom) {
        auto *row = new QHBoxLayout;
        row->addWidget(AppText::bodyMedium(label, {}, content));
        AppDatePickerOptions o;
        o.locale = locale;
        // Each picker starts on the end already held, so a reopened sheet shows the previous
        // choice; with none, it shows its hint.
        o.initialDate = initial;
        o.title = s.selectDate();
        // Each end is stored and reported as soon as its picker commits, before and apart from
        // Submit.
        o.onChanged = [this, isFrom](const std::optional<QDateTime> &d) {
            if (isFrom) {
                _from = d;
                if (_onFromChanged)
                    _onFromChanged(d);
            } else {
                _until = d;
                if (_onUntilChanged)
                    _onUntilChanged(d);
            }
        };
        auto *picker = new AppDatePicker(o, content);
        picker->setObjectName(isFrom ? QStringLiteral("fromPicker") : QStringLiteral("untilPicker"));
        (isFrom ? _fromPicker : _untilPicker) = picker;
        row->addWidget(picker, 1);
        v->addLayout(row);
    };
    addRow(s.fromDate(), _from, true);
    addRow(s.untilDate(), _until, false);
    SubmitCancelButtonsOptions bo;
    bo.onCancel = [this] { cancel(); };
    v->addWidget(new SubmitCancelButtons(s.submit(), [this] { submit(); }, bo, content));
    _sheet = content;
    return body.finish();
}

bool AppDateRangePicker::submit()
{
    const S &s = S::current();
    // Both ends are required. A missing end gets a warning toast, and nothing changes.
    if (!_from || !_until) {
        KorvelToast::showWarningToast(this, s.selectDatesPrompt());
        return false;
    }
    // Whole days: an end on the start's day is never "earlier", however each end was picked.
    const QDateTime from = startOfDay(*_from);
    const QDateTime until = endOfDay(*_until);
    // For example, a from picked at 18:00 and an until picked at 09:00 on the same day become
    // 00:00:00.000 and 23:59:59.999 of that day, so the range is accepted. An until on an earlier
    // day gets an error toast.
    if (until < from) {
        KorvelToast::showErrorToast(this, s.untilDateCanNotBeSamllerThanStartDate());
        return false;
    }
    const QString language = KorvelGlobal::instance()->appLocale();
    auto shortText = [&](const QDateTime &d) {
        return DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromLocalDateTime(d), language);
    };
    _field->setText(DisplayTexts::rangeFieldText(shortText(from), shortText(until)));
    // The range callback receives the widened whole-day ends, while _from and _until keep the
    // picked values.
    if (_onRangeChanged)
        _onRangeChanged(from, until);
    if (_route)
        _route->close();
    return true;
}

void AppDateRangePicker::cancel()
{
    // Reports both ends as none and closes. _from, _until and the field text stay as they are, so
    // a reopened sheet starts on them again.
    if (_onFromChanged)
        _onFromChanged(std::nullopt);
    if (_onUntilChanged)
        _onUntilChanged(std::nullopt);
    if (_route)
        _route->close();
}

} // namespace korvel
