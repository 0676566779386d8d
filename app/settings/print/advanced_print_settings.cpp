/*
 * Builds the advanced print settings pages as Qt widgets that all edit one PrintSettingController.
 * The top page makes its own controller and lists the two profile rows, the font-size row and the
 * date and time switches. It opens the sub-pages through the app navigator and hands its
 * controller over in the route state. Each sub-page takes the handed controller through
 * flowController, or makes one parented to itself when opened alone, then finds its profile by the
 * id text and shows an empty page when none matches. Every edit goes straight to the controller,
 * which writes the record, so no page has a save step.
 */
#include "settings/print/advanced_print_settings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <tuple>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/image_picker/pick_image.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_scroll_area.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "generated/l10n.h"
#include "print/print_choice_sheet.h"
#include "print/print_setting/print_main_setting_screen.h"
#include "settings/print/print_setting_controller.h"
#include "settings/print/signature_pad.h"

namespace korvel {

namespace {

// A text with a forward arrow and a divider below; the whole row is the tap target.
class MenuRow : public QFrame {
public:
    // The callback is kept for mouseReleaseEvent; a row built with an empty callback still shows
    // the arrow but does nothing on tap.
    MenuRow(const QString &text, std::function<void()> onTap, QWidget *parent) : QFrame(parent), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        // Styled by a property, since callers name each row.
        setProperty("menuRow", true);
        // The selector matches the property rather than the object name, so the rule still applies
        // after a caller renames the row. Only the bottom edge is drawn, in the theme's divider
        // colour read once when the row is built.
        setStyleSheet(QStringLiteral("*[menuRow=\"true\"] { border: none; border-bottom: 1px solid %1; }").arg(appTheme().dividerColor().name()));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 12, 4, 12);
        _text = AppText::bodyMedium(text, {}, this);
        // Stretch 1 gives the text all spare width and pushes the arrow to the far end of the row.
        row->addWidget(_text, 1);
        // The kit's arrow, pointing forward in the reading direction.
        const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
        // In right-to-left layouts the back arrow is used, since that is the way the text reads
        // there.
        row->addWidget(kitIcon(rtl ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward"), 18,
                               appTheme().colors().textSecondaryColor, this));
    }

    void setText(const QString &text) { _text->setText(text); }
    QString text() const { return _text->text(); }

protected:
    // Only a left-button release with a callback set fires the tap; presses and other buttons are
    // left to QFrame.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && _onTap)
            _onTap();
    }

private:
    AppText *_text;
    std::function<void()> _onTap;
};

// The page frame: app bar, then a scrolling column.
QVBoxLayout *page(QWidget *screen, const QString &title)
{
    // The screen's own layout holds the app bar on top and the scroll area taking all spare
    // height. The returned column lives inside the scroll area's body, so callers add their
    // content there and end with a stretch to keep it at the top.
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    CustomAppBarOptions bar;
    bar.title = title;
    outer->addWidget(new CustomAppBar(bar, screen));
    auto *scroll = new AppScrollArea(screen);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the body takes the viewport's width instead of its own size hint.
    scroll->setWidgetResizable(true);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(10);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return column;
}

// Returns the framed box and hands back its inner layout through the out-parameter. Callers reach
// the frame again through the layout's parentWidget() to parent the box's children to it.
QFrame *borderedBox(QWidget *parent, QVBoxLayout **inner)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QStringLiteral("settingsBox"));
    // Matching by object name keeps the border and rounded corners on this frame, so widgets
    // inside it do not pick them up.
    f->setStyleSheet(QStringLiteral("#settingsBox { border: 1px solid %1; border-radius: 12px; }").arg(appTheme().dividerColor().name()));
    *inner = new QVBoxLayout(f);
    (*inner)->setContentsMargins(16, 12, 16, 12);
    (*inner)->setSpacing(8);
    return f;
}

// Adds a label above a single text field. name becomes the field's object name, and every edit is
// passed to onChanged with the field's whole current text.
AppTextField *field(QVBoxLayout *box, QWidget *parent, const QString &label, const QString &value, const char *name,
                    bool numeric, std::function<void(const QString &)> onChanged)
{
    box->addWidget(AppText::bodyMedium(label, {}, parent));
    AppTextFieldOptions o;
    o.initialValue = value;
    o.showCounter = false;
    // Numeric fields only ask the input method for digits; this is a keyboard hint given to
    // AppTextField.
    o.keyboardType = numeric ? Qt::ImhDigitsOnly : Qt::ImhNone;
    o.onChanged = std::move(onChanged);
    auto *f = new AppTextField(o, parent);
    f->setObjectName(QLatin1String(name));
    box->addWidget(f);
    return f;
}

} // namespace

namespace {
// The controller handed over by the page that opened this one, else one the page owns.
PrintSettingController *flowController(const QPointer<PrintSettingController> &handed, QWidget *page)
{
    // A handed controller is used while it still exists, since the QPointer goes null once it is
    // deleted. Otherwise a new one parented to the page loads its own configuration and is
    // destroyed with the page.
    return handed ? handed.data() : new PrintSettingController(page);
}
} // namespace

// This page always builds its own controller rather than taking one, and its sub-pages share it
// through the route state.
AdvancedPrintSettings::AdvancedPrintSettings(QWidget *parent) : QWidget(parent), _c(new PrintSettingController(this))
{
    setObjectName(QStringLiteral("advancedPrintSettings"));
    const S &s = S::current();
    PrintSettingController *c = _c;
    QVBoxLayout *column = page(this, s.printProfileSetting());
    // The controller reads the configuration in its constructor; with none loaded, only an empty
    // stretched page is shown.
    if (!c->config) {
        column->addStretch(1);
        return; // nothing to edit until a configuration is loaded
    }
    column->addWidget(AppText::titleMedium(s.publicSettings(), {}, this));
    // Opens one profile's page by its numeric id as text, passing the row's title and this page's
    // controller. A null profile gives a warning toast instead of navigation.
    auto open = [this, c](const PrintBusinessProfile *p, const QString &title) {
        if (!p) {
            KorvelToast::showWarningToast(this, S::current().profileIsNull());
            return;
        }
        if (auto *nav = AppNavigator::of(this))
            nav->pushNamed(QStringLiteral("/printProfileSetting"),
                           {{QStringLiteral("printProfileId"), QString::number(p->id)}, {QStringLiteral("printProfileTitle"), title}},
                           {}, RouteState::handOver(c));
    };
    const auto &profiles = c->config->profiles;
    // The first row edits the first profile and the second row the last one. With a single profile
    // both rows open the same profile, and with none both show the warning.
    const PrintBusinessProfile *first = profiles.empty() ? nullptr : &profiles.front();
    const PrintBusinessProfile *last = profiles.empty() ? nullptr : &profiles.back();
    auto *one = new MenuRow(s.printProfileOne(), [open, first, s = &s] { open(first, s->printProfileOne()); }, this);
    one->setObjectName(QStringLiteral("printProfileOne"));
    column->addWidget(one);
    auto *two = new MenuRow(s.printProfileTwo(), [open, last, s = &s] { open(last, s->printProfileTwo()); }, this);
    two->setObjectName(QStringLiteral("printProfileTwo"));
    column->addWidget(two);
    // The font page gets the same controller, so a size chosen there changes this page's
    // controller directly.
    column->addWidget(new MenuRow(s.fontAndSize(), [this, c] {
        if (auto *nav = AppNavigator::of(this))
            nav->pushNamed(QStringLiteral("/printFontSetting"), {}, {}, RouteState::handOver(c));
    }, this));
    // Each switch starts from the controller's mirrored flag and writes through its setter, which
    // saves the record at once.
    auto *date = new AppSwitch(s.addDate(), c->hasDate, [c](bool v) { c->setHasDate(v); }, {}, {}, this);
    date->setObjectName(QStringLiteral("addDate"));
    column->addWidget(date);
    auto *time = new AppSwitch(s.addTime(), c->hasTime, [c](bool v) { c->setHasTime(v); }, {}, {}, this);
    time->setObjectName(QStringLiteral("addTime"));
    column->addWidget(time);
    column->addStretch(1);
}

PrintProfileSettings::PrintProfileSettings(const QString &printProfileId, const QString &printProfileTitle,
                                           QPointer<PrintSettingController> controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("printProfileSettings"));
    const S &s = S::current();
    PrintSettingController *c = flowController(controller, this);
    QVBoxLayout *column = page(this, printProfileTitle);
    // The id text is compared with each profile's id written in decimal, so "7" finds profile 7.
    // No match leaves an empty page.
    const PrintBusinessProfile *p = c->profile(printProfileId);
    if (!p) {
        column->addStretch(1);
        return;
    }
    column->addWidget(AppText::titleMedium(s.mainInformation(), {}, this));
    QVBoxLayout *box = nullptr;
    column->addWidget(borderedBox(this, &box));
    QWidget *boxWidget = box->parentWidget();
    // Turns a function that builds a changed copy of a profile into a text-field handler. Each
    // edit passes the profile id and the new text to the controller, which applies the copy to the
    // stored profile and writes the record.
    auto change = [c, printProfileId](auto setter) {
        return [c, printProfileId, setter](const QString &text) {
            c->onProfileChanged(printProfileId, [&](const PrintBusinessProfile &old) { return setter(old, text); });
        };
    };
    // Each field starts from the profile's value at the time the page was built; later changes to
    // the controller are not read back into the fields.
    field(box, boxWidget, s.printProfileNickname(), p->profileName, "profileName", false,
          change([](const PrintBusinessProfile &o, const QString &t) { return o.copyWith({.profileName = t}); }));
    field(box, boxWidget, s.exportHeader(), p->header, "header", false,
          change([](const PrintBusinessProfile &o, const QString &t) { return o.copyWith({.header = t}); }));
    box->addWidget(AppText::bodySmall(s.exportHeaderHint(), {}, boxWidget));
    // The phone field is numeric, so input is hinted to digits only.
    field(box, boxWidget, s.phoneNumber(), p->tel, "tel", true,
          change([](const PrintBusinessProfile &o, const QString &t) { return o.copyWith({.tel = t}); }));
    field(box, boxWidget, s.address(), p->address, "address", false,
          change([](const PrintBusinessProfile &o, const QString &t) { return o.copyWith({.address = t}); }));
    field(box, boxWidget, s.finalText(), p->footer, "footer", false,
          change([](const PrintBusinessProfile &o, const QString &t) { return o.copyWith({.footer = t}); }));
    box->addWidget(AppText::bodyMedium(s.addPaymentInformation(), {}, boxWidget));
    // The payment page gets this profile's id, title and controller, and edits the three payment
    // lines of the same profile.
    box->addWidget(new MenuRow(s.edit(), [this, c, printProfileId, printProfileTitle] {
        if (auto *nav = AppNavigator::of(this))
            nav->pushNamed(QStringLiteral("/printPaymentSetting"),
                           {{QStringLiteral("printProfileId"), printProfileId}, {QStringLiteral("printProfileTitle"), printProfileTitle}},
                           {}, RouteState::handOver(c));
    }, boxWidget));
    box->addWidget(AppText::bodySmall(s.paymentBoxLabel(), {}, boxWidget));

    // The profile's pictures, each on a page of its own under this one.
    QVBoxLayout *images = nullptr;
    column->addWidget(borderedBox(this, &images));
    QWidget *imagesWidget = images->parentWidget();
    // Each tuple holds a route, its label and the row's object name. All three rows open their
    // page with the same id, title and controller.
    for (const auto &[route, label, name] : {std::tuple{"/printLogo", s.logo(), "printLogo"}, std::tuple{"/printStamp", s.stamp(), "printStamp"},
                                             std::tuple{"/printSignature", s.signature(), "printSignature"}}) {
        // The route is turned into a QString and captured by value, so each row keeps its own
        // target after the loop ends.
        auto *row = new MenuRow(label, [this, c, route = QString::fromLatin1(route), printProfileId, printProfileTitle] {
            if (auto *nav = AppNavigator::of(this))
                nav->pushNamed(route, {{QStringLiteral("printProfileId"), printProfileId},
                                       {QStringLiteral("printProfileTitle"), printProfileTitle}},
                               {}, RouteState::handOver(c));
        }, imagesWidget);
        row->setObjectName(QLatin1String(name));
        images->addWidget(row);
    }
    column->addStretch(1);
}

PrintPaymentSettingsScreen::PrintPaymentSettingsScreen(const QString &printProfileId,
                                                       QPointer<PrintSettingController> controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("printPaymentSettings"));
    const S &s = S::current();
    PrintSettingController *c = flowController(controller, this);
    QVBoxLayout *column = page(this, s.paymentInformation());
    const PrintBusinessProfile *p = c->profile(printProfileId);
    if (!p) {
        column->addStretch(1);
        return;
    }
    QVBoxLayout *box = nullptr;
    column->addWidget(borderedBox(this, &box));
    QWidget *boxWidget = box->parentWidget();
    auto change = [c, printProfileId](int line) {
        return [c, printProfileId, line](const QString &text) {
            c->onProfileChanged(printProfileId, [&](const PrintBusinessProfile &old) {
                const PrintPaymentInfo pay = old.payment.copyWith(line == 1 ? std::optional(text) : std::nullopt,
                                                                  line == 2 ? std::optional(text) : std::nullopt,
                                                                  line == 3 ? std::optional(text) : std::nullopt);
                return old.copyWith({.payment = pay});
            });
        };
    };
    // The three fields map to line1, line2 and line3 in that order, and all three are numeric.
    field(box, boxWidget, s.cardNumber(), p->payment.line1, "line1", true, change(1));
    field(box, boxWidget, s.accountNumber(), p->payment.line2, "line2", true, change(2));
    field(box, boxWidget, s.shebaNumber(), p->payment.line3, "line3", true, change(3));
    column->addStretch(1);
}

PrintFontSettingsScreen::PrintFontSettingsScreen(QPointer<PrintSettingController> controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("printFontSettings"));
    const S &s = S::current();
    PrintSettingController *c = flowController(controller, this);
    QVBoxLayout *column = page(this, s.fontAndSize());
    AppTextOptions hint;
    hint.type = AppTextEnum::bodyMedium;
    column->addWidget(new AppText(s.pdfPrintSettingsHint(), hint, this));
    QVBoxLayout *box = nullptr;
    column->addWidget(borderedBox(this, &box));
    QWidget *boxWidget = box->parentWidget();
    box->addWidget(AppText::bodyMedium(s.fontSize(), {}, boxWidget));
    // The row's text is the label of the current size, taken as its index 0 to 2.
    auto *size = new MenuRow(reportFontSizeLabel(int(c->fontSize)), [this, c] {
        PrintChoice choice;
        choice.title = S::current().selectFontSize();
        // The entries are listed in index order, so a chosen index maps straight back to a
        // ReportFontSize.
        choice.entries = {reportFontSizeLabel(0), reportFontSizeLabel(1), reportFontSizeLabel(2)};
        choice.current = int(c->fontSize);
        // Each choice is written at once; the user closes the sheet.
        choice.keepOpen = true;
        // The index is clamped to 0..2 before the cast, so an out-of-range value becomes the
        // nearest size; for example, 5 gives 2.
        openPrintChoiceSheet(this, choice, [c](int i) { c->setFontSize(ReportFontSize(std::clamp(i, 0, 2))); });
    }, boxWidget);
    size->setObjectName(QStringLiteral("fontSizeRow"));
    box->addWidget(size);
    // The row relabels on every changed signal from the controller. With size as the context
    // object, the connection ends when the row is destroyed, even if the controller outlives this
    // page.
    connect(c, &PrintSettingController::changed, size, [size, c] { size->setText(reportFontSizeLabel(int(c->fontSize))); });
    column->addStretch(1);
}

// Shared by the logo and stamp pages; kind is the PrintProfileImage value, passed as an int by the
// subclasses.
PrintProfileImageScreen::PrintProfileImageScreen(int kind, const QString &title, const QString &printProfileId,
                                                 QPointer<PrintSettingController> controller, QWidget *parent)
    : QWidget(parent)
{
    PrintSettingController *c = flowController(controller, this);
    QVBoxLayout *column = page(this, title);
    if (!c->profile(printProfileId)) {
        column->addStretch(1);
        return;
    }
    const auto imageKind = PrintProfileImage(kind);
    // The picker starts from the local file of the stored picture, if there is one. Its callback
    // receives a picked file or nullopt, the controller stores or clears the picture, and a
    // failure is shown as an error toast.
    _picker = new PickImage(c->profileImageFile(printProfileId, imageKind), [this, c, printProfileId, imageKind](const std::optional<QString> &file) {
        const Result<QString> stored = c->setProfileImage(printProfileId, imageKind, file);
        if (stored.isFailure())
            KorvelToast::showErrorToast(this, stored.failure().message());
    }, S::current().select(), this);
    _picker->setObjectName(QStringLiteral("profileImagePicker"));
    column->addWidget(_picker);
    column->addStretch(1);
}

PrintLogoScreen::PrintLogoScreen(const QString &printProfileId, QPointer<PrintSettingController> controller, QWidget *parent)
    : PrintProfileImageScreen(int(PrintProfileImage::logo), S::current().logo(), printProfileId, controller, parent)
{
    setObjectName(QStringLiteral("printLogo"));
}

PrintStampScreen::PrintStampScreen(const QString &printProfileId, QPointer<PrintSettingController> controller, QWidget *parent)
    : PrintProfileImageScreen(int(PrintProfileImage::stamp), S::current().stamp(), printProfileId, controller, parent)
{
    setObjectName(QStringLiteral("printStamp"));
}

// The controller is kept in a QPointer so that submit() can tell whether it has been deleted.
PrintSignatureScreen::PrintSignatureScreen(const QString &printProfileId, QPointer<PrintSettingController> controller,
                                           QWidget *parent)
    : QWidget(parent), _profileId(printProfileId)
{
    setObjectName(QStringLiteral("printSignature"));
    const S &s = S::current();
    PrintSettingController *c = flowController(controller, this);
    _c = c;
    QVBoxLayout *column = page(this, s.signature());
    _pad = new SignaturePad(this);
    column->addWidget(_pad);
    // A stored signature is loaded from its local file and shown on the pad; without one, the pad
    // starts empty.
    if (const auto stored = c->profileImageFile(printProfileId, PrintProfileImage::signature))
        _pad->setInitialImage(QImage(*stored));
    auto *buttons = new QHBoxLayout;
    auto *submit = AppButton::filled([this] { this->submit(); }, s.submit(), {}, this);
    submit->setObjectName(QStringLiteral("submitSignature"));
    // Remove only clears the pad. Nothing is stored until Submit, and a cleared pad then removes
    // the stored signature.
    auto *remove = AppButton::outlined([this] { _pad->clear(); }, s.remove(), {}, this);
    remove->setObjectName(QStringLiteral("removeSignature"));
    buttons->addWidget(submit, 1);
    buttons->addWidget(remove, 1);
    column->addLayout(buttons);
    column->addStretch(1);
}

void PrintSignatureScreen::submit()
{
    // An untouched pad keeps the stored signature as it is.
    if (!_c)
        return;
    // A modified pad hands its cut-out drawing to the controller. A cleared pad gives a null
    // image, which removes the signature, and an untouched pad yields an empty success with
    // nothing written.
    const Result<QString> stored = !_pad->isModified() ? Result<QString>(QString())
                                                       : _c->setSignature(_profileId, _pad->image());
    if (stored.isFailure()) {
        KorvelToast::showErrorToast(this, stored.failure().message());
        return;
    }
    // Pops only when this page is on top of the navigator, so a page shown some other way stays
    // where it is.
    if (auto *nav = AppNavigator::of(this); nav && nav->currentPage() == this)
        nav->pop();
}

} // namespace korvel
