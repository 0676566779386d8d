/*
 * KorvelCalculatorField is a tap-to-open field that shows an amount or a hint, with an error line
 * below. A tap, an automatic open or a typed digit opens a CalculatorQtz dialog; its accepted
 * value comes back through result, goes to onChanged and is shown. KorvelRangeCalculatorField is a
 * read-only text field that opens a sheet holding two such fields, one for each end of the range.
 * Their accepted values are kept in _from and _until, and submit writes the range text and reports
 * both ends.
 */
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "global/korvel_global.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "utils/korvel_utils.h"
#include "_zv_shared/calculator_panel/calculator_qtz.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "_zv_shared/core/display_texts.h"

namespace korvel {

KorvelCalculatorField::KorvelCalculatorField(KorvelCalculatorFieldOptions options, QWidget *parent)
    : TapFieldFrame(parent), _options(std::move(options))
{
    const AppTheme &t = appTheme();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *box = new QWidget(this);
    box->setFixedHeight(fieldHeight);
    // The row ignores the mouse so taps reach the TapFieldFrame underneath.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 0, 14, 0);
    AppTextOptions lo;
    lo.type = AppTextEnum::titleSmall;
    lo.maxLines = 1;
    _label = new AppText(QString(), lo, box);
    _label->setObjectName(QStringLiteral("amountText"));
    row->addWidget(_label, 1, Qt::AlignVCenter);
    _icon = new SvgIcon(QStringLiteral("Calculator"), 18, t.colors().textSecondaryColor, false, box);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    v->addWidget(box);
    AppTextOptions eo;
    TextStyle es = t.textStyle(AppTextEnum::bodySmall).withColor(t.colors().errorColor);
    es.ellipsis = true;
    eo.style = es;
    eo.maxLines = 1;
    _errorLine = new AppText(QString(), eo, this);
    // A fixed height for the error line keeps the field the same height with or without an error.
    _errorLine->setFixedHeight(errorLineHeight);
    v->addWidget(_errorLine);

    // Creation: a value whose whole part is not zero is shown, otherwise the hint.
    if (std::trunc(_options.value) != 0)
        setShownText(textFor(_options.value, _options.showAsDecimal));
    else
        setShownText(QString());
}

// No value gives empty text, which setShownText turns into the hint. showAsDecimal picks plain
// number text over price formatting.
QString KorvelCalculatorField::textFor(std::optional<double> value, bool showAsDecimal)
{
    if (!value)
        return QString();
    return showAsDecimal ? KorvelUtils::plainNumberText(*value) : toPrice(*value);
}

void KorvelCalculatorField::setShownText(const QString &text)
{
    const AppTheme &t = appTheme();
    _text = text;
    // With empty text the hint is shown in the primary colour, while _text stays empty for
    // validate.
    if (text.isEmpty()) {
        _label->setStyle(t.textStyle(AppTextEnum::titleSmall).withColor(t.colors().primaryColor));
        _label->setText(_options.hintText);
    } else {
        _label->setStyle(t.textStyle(AppTextEnum::titleSmall));
        _label->setText(text);
    }
    update();
}

bool KorvelCalculatorField::autoShowCalculator() const
{
    // Opens automatically only when the global setting, the field's autoShow option and its
    // visibility all hold.
    return KorvelGlobal::instance()->isAutoCalculatorAndCalendar() && _options.autoShow && isVisible();
}

void KorvelCalculatorField::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show takes focus and may open the calculator automatically.
    if (_shownOnce)
        return;
    _shownOnce = true;
    setFocus(Qt::OtherFocusReason);
    if (KorvelGlobal::instance()->isAutoCalculatorAndCalendar() && _options.autoShow)
        openCalculator();
}

bool KorvelCalculatorField::validate()
{
    // The validator gets the shown text, not the number. Any message, even an empty one, fails
    // validation.
    const std::optional<QString> message = _options.validator ? _options.validator(_text) : std::nullopt;
    const QString shown = message.value_or(QString());
    // The error line is rewritten only when the message changes.
    if (shown != _errorText) {
        _errorText = shown;
        _errorLine->setText(shown);
        update();
    }
    return !message;
}

void KorvelCalculatorField::openCalculator()
{
    // While a delayed open is pending or a route is held, a further call does nothing.
    if (_opening || _route)
        return;
    _opening = true;
    clearFocus();
    QPointer<KorvelCalculatorField> self(this);
    // The timer is bound to the field and self is checked again, so a field destroyed during the
    // delay opens nothing.
    QTimer::singleShot(openDelayMs, this, [self] {
        if (self)
            self->showCalculator(QString());
    });
}

void KorvelCalculatorField::showCalculator(const QString &typedStart)
{
    // Clears the pending flag set by openCalculator, since this call is the open itself.
    _opening = false;
    CalculatorQtz::Options o;
    o.theme = CalculatorThemeData::greenAccent();
    o.numberFormat = CalcNumberFormat::english();
    // result does not change _options.value, so each opening starts from the value given at
    // construction.
    o.value = _options.value;
    o.typedStart = typedStart;
    QPointer<KorvelCalculatorField> field(this);
    // The dialog can outlive the field, so the QPointer stops a late result from reaching a
    // destroyed field.
    o.onChanged = [field](std::optional<double> v, const QString &) {
        if (field)
            field->result(v);
    };
    _route = CalculatorQtz::showDialog(this, std::move(o));
}

void KorvelCalculatorField::keyPressEvent(QKeyEvent *e)
{
    // The field shows focus, so a digit typed on it is the start of a number: the calculator
    // opens at once holding it, and the keys that follow reach the calculator.
    const QString text = e->text();
    // Ctrl, Alt and Meta combinations go to the base class; Shift does not block a character.
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && text.size() == 1 && !_opening && !_route) {
        const QChar ch = text.front();
        QString start;
        // isDigit also accepts digits of other scripts, and digitValue turns them into an ASCII
        // digit, as typedStart requires.
        if (ch.isDigit() && ch.digitValue() >= 0)
            start = QString::number(ch.digitValue());
        else if (ch == QLatin1Char('.') || ch == QChar(0x066B)) // "." or the Arabic decimal mark
            start = QStringLiteral(".");
        if (!start.isEmpty()) {
            clearFocus();
            // Opens at once, without openCalculator's delay, so the keys typed next reach the
            // calculator.
            showCalculator(start);
            e->accept();
            return;
        }
    }
    TapFieldFrame::keyPressEvent(e);
}

void KorvelCalculatorField::result(std::optional<double> value)
{
    // Focus comes back to the field when the dialog returns a value.
    setFocus(Qt::OtherFocusReason);
    if (_options.onChanged)
        _options.onChanged(value);
    // A returned nullopt shows the hint again.
    setShownText(textFor(value, _options.showAsDecimal));
}

// ---- range ----

KorvelRangeCalculatorField::KorvelRangeCalculatorField(OnRange onChanged, std::optional<QString> hintText,
                                                       std::optional<QString> title, std::optional<bool> isPercent,
                                                       QWidget *parent)
    : QWidget(parent), _onChanged(std::move(onChanged)), _title(title.value_or(QString())),
      _percent(isPercent.value_or(false))
{
    const AppTheme &t = appTheme();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    AppTextFieldOptions o;
    o.hintText = hintText.value_or(S::current().amount());
    // Narrow at the sides: the field sits in grid headers, where its hint must show whole.
    o.contentPadding = QMargins(8, 14, 8, 14);
    o.keepClearRoom = false;
    o.fillColor = t.colors().backgroundColor;
    o.style = t.textStyle(AppTextEnum::bodySmall);
    // The text field is read-only; only a tap or Enter opens the sheet.
    o.readOnly = true;
    o.showClearIcon = true;
    o.onTap = [this] { openSheet(); };
    o.onClear = [this] {
        // The clear icon resets both ends and reports them as unset.
        _from.reset();
        _until.reset();
        if (_onChanged)
            _onChanged(std::nullopt, std::nullopt);
    };
    _field = new AppTextField(o, this);
    _field->setCursor(Qt::PointingHandCursor);
    _field->lineEdit()->setCursor(Qt::PointingHandCursor);
    // The filter on the inner line edit catches Enter before the line edit handles it.
    _field->lineEdit()->installEventFilter(this);
    v->addWidget(_field);
}

QString KorvelRangeCalculatorField::text() const { return _field->text(); }

bool KorvelRangeCalculatorField::isSheetOpen() const { return _route && !_route->isClosed(); }

QString KorvelRangeCalculatorField::endText(double value, bool percent)
{
    // Money ends use price formatting. For percent ends, 20 gives "20" and 25 gives plain number
    // text.
    if (!percent)
        return toPrice(value);
    // A multiple of ten is written without its decimal part; anything else as plain number text.
    if (std::isfinite(value) && std::fmod(value, 10.0) == 0.0)
        return QString::number(qint64(value));
    return KorvelUtils::plainNumberText(value);
}

bool KorvelRangeCalculatorField::eventFilter(QObject *watched, QEvent *event)
{
    // Only Enter presses on the line edit are consumed; every other event goes on as usual.
    if (watched == _field->lineEdit() && event->type() == QEvent::KeyPress &&
        TapFieldFrame::isEnterKey(static_cast<QKeyEvent *>(event)->key())) {
        openSheet();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void KorvelRangeCalculatorField::openSheet()
{
    // A second tap while the sheet is open does nothing.
    if (isSheetOpen())
        return;
    _route = openBottomSheetOrDialog(this, [this](QWidget *parent) { return buildSheet(parent); });
}

QWidget *KorvelRangeCalculatorField::buildSheet(QWidget *parent)
{
    const S &s = S::current();
    RangeSheetBody body(parent, QStringLiteral("rangeSheet"), s.selectRangeOf(_title));
    QWidget *content = body.content;
    QVBoxLayout *v = body.column;
    auto addRow = [&](const QString &label, std::optional<double> start, bool isFrom) {
        auto *row = new QHBoxLayout;
        row->addWidget(AppText::bodyMedium(label, {}, content));
        KorvelCalculatorFieldOptions o;
        // A missing end starts at 0, which the field shows as its hint because the whole part is
        // zero.
        o.value = start.value_or(0);
        o.showAsDecimal = _percent;
        // autoShow is off so opening the sheet does not open a calculator by itself.
        o.autoShow = false;
        // An end is kept as soon as its calculator is accepted, even if the sheet is cancelled.
        o.onChanged = [this, isFrom](std::optional<double> v) { (isFrom ? _from : _until) = v; };
        auto *f = new KorvelCalculatorField(o, content);
        f->setObjectName(isFrom ? QStringLiteral("from") : QStringLiteral("until"));
        (isFrom ? _fromField : _untilField) = f;
        row->addWidget(f, 1);
        v->addLayout(row);
    };
    addRow(s.fromRangeOf(_title), _from, true);
    addRow(s.untilRangeOf(_title), _until, false);
    v->addWidget(new SubmitCancelButtons(s.submit(), [this] { submit(); }, {}, content));
    return body.finish();
}

void KorvelRangeCalculatorField::submit()
{
    QString text;
    // Text is built only when at least one end is set; otherwise the field's text is left as it
    // was.
    if (_from || _until)
        text = DisplayTexts::rangeFieldText(_from ? std::optional<QString>(endText(*_from, _percent)) : std::nullopt,
                                            _until ? std::optional<QString>(endText(*_until, _percent)) : std::nullopt);
    if (!text.isEmpty())
        _field->setText(text);
    // Both ends are reported on every submit, including unset ones.
    if (_onChanged)
        _onChanged(_from, _until);
    if (_route)
        _route->close();
}

} // namespace korvel
