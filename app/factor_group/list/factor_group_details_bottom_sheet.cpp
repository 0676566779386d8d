/*
 * Builds two widgets: a scrollable sheet with one invoice group's details and actions, and a
 * dialog that confirms deleting a group. The sheet keeps its own copy of the group model and its
 * FactorRaasCalculator. Two tinted boxes show the raas day with its distance from now and the
 * price sum. A column of dotted-leader facts lists only the fields that are set, and a row of flat
 * buttons runs edit directly but runs print, delete and share through closeThen. The dialog calls
 * the list controller's delete by uuid, reports the outcome in a toast and closes its modal route.
 */
#include "factor_group/list/factor_group_details_bottom_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_core/handlers/text_share_handler.h"
#include "_zv_shared/image_picker/media_thumbnail.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "factor_group/factor_group_list_controller.h"
#include "factor_group/list/factor_group_grid.h"
#include "generated/l10n.h"
#include "global/raas_settings.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "utils/korvel_utils.h"

namespace korvel {

namespace {

// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor greenColour() { return baseTheme().primaryColor; }
QColor redColour() { return baseTheme().errorColor; }
QColor sumColour() { return baseTheme().amountColor; }

// A rounded box in a light tint of its colour.
class TintBox : public QWidget {
public:
    TintBox(QColor color, QWidget *parent = nullptr) : QWidget(parent), _color(color) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fill is the colour at 10% opacity and the border the same colour at 35%, which gives
        // a light tint edged in a stronger shade of that colour.
        QColor fill = _color;
        fill.setAlphaF(0.10);
        p.setBrush(fill);
        QColor border = _color;
        border.setAlphaF(0.35);
        p.setPen(border);
        // The rect is shrunk by one pixel at the right and bottom so the pen's outline stays
        // inside the widget.
        p.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 12, 12);
    }

private:
    QColor _color;
};

// Takes the theme's style for the text type and swaps only its colour, so size and weight stay
// those of the type.
AppText *coloured(AppTextEnum type, const QString &text, const QColor &c, QWidget *parent)
{
    AppTextOptions o;
    o.type = type;
    o.style = appTheme().textStyle(type).withColor(c);
    return new AppText(text, o, parent);
}

// One fact line has the label at the start, a dotted rule that stretches over the free space, and
// the value at the end. The value widget is reparented into the row, so callers may create it
// without a parent.
QWidget *fact(const QString &label, QWidget *value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    h->addWidget(AppText::bodyMedium(label, {}, row));
    auto *dots = new QFrame(row);
    dots->setFrameShape(QFrame::HLine);
    dots->setStyleSheet(QStringLiteral("color: palette(mid); border-top: 1px dotted palette(mid);"));
    h->addWidget(dots, 1);
    value->setParent(row);
    value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    h->addWidget(value, 0);
    return row;
}

} // namespace

// Joins the head date, in the date format without day and read as a Jalali date, with its distance
// from nowMs in brackets. nowMs is a parameter, so a fixed time always gives the same text.
QString FactorGroupDetailsBottomSheet::raasLine(const FactorRaasCalculator &calc, qint64 nowMs)
{
    const QString date = DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromMsecsSinceEpoch(calc.headDate()));
    return date + QStringLiteral(" - (") + FactorGroupRow::distanceText(calc.headDate(), nowMs) + QLatin1Char(')');
}

FactorGroupDetailsBottomSheet::FactorGroupDetailsBottomSheet(FactorGroupListModel group, FactorRaasCalculator calc,
                                                             std::function<void()> onDelete, std::function<void()> onEdit,
                                                             std::function<void()> onPrint, QWidget *parent)
    : GroupDetailsSheetBase(parent), _group(std::move(group)), _calc(calc)
{
    setObjectName(QStringLiteral("factorGroupDetails"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(12);

    AppTextOptions nameOptions;
    nameOptions.maxLines = 3;
    auto *name = AppText::titleLarge(_group.name, nameOptions, page);
    name->setObjectName(QStringLiteral("name"));
    v->addWidget(name);

    auto *blocks = new QHBoxLayout;
    auto *raasBox = new TintBox(greenColour(), page);
    auto *rv = new QVBoxLayout(raasBox);
    rv->addWidget(coloured(AppTextEnum::titleSmall, s.raasDate(), greenColour(), raasBox));
    // Without a raas the line shows the dash text in place of a date and distance.
    const QString line = _calc.hasRaas() ? raasLine(_calc, QDateTime::currentMSecsSinceEpoch()) : s.factorGroupRow_dash();
    auto *raasLineText = coloured(AppTextEnum::bodyMedium, line, greenColour(), raasBox);
    raasLineText->setObjectName(QStringLiteral("raasLine"));
    rv->addWidget(raasLineText);
    rv->addWidget(coloured(AppTextEnum::bodyMedium,
                           KorvelUtils::getDecimalFormat(_calc.dayCount()) + QLatin1Char(' ') + s.day(), greenColour(), raasBox));
    auto *sumBox = new TintBox(sumColour(), page);
    auto *sv = new QVBoxLayout(sumBox);
    sv->addWidget(coloured(AppTextEnum::titleSmall, s.sumOfFactors(), sumColour(), sumBox));
    auto *total = coloured(AppTextEnum::titleMedium,
                           FactorGroupRow::amountText(_calc.priceSum()) + QLatin1Char(' ') + FactorGroupRow::currencyName(),
                           sumColour(), sumBox);
    total->setObjectName(QStringLiteral("total"));
    sv->addWidget(total);
    sv->addStretch();
    // Both boxes get stretch 1, so they share the row's width equally.
    blocks->addWidget(raasBox, 1);
    blocks->addWidget(sumBox, 1);
    v->addLayout(blocks);

    auto *facts = new QWidget(page);
    facts->setObjectName(QStringLiteral("facts"));
    auto *fv = new QVBoxLayout(facts);
    AppTextOptions oneLine;
    oneLine.maxLines = 1;
    // The payee fact is added only when a payee is set; the weighing and invoice count facts are
    // always shown.
    if (!_group.payee.isEmpty())
        fv->addWidget(fact(s.factorPayee(), AppText::titleSmall(_group.payee, oneLine), facts));
    fv->addWidget(fact(s.raasBasedOn(), AppText::titleSmall(_group.discardWeight ? s.onlyDate() : s.dateAndPrice(), oneLine), facts));
    fv->addWidget(fact(s.factorCount(), AppText::titleSmall(s.chequesWithCount(_group.invoices.size()), oneLine), facts));
    if (_group.media) {
        auto *thumb = new MediaThumbnail(_group.media, 35, true); // a circle, as on the cheque sheet
        thumb->setObjectName(QStringLiteral("thumbnail"));
        fv->addWidget(fact(s.attachedImage(), thumb, facts));
    }
    // The description is shown as a label with a wrapping text under it, not as a dotted fact
    // line, since maxLines 1000 lets it run over many lines.
    if (!_group.description.isEmpty()) {
        fv->addWidget(AppText::bodyMedium(s.description(), {}, facts));
        AppTextOptions full;
        full.maxLines = 1000;
        auto *d = AppText::titleSmall(_group.description, full, facts);
        d->setObjectName(QStringLiteral("description"));
        fv->addWidget(d);
    }
    v->addWidget(facts);

    // Builds one flat action button. A valid colour tints both its text and its icon; without one,
    // the text keeps the theme style and the icon takes the primary colour.
    auto button = [&](const QString &icon, const QString &text, std::function<void()> onTap,
                      const QString &objectName, QColor color = {}) {
        AppButtonOptions o;
        o.type = ButtonType::flat;
        if (color.isValid()) {
            o.textStyle = appTheme().textStyle(AppTextEnum::titleSmall).withColor(color);
        }
        o.startIcon = kitIcon(icon, 20, color.isValid() ? color : appTheme().colors().primaryColor);
        auto *b = new AppButton(std::move(onTap), text, o, page);
        b->setObjectName(objectName);
        return b;
    };
    // Edit calls its callback while the sheet stays open; print, delete and share are passed
    // through closeThen.
    addActionRows(v, button(QStringLiteral("Edit"), s.edit(), [onEdit] { if (onEdit) onEdit(); }, QStringLiteral("edit")),
                  button(QStringLiteral("Print"), s.pdfExport(), [this, onPrint] { closeThen(onPrint); },
                         QStringLiteral("print")),
                  button(QStringLiteral("Delete"), s.delete_(), [this, onDelete] { closeThen(onDelete); },
                         QStringLiteral("delete"), redColour()),
                  button(QStringLiteral("Share"), s.shareText(),
                         [this] {
                             // The window, group and calculator are copied into the deferred call,
                             // so the share needs nothing from this sheet once closeThen has run.
                             QWidget *ctx = window();
                             const FactorGroupListModel g = _group;
                             const FactorRaasCalculator calc = _calc;
                             closeThen([ctx, g, calc] { TextShareHandler::factorTextShare(ctx, g, calc); });
                         },
                         QStringLiteral("share")));
    v->addStretch();
    scroll->setWidget(page);
    // Neither the viewport nor the page fills its background, so the sheet's own background shows
    // behind the content.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    // Shown whole when it fits; it scrolls only on short windows.
    scroll->setMinimumHeight(std::min(page->sizeHint().height() + 4, 620));
}

DeleteFactorGroupDialog::DeleteFactorGroupDialog(FactorGroupListController *controller, QString uuid, const QString &name,
                                                 QWidget *parent)
    : QWidget(parent), _c(controller), _uuid(std::move(uuid))
{
    setObjectName(QStringLiteral("deleteFactorGroupDialog"));
    const S &s = S::current();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 16);
    AppTextOptions center;
    center.textAlign = Qt::AlignCenter;
    center.maxLines = 100;
    auto *title = AppText::titleMedium(s.deleteFactorGroup(), center, this);
    v->addWidget(title);
    auto *body = AppText::bodyMedium(s.sureToDeleteFactorGroupWithName(name), center, this);
    body->setObjectName(QStringLiteral("body"));
    v->addWidget(body);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    v->addWidget(line);
    SubmitCancelButtonsOptions o;
    o.submitColor = QColor(0xF0, 0x44, 0x38);
    auto *buttons = new SubmitCancelButtons(s.delete_(), [this] { submit(); }, o, this);
    // The submit button is kept so deleteButton() can return it.
    _delete = buttons->submitButton();
    v->addWidget(buttons);
}

void DeleteFactorGroupDialog::submit()
{
    if (_running)
        return; // a second press while the first deletion runs does nothing
    _running = true;
    // The window is taken before the route closes, and the toasts are shown on it rather than on
    // this dialog.
    QWidget *ctx = window();
    _c->deleteFactorGroupById(_uuid);
    // The status is read right after the delete call. A status that is neither success nor failure
    // shows no toast, and the dialog closes in every case.
    const auto &status = _c->deleteStatus();
    if (status.isSuccess())
        KorvelToast::showSuccessToast(ctx, S::current().deletedSuccessfully());
    else if (status.isFailure())
        KorvelToast::showErrorToast(ctx, status.message() ? std::optional<QString>(status.message()->message()) : std::nullopt);
    // ModalRoute::of finds the route that shows this dialog; when there is none, nothing is
    // closed.
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
}

} // namespace korvel
