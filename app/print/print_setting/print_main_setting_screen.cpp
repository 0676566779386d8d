/*
 * Builds the print settings page, which edits a TemplateController's report title, profile, paper,
 * font, font size and do-not-show flag. Each choice row opens a choice sheet. The chosen value
 * goes back through a controller setter, the controller emits changed, and refresh rewrites every
 * row label from the controller. showEvent reloads the print configuration and the flag each time
 * the page is shown. The confirm button hands the same controller over to the /webView route.
 */
#include "print/print_setting/print_main_setting_screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_scroll_area.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "print/print_choice_sheet.h"
#include "print/template/template_controller.h"
#include "print/template/template_list_screen.h"

namespace korvel {

namespace {

// A full-width bordered row with the value and a forward arrow; the whole row is the tap target.
class ChoiceRow : public QFrame {
public:
    ChoiceRow(std::function<void()> onTap, QWidget *parent) : QFrame(parent), _onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("choiceRow"));
        setCursor(Qt::PointingHandCursor);
        // The rule selects by object name, so it matches only while the frame is named
        // "choiceRow"; addChoice renames the row and has to restyle it.
        setStyleSheet(QStringLiteral("#choiceRow { border: 1px solid %1; border-radius: 10px; }").arg(appTheme().dividerColor().name()));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        const QString text = QStringLiteral("color: %1; border: none;").arg(appTheme().colors().textPrimaryColor.name());
        value = new QLabel(this);
        value->setObjectName(QStringLiteral("choiceValue"));
        value->setStyleSheet(text);
        // The value sits at the start of the row whatever the direction of its own text ("A4").
        value->setAlignment((QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                            Qt::AlignAbsolute | Qt::AlignVCenter);
        row->addWidget(value, 1);
        // The kit's arrow, pointing forward in the reading direction.
        const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
        row->addWidget(kitIcon(rtl ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward"), 18,
                               appTheme().colors().textSecondaryColor, this));
    }
    QLabel *value;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The tap fires on release of the left button; other buttons are ignored.
        if (e->button() == Qt::LeftButton && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

QFrame *box(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QStringLiteral("settingsBox"));
    f->setStyleSheet(QStringLiteral("#settingsBox { border: 1px solid %1; border-radius: 12px; }").arg(appTheme().dividerColor().name()));
    return f;
}

} // namespace

QString reportFontSizeLabel(int sizeIndex)
{
    const S &s = S::current();
    // Index 0 gives thin, 2 gives bold, and any other value gives normal; for example, 1 and 5
    // both give normal.
    return sizeIndex == 0 ? s.thin() : sizeIndex == 2 ? s.bold() : s.normal();
}

PrintMainSettingScreen::PrintMainSettingScreen(QPointer<TemplateController> controller, QWidget *parent)
    : QWidget(parent), _c(controller ? controller : QPointer<TemplateController>(new TemplateController({}, this)))
{
    setObjectName(QStringLiteral("printMainSettingScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    CustomAppBarOptions bar;
    bar.title = s.printSettingsTitle();
    auto *profiles = AppButton::outlined([this] {
        if (auto *nav = AppNavigator::of(this))
            nav->pushNamed(QStringLiteral("/advancedPrintSettings"));
    }, s.printProfileSettings(), {}, this);
    profiles->setObjectName(QStringLiteral("printProfileSettings"));
    auto *confirm = AppButton::filled([this] {
        if (auto *nav = AppNavigator::of(this))
            nav->pushNamed(QStringLiteral("/webView"), {}, {}, RouteState::handOver(_c));
    }, s.confirmAndContinueLabel(), {}, this);
    confirm->setObjectName(QStringLiteral("confirmAndContinue"));
    bar.actions = {profiles, confirm};
    outer->addWidget(new CustomAppBar(bar, this));

    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);
    column->addWidget(AppText::titleMedium(s.mainInfoLabel(), {}, page));
    QFrame *main = box(page);
    auto *m = new QVBoxLayout(main);
    m->setContentsMargins(16, 16, 16, 16);
    m->setSpacing(8);
    m->addWidget(AppText::bodyMedium(s.title(), {}, main));
    AppTextFieldOptions titleOptions;
    titleOptions.hintText = s.defaultTemplateTitleHint();
    titleOptions.initialValue = _c->reportTitle;
    titleOptions.showCounter = false;
    // Each edit is written back to the controller as it is typed.
    titleOptions.onChanged = [this](const QString &text) { _c->setReportTitle(text); };
    _title = new AppTextField(titleOptions, main);
    _title->setObjectName(QStringLiteral("reportTitle"));
    m->addWidget(_title);
    // Returns the row's value label so that refresh can fill it in later.
    auto addChoice = [&](const QString &label, const char *name, std::function<void()> tap) {
        m->addWidget(AppText::bodyMedium(label, {}, main));
        auto *row = new ChoiceRow(std::move(tap), main);
        row->setObjectName(QLatin1String(name));
        // Needed because renaming the row stops the constructor's "#choiceRow" rule from matching.
        // Without this rule the border would vanish.
        row->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 10px; }")
                               .arg(QLatin1String(name), appTheme().dividerColor().name()));
        m->addWidget(row);
        return row->value;
    };
    _profile = addChoice(s.selectPrintProfileLabel(), "profileRow", [this] { chooseProfile(); });
    _paper = addChoice(s.selectPaperLabel(), "paperRow", [this] { choosePaper(); });
    _font = addChoice(s.fontTypeLabel(), "fontRow", [this] { chooseFont(); });
    _size = addChoice(s.fontSizeLabel(), "fontSizeRow", [this] { chooseFontSize(); });
    column->addWidget(main);

    QFrame *second = box(page);
    auto *sv = new QVBoxLayout(second);
    sv->setContentsMargins(16, 8, 16, 8);
    _doNotShow = new AppSwitch(s.doNotShowThisSettingLabel(), _c->doNotShow, [this](bool v) { _c->setDoNotShow(v); }, {}, {}, second);
    _doNotShow->setObjectName(QStringLiteral("doNotShow"));
    sv->addWidget(_doNotShow);
    column->addWidget(second);
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    connect(_c, &TemplateController::changed, this, &PrintMainSettingScreen::refresh);
    // The first refresh fills the labels from the controller before any change has been signalled.
    refresh();
}

void PrintMainSettingScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Coming back from the advanced settings shows the edited profiles at once.
    _c->getPrintConfig();
    // A plain field assignment emits no changed signal, which is why refresh is called explicitly
    // afterwards.
    _c->doNotShow = KorvelGlobal::instance()->doNotShowPrintSetting();
    refresh();
}

void PrintMainSettingScreen::refresh()
{
    // The profile's name is found by id in the loaded configuration. It stays empty when there is
    // no configuration, no selected profile, or no profile with that id.
    QString profileName;
    if (_c->printConfig && _c->selectedProfile)
        for (const auto &p : _c->printConfig->profiles)
            if (p.id == _c->selectedProfile->id) {
                profileName = p.profileName;
                break;
            }
    _profile->setText(profileName);
    _paper->setText(printPaperLabel(_c->paper));
    _font->setText(printFontLabel(_c->font));
    _size->setText(reportFontSizeLabel(int(_c->fontSize)));
    // The switch is set only when it differs from the controller, so a matching switch is left
    // untouched.
    if (_doNotShow->value() != _c->doNotShow)
        _doNotShow->setValue(_c->doNotShow);
}

void PrintMainSettingScreen::chooseProfile()
{
    PrintChoice choice;
    choice.title = S::current().selectPrintProfile();
    // The sheet's callback works on this copy, so an index keeps mapping to the profiles as they
    // were when the sheet opened.
    const std::vector<PrintBusinessProfile> profiles = _c->printConfig ? _c->printConfig->profiles : std::vector<PrintBusinessProfile>{};
    for (int i = 0; i < int(profiles.size()); ++i) {
        choice.entries << profiles[std::size_t(i)].profileName;
        if (_c->selectedProfile && profiles[std::size_t(i)].id == _c->selectedProfile->id)
            choice.current = i;
    }
    openPrintChoiceSheet(this, choice, [this, profiles](int i) {
        // An index outside the copied list is ignored.
        if (i >= 0 && i < int(profiles.size()))
            _c->setProfile(profiles[std::size_t(i)]);
    });
}

void PrintMainSettingScreen::choosePaper()
{
    // Papers come from the selected template. Without one, a warning toast is shown and no sheet
    // opens.
    if (!_c->selectedTemplate) {
        KorvelToast::showWarningToast(this, S::current().noTemplateSelectedWarning());
        return;
    }
    const QStringList papers = _c->selectedTemplate->papers;
    PrintChoice choice;
    choice.title = S::current().selectPaper();
    for (const QString &p : papers)
        choice.entries << printPaperLabel(p);
    // indexOf gives -1 when the current paper is not offered, and then no row is checked.
    choice.current = int(papers.indexOf(_c->paper));
    // value(i) gives an empty string for an out-of-range index.
    openPrintChoiceSheet(this, choice, [this, papers](int i) { _c->setPaper(papers.value(i)); });
}

void PrintMainSettingScreen::chooseFont()
{
    if (!_c->selectedTemplate) {
        KorvelToast::showWarningToast(this, S::current().noTemplateSelectedWarning());
        return;
    }
    const QStringList fonts = _c->selectedTemplate->fonts;
    PrintChoice choice;
    choice.title = S::current().selectFontType();
    for (const QString &f : fonts)
        choice.entries << printFontLabel(f);
    choice.current = int(fonts.indexOf(_c->font));
    openPrintChoiceSheet(this, choice, [this, fonts](int i) { _c->setFont(fonts.value(i)); });
}

void PrintMainSettingScreen::chooseFontSize()
{
    PrintChoice choice;
    choice.title = S::current().selectFontSize();
    choice.entries = {reportFontSizeLabel(0), reportFontSizeLabel(1), reportFontSizeLabel(2)};
    choice.current = int(_c->fontSize);
    // The clamp keeps the index within 0 to 2; for example, 3 becomes 2 and -1 becomes 0.
    openPrintChoiceSheet(this, choice, [this](int i) { _c->setFontSize(ReportFontSize(std::clamp(i, 0, 2))); });
}

} // namespace korvel
