/*
 * Implements the bottom sheets and the reset dialog opened from the settings page. Each sheet is a
 * SettingsSheet column, optionally titled, with option cards, check choices or a count field. A
 * tap calls a DefaultSettings setter. The selection is redrawn by refresh when the global settings
 * object or theme manager emits its change signal, not directly by the tap. refresh indexes _cards
 * and _choices in the order they were added, so that order must match the checks in refresh.
 */
#include "settings/sheets/default_settings_sheets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/calculator_qtz.h"
#include "_zv_shared/calculator_panel/numeric_profit_widget.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/default_settings.h"
#include "settings/sheets/option_card.h"

namespace korvel {

namespace {

// Lays two widgets side by side, each with stretch 1, so they share the width equally with a
// 12-pixel gap.
QWidget *pairRow(QWidget *a, QWidget *b)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(a, 1);
    h->addWidget(b, 1);
    return row;
}

// The read-only count field: the count, then the kind's name and the calculator icon.
class CountField : public QAbstractButton {
public:
    // A QAbstractButton, so the settlement sheet can listen to its clicked signal. It draws its
    // text itself rather than using a label.
    explicit CountField(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(52);
        _icon = new SvgIcon(QStringLiteral("Calculator"), 20, baseTheme().primaryColor, false, this);
        // Lets clicks on the icon fall through to the button underneath, so tapping the icon also
        // opens the calculator.
        _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setSuffix(const QString &s)
    {
        _suffix = s;
        update();
    }
    QString suffix() const { return _suffix; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // A 20-pixel icon, placed 14 pixels in from the left in right-to-left layouts or 34 pixels
        // from the right otherwise, and centred vertically.
        _icon->move(rtl ? 14 : width() - 34, (height() - 20) / 2);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BaseTheme b = baseTheme();
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(appTheme().outlinedSideColor(), 1.5));
        p.setBrush(b.surfaceColor);
        p.drawRoundedRect(r, 12, 12);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QFont f = font();
        f.setPixelSize(15);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(b.textPrimaryColor);
        const QRectF inner = r.adjusted(16, 0, -16, 0);
        // AlignAbsolute makes Left and Right mean the physical sides. The right-to-left mirroring
        // is done by hand here, so the count sits on the leading side.
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
        p.setPen(b.textSecondaryColor);
        f.setWeight(QFont::Normal);
        p.setFont(f);
        // The suffix sits on the trailing side, inset by 28 pixels on the icon's side so it does
        // not run under the icon.
        p.drawText(inner.adjusted(rtl ? 28 : 0, 0, rtl ? 0 : -28, 0),
                   Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight), _suffix);
    }

private:
    QString _suffix;
    SvgIcon *_icon;
};

} // namespace

// ---- base ----

SettingsSheet::SettingsSheet(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 24);
    v->setSpacing(12);
    // An empty title adds no title label; the language sheet relies on this.
    if (!title.isEmpty()) {
        auto *t = AppText::titleMedium(title);
        t->setObjectName(QStringLiteral("sheetTitle"));
        v->addWidget(t);
        v->addSpacing(4);
    }
}

QVBoxLayout *SettingsSheet::column() const
{
    // Safe to cast because the constructor always installs a QVBoxLayout on the sheet.
    return static_cast<QVBoxLayout *>(layout());
}

// Every card is recorded for refresh's index lookups. A card that already sits in its own row
// widget is not added to the column again.
void SettingsSheet::addCard(OptionCard *card, QWidget *row)
{
    _cards << card;
    if (!row)
        column()->addWidget(card);
}

// ---- plus interest ----

InterestBottomSheet::InterestBottomSheet(QWidget *parent) : SettingsSheet(S::current().calculateSum(), parent)
{
    setObjectName(QStringLiteral("interestBottomSheet"));
    const S &s = S::current();
    // Card 0 is plus and card 1 is minus, matching refresh.
    addCard(new OptionCard(s.interestPlusSum(), [] { onChanged(true); }, this));
    addCard(new OptionCard(s.interestMinusSum(), [] { onChanged(false); }, this));
    connect(KorvelGlobal::instance(), &KorvelGlobal::plusInterestChanged, this, &InterestBottomSheet::refresh);
    refresh();
}

void InterestBottomSheet::onChanged(bool plusInterest)
{
    DefaultSettings::setPlusInterest(plusInterest);
}

void InterestBottomSheet::refresh()
{
    const bool plus = KorvelGlobal::instance()->plusInterest();
    _cards[0]->setSelected(plus);
    _cards[1]->setSelected(!plus);
}

// ---- settlement period ----

DefaultSettlementPeriodBottomSheet::DefaultSettlementPeriodBottomSheet(QWidget *parent)
    : SettingsSheet(S::current().factorSettealmentDefaultPeriod(), parent)
{
    setObjectName(QStringLiteral("defaultSettlementPeriodBottomSheet"));
    const S &s = S::current();
    auto *field = new CountField(this);
    field->setObjectName(QStringLiteral("settlementCount"));
    _field = field;
    // Opens the calculator seeded with the stored period. The callback holds the sheet through a
    // QPointer, since the calculator dialog can report after the sheet has closed.
    connect(field, &QAbstractButton::clicked, this, [this] {
        CalculatorQtz::Options o;
        o.value = double(KorvelGlobal::instance()->defaultSettlementPeriod().period);
        QPointer<DefaultSettlementPeriodBottomSheet> self = this;
        o.onChanged = [self](std::optional<double> v, const QString &) {
            if (self)
                self->takeCalculated(v);
        };
        CalculatorQtz::showDialog(this, o);
    });
    column()->addWidget(field);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("settlementKinds"));
    auto *h = new QHBoxLayout(panel);
    h->setContentsMargins(4, 4, 4, 4);
    h->setSpacing(8);
    auto *day = new CheckChoice(s.day(), [] { DefaultSettings::setSettlementKind(SettlementPeriodEnum::daily); }, panel);
    auto *month =
        new CheckChoice(s.OnemonthTwo(), [] { DefaultSettings::setSettlementKind(SettlementPeriodEnum::monthly); }, panel);
    _choices << day << month;
    h->addWidget(day, 1);
    h->addWidget(month, 1);
    panel->setAutoFillBackground(false);
    column()->addWidget(panel);
    connect(KorvelGlobal::instance(), &KorvelGlobal::defaultSettlementPeriodChanged, this,
            &DefaultSettlementPeriodBottomSheet::refresh);
    refresh();
}

void DefaultSettlementPeriodBottomSheet::takeCalculated(std::optional<double> value)
{
    // A calculator result with no value changes nothing.
    if (value)
        DefaultSettings::setSettlementCount(*value);
}

void DefaultSettlementPeriodBottomSheet::refresh()
{
    const SettlementPeriodModel p = KorvelGlobal::instance()->defaultSettlementPeriod();
    _field->setText(QString::number(p.period));
    // Safe to cast because _field is only ever set to the CountField made in the constructor.
    static_cast<CountField *>(_field)->setSuffix(settlementPeriodText(p.type));
    // Choice 0 is day and choice 1 is month, in the order they were appended to _choices.
    _choices[0]->setSelected(p.type == SettlementPeriodEnum::daily);
    _choices[1]->setSelected(p.type == SettlementPeriodEnum::monthly);
}

// ---- default interest ----

DefaultInterestBottomSheet::DefaultInterestBottomSheet(QWidget *parent)
    : SettingsSheet(S::current().defaultInterest(), parent)
{
    setObjectName(QStringLiteral("defaultInterestBottomSheet"));
    // The stepper starts from the stored default interest and writes every new value straight to
    // DefaultSettings.
    _stepper = new NumericProfitWidget(KorvelGlobal::instance()->defaultInterest(),
                                       [](double v) { DefaultSettings::setDefaultInterest(v); }, this);
    column()->addWidget(_stepper);
}

// ---- currency ----

DefaultCurrencyBottomSheet::DefaultCurrencyBottomSheet(QWidget *parent) : SettingsSheet(S::current().moneyCurrency(), parent)
{
    setObjectName(QStringLiteral("defaultCurrencyBottomSheet"));
    const S &s = S::current();
    auto *toman = new OptionCard(s.tooman(), [] { onChanged(CurrencyEnum::Toman); }, this);
    auto *rial = new OptionCard(s.rial(), [] { onChanged(CurrencyEnum::Rial); }, this);
    // Each card is passed as its own row so addCard skips the column, because pairRow places both
    // cards side by side below. Index 0 is toman and index 1 is rial.
    addCard(toman, toman);
    addCard(rial, rial);
    column()->addWidget(pairRow(toman, rial));
    connect(KorvelGlobal::instance(), &KorvelGlobal::defaultCurrencyChanged, this, &DefaultCurrencyBottomSheet::refresh);
    refresh();
}

void DefaultCurrencyBottomSheet::onChanged(CurrencyEnum currency)
{
    DefaultSettings::setCurrency(currency);
}

void DefaultCurrencyBottomSheet::refresh()
{
    const CurrencyEnum c = KorvelGlobal::instance()->defaultCurrency();
    _cards[0]->setSelected(c == CurrencyEnum::Toman);
    _cards[1]->setSelected(c == CurrencyEnum::Rial);
}

// ---- rounding ----

RaasRoundBottomSheet::RaasRoundBottomSheet(QWidget *parent) : SettingsSheet(S::current().raasRounding(), parent)
{
    setObjectName(QStringLiteral("raasRoundBottomSheet"));
    // Cards are added in the order none, up, down, which gives the indices that refresh checks.
    for (RoundType t : {RoundType::none, RoundType::up, RoundType::down})
        addCard(new OptionCard(roundTypeText(t), [t] { onChanged(t); }, this));
    connect(KorvelGlobal::instance(), &KorvelGlobal::defaultRoundTypeChanged, this, &RaasRoundBottomSheet::refresh);
    refresh();
}

void RaasRoundBottomSheet::onChanged(RoundType type)
{
    DefaultSettings::setRoundType(type);
}

void RaasRoundBottomSheet::refresh()
{
    const RoundType t = KorvelGlobal::instance()->defaultRoundType();
    _cards[0]->setSelected(t == RoundType::none);
    _cards[1]->setSelected(t == RoundType::up);
    _cards[2]->setSelected(t == RoundType::down);
}

// ---- appearance ----

ThemeModeBottomSheet::ThemeModeBottomSheet(QWidget *parent) : SettingsSheet(S::current().appearenceMode(), parent)
{
    setObjectName(QStringLiteral("themeModeBottomSheet"));
    const S &s = S::current();
    const QString labels[3] = {s.systemModeLabel(), s.lightModeLabel(), s.darkModeLabel()};
    // Card index i is used as the theme mode itself, so the label order system, light, dark must
    // match the AppThemeMode values 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        addCard(new OptionCard(labels[i], [i] { AppThemeModeManager::instance().setMode(AppThemeMode(i)); }, this));
    // Listens both to the theme manager and to the global theme-mode signal, so the selection
    // follows a change made from either side.
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::modeChanged, this, &ThemeModeBottomSheet::refresh);
    connect(KorvelGlobal::instance(), &KorvelGlobal::themeModeChanged, this, &ThemeModeBottomSheet::refresh);
    refresh();
}

void ThemeModeBottomSheet::refresh()
{
    const int mode = int(AppThemeModeManager::instance().mode());
    for (int i = 0; i < _cards.size(); ++i)
        _cards[i]->setSelected(i == mode);
    update();
}

// ---- language ----

AppLanguageBottomSheet::AppLanguageBottomSheet(QWidget *parent) : SettingsSheet(QString(), parent)
{
    setObjectName(QStringLiteral("appLanguageBottomSheet"));
    // The Farsi choice stores "fa", the code that logoAssetFor and isAppLocaleFarsi look for.
    // Choice 0 is Farsi and choice 1 is English.
    auto *fa = new CheckChoice(QStringLiteral("فارسی"), [] { DefaultSettings::setLanguage(QStringLiteral("fa")); }, this);
    auto *en = new CheckChoice(QStringLiteral("English"), [] { DefaultSettings::setLanguage(QStringLiteral("en")); }, this);
    _choices << fa << en;
    column()->addWidget(pairRow(fa, en));
    connect(KorvelGlobal::instance(), &KorvelGlobal::appLocaleChanged, this, &AppLanguageBottomSheet::refresh);
    refresh();
}

void AppLanguageBottomSheet::refresh()
{
    const bool fa = KorvelGlobal::instance()->isAppLocaleFarsi();
    _choices[0]->setSelected(fa);
    _choices[1]->setSelected(!fa);
}

// ---- reset ----

ResetDefaultSettingsDialog::ResetDefaultSettingsDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("resetDefaultSettingsDialog"));
    const S &s = S::current();
    const BaseTheme b = baseTheme();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(12);
    auto *head = new QHBoxLayout;
    // Stretches on both sides centre the error icon and title as one group.
    head->addStretch(1);
    head->addWidget(new SvgIcon(QStringLiteral("InfoCircle"), 22, b.errorColor));
    AppTextOptions to;
    to.style = appTheme().textStyle(AppTextEnum::titleMedium).withWeight(600).withColor(b.errorColor);
    head->addWidget(new AppText(s.resetAppSettings(), to));
    head->addStretch(1);
    v->addLayout(head);
    v->addWidget(AppText::bodyMedium(s.appResetHint()));
    // One bulleted line for each group of settings the reset clears.
    for (const QString &line : {s.moneyCurrency(), s.dafaultSettealmentPeriod(), s.raasSettingsRelated(), s.autoBackup(),
                                s.appPin()}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(kitDot(5), 0, Qt::AlignVCenter);
        row->addWidget(AppText::bodyMedium(line), 1);
        v->addLayout(row);
    }
    v->addWidget(AppText::titleSmall(s.sureToResetAppSettings()));
    SubmitCancelButtonsOptions bo;
    bo.submitColor = b.errorColor;
    // The submit button runs _onReset and is drawn in the error colour. _reset keeps a pointer to
    // it.
    auto *buttons = new SubmitCancelButtons(s.resetSettingsLabel(), [this] { _onReset(); }, bo, this);
    _reset = buttons->submitButton();
    v->addWidget(buttons);
}

void ResetDefaultSettingsDialog::_onReset()
{
    if (!DefaultSettings::resetDefaults())
        return; // the removals so far stay; the dialog stays open without a toast
    // The window is taken before the route closes, so the success toast still has a host widget
    // after the dialog is gone.
    QWidget *window = this->window();
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
    KorvelToast::showSuccessToast(window, S::current().settingsReseted());
}

} // namespace korvel
