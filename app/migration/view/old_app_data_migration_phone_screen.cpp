/*
 * Collects the mobile number of the older app's account and asks the repository to send an SMS
 * code to it. While the page is built, readSummary reads the older database at the carried file
 * path, and a progress ring holds its place until the summary card replaces it. The text field
 * checks the number through validateNumber. _sendCode runs from the keyboard's submit or the
 * footer button; it sends the code and then pushes the code page with the number added. The title
 * and icon follow isFromGoogleDrive, which the Drive screen sets.
 */
#include "migration/view/old_app_data_migration_phone_screen.h"

#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/loading_controller.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "migration/api/old_app_migration_repository.h"
#include "migration/view/migration_widgets.h"
#include "global/korvel_global.h"

namespace korvel {

// A rounded card listing the counts the older database holds. It paints its own frame.
_DataSummaryCard::_DataSummaryCard(const LegacyDatabaseSummary &summary, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dataSummaryCard"));
    const S &s = S::current();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(0);
    AppTextOptions h;
    h.type = AppTextEnum::titleSmall;
    h.style = appTheme().textStyle(AppTextEnum::titleSmall).withWeight(600);
    v->addWidget(new AppText(s.oldAppDataMigrationSummaryTitle(), h, this));
    // Adds a divider and a row for each count that is present and records it in _rows; an absent
    // count leaves no row. With only the cheque and invoice counts present, the card shows the
    // heading and two rows.
    const auto add = [&](const std::optional<qint64> &count, const QString &icon, const QString &label) {
        if (!count)
            return;
        auto *line = new QFrame(this);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background:%1;").arg(appTheme().dividerColor().name(QColor::HexArgb)));
        v->addSpacing(8);
        v->addWidget(line);
        auto *row = new QWidget(this);
        auto *r = new QHBoxLayout(row);
        r->setContentsMargins(0, 8, 0, 0);
        r->setSpacing(10);
        r->addWidget(new SvgIcon(icon, 20, appTheme().colors().primaryColor, false, row));
        AppTextOptions l;
        l.type = AppTextEnum::bodyMedium;
        r->addWidget(new AppText(label, l, row), 1);
        AppTextOptions c;
        c.type = AppTextEnum::titleSmall;
        c.style = appTheme().textStyle(AppTextEnum::titleSmall).withWeight(600);
        r->addWidget(new AppText(QString::number(*count), c, row));
        v->addWidget(row);
        _rows.append({label, QString::number(*count)});
    };
    add(summary.chequeGroupCount, QStringLiteral("folder"), s.oldAppDataMigrationSummaryChequeGroups());
    add(summary.chequeCount, QStringLiteral("document"), s.oldAppDataMigrationSummaryCheques());
    add(summary.invoiceGroupCount, QStringLiteral("folder"), s.oldAppDataMigrationSummaryFactorGroups());
    add(summary.invoiceCount, QStringLiteral("receipt"), s.oldAppDataMigrationSummaryFactors());
}

void _DataSummaryCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appTheme().outlinedSideColor(), appTheme().outlinedSideWidth()));
    p.setBrush(appTheme().dialogBackground());
    // Insetting by half a pixel on each side keeps the antialiased outline from being cut off at
    // the widget's edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Returns the message to show, or nullopt when the number passes. An empty value after trimming is
// required. Nine characters or fewer is invalid, so "912345678" fails and "0912345678" passes.
// With the digits-only formatter and the 15-character limit, accepted numbers have 10 to 15
// digits.
std::optional<QString> OldAppDataMigrationPhoneScreen::validateNumber(const QString &number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        return S::current().oldAppDataMigrationFieldRequired();
    if (trimmed.size() <= 9)
        return S::current().invalidMobile();
    return std::nullopt;
}

// Both the page bar and the small caption use this, so the two always name the same source.
QString OldAppDataMigrationPhoneScreen::title() const
{
    return _parameters.isFromGoogleDrive ? S::current().oldAppDataMigrationOptionGoogleDriveTitle()
                                         : S::current().oldAppDataMigrationOptionDeviceTitle();
}

OldAppDataMigrationPhoneScreen::OldAppDataMigrationPhoneScreen(MigrationRouteParameters parameters, QWidget *parent)
    : QWidget(parent), _parameters(std::move(parameters))
{
    setObjectName(QStringLiteral("oldAppDataMigrationPhoneScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new MigrationPageBody(title(), this);
    outer->addWidget(body);
    auto *col = body->column();
    col->addWidget(tintedCircleIcon(_parameters.isFromGoogleDrive ? QStringLiteral("cloud") : QStringLiteral("mobile")));
    AppTextOptions small;
    small.type = AppTextEnum::titleSmall;
    small.style = appTheme().textStyle(AppTextEnum::titleSmall).withWeight(600);
    small.textAlign = Qt::AlignHCenter;
    col->addWidget(new AppText(title(), small, this));
    AppTextOptions head;
    head.type = AppTextEnum::titleLarge;
    head.textAlign = Qt::AlignHCenter;
    col->addWidget(new AppText(s.oldAppDataMigrationPhoneDialogTitle(), head, this));
    AppTextOptions desc;
    desc.type = AppTextEnum::bodyMedium;
    desc.textAlign = Qt::AlignHCenter;
    col->addWidget(new AppText(s.oldAppDataMigrationPhoneDialogDescription(), desc, this));

    // Holds a progress ring until readSummary puts the card in its place.
    _summarySlot = new QWidget(this);
    auto *slot = new QVBoxLayout(_summarySlot);
    slot->setContentsMargins(0, 0, 0, 0);
    slot->addWidget(new AppProgressRing(28, 2.4), 0, Qt::AlignHCenter);
    col->addWidget(_summarySlot);

    AppTextFieldOptions f;
    f.labelText = s.mobileLabel();
    f.hintText = s.mobileHint();
    f.keyboardType = Qt::ImhDialableCharactersOnly;
    f.validator = [](const QString &t) { return validateNumber(t); };
    f.showCounter = false;
    f.maxLength = 15;
    // The field starts with the user's stored number.
    f.initialValue = KorvelGlobal::userPhoneNumber();
    f.prefixIcon = new SvgIcon(QStringLiteral("mobile"), 20);
    f.inputFormatter = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")));
    f.textAlign = Qt::AlignLeft;
    QPointer<OldAppDataMigrationPhoneScreen> self(this);
    f.onFieldSubmitted = [self](const QString &) {
        if (self)
            (void)self->_sendCode();
    };
    _number = new AppTextField(f, this);
    // Kept left-to-right so the digits read in order under a right-to-left layout.
    _number->setLayoutDirection(Qt::LeftToRight);
    col->addWidget(_number);
    col->addStretch(1);
    _submit = AppButton::filled(
        [self] {
            if (self)
                (void)self->_sendCode();
        },
        s.oldAppDataMigrationSmsSubmit());
    body->setFooter(_submit);
    (void)readSummary();
}

QCoro::Task<void> OldAppDataMigrationPhoneScreen::readSummary()
{
    QPointer<OldAppDataMigrationPhoneScreen> self(this);
    const LegacyDatabaseSummary summary = co_await LegacyDatabaseSummary::read(_parameters.filePath);
    // The page can be closed during the read; nothing is touched then.
    if (!self)
        co_return;
    auto *layout = _summarySlot->layout();
    // Empties the slot, deleting the ring, before the card is added. Until then summaryCard()
    // returns nullptr.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _summary = new _DataSummaryCard(summary, _summarySlot);
    layout->addWidget(_summary);
}

QCoro::Task<void> OldAppDataMigrationPhoneScreen::_sendCode()
{
    // An invalid number shows the field's message, sends nothing and raises no overlay.
    if (!_number->validate())
        co_return;
    QPointer<OldAppDataMigrationPhoneScreen> self(this);
    const QString number = _number->text().trimmed();
    LoadingController::instance().show(S::current().nowLoading());
    const Result<void> sent = co_await OldAppMigrationRepository::generatePin(number);
    // The code page gets the trimmed number with the earlier parameters. authToken and
    // isFromGoogleDrive are left out of the map.
    if (self && sent.isOk()) {
        MigrationRouteParameters next = _parameters;
        next.phoneNumber = number;
        QVariantMap map = next.toMap();
        map.remove(QStringLiteral("authToken"));
        map.remove(QStringLiteral("isFromGoogleDrive"));
        MigrationRoutes::push(MigrationRoutes::otp, map);
    } else if (self) {
        KorvelToast::showErrorToast(self, sent.failure().message());
    }
    // Hidden on every path after the await, including when the page was closed meanwhile.
    LoadingController::instance().hide();
}

QWidget *OldAppDataMigrationPhoneScreen::buildPage(const QVariantMap &parameters)
{
    return new AppScaffold(new OldAppDataMigrationPhoneScreen(MigrationRouteParameters::fromMap(parameters)));
}

} // namespace korvel
