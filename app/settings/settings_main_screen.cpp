/*
 * Builds the settings page as one scrolling column of menu rows and switches, ending in a footer
 * with the product logo, the version line and the maker's logo. Each row is made through
 * _menuItem, which records it so rows() and row() can find it by title. refreshValues then looks
 * rows up by title to write their value texts, switch states, developer-row visibility, footer
 * logo and version line. It runs once at the end of construction and again on every connected
 * change signal of the global settings object and the theme manager. Taps open a bottom sheet,
 * push a named route through openRoute, or launch an outside action, and the scroll position lives
 * in a MainSettingsController.
 */
#include "settings/settings_main_screen.h"
#include "update_checker/latest_change_bottom_sheet.h"
#include "settings/team/account_ui.h"
#include "settings/developer_tools/developer_tools_screen.h"

#include <QMouseEvent>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "_zv_shared/core/global_utils.h"
#include "_core/handlers/text_share_handler.h"
#include "_core/handlers/url_launcher_handler.h"
#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/calculator_panel/numeric_profit_widget.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "settings/sheets/default_settings_sheets.h"
#include "settings/common/settings_menu_item.h"

namespace korvel {

namespace {

// The icon set of this build lacks some of the row icons; the nearest one stands in.
QString icon(const QString &name, const QString &fallback)
{
    return kitIconExists(name) ? name : fallback;
}

// Makes a row's tap handler that opens a fresh Sheet as a bottom sheet or dialog. The page is held
// through a QPointer, so a tap delivered after the page is destroyed does nothing instead of using
// a dangling parent.
template <typename Sheet>
std::function<void()> openSheet(QWidget *context)
{
    QPointer<QWidget> ctx = context;
    return [ctx] {
        if (ctx)
            openBottomSheetOrDialog(ctx, [](QWidget *) { return new Sheet(); });
    };
}

// A picture of the assets that opens the maker's web site when tapped.
class FooterLogo : public QWidget {
public:
    explicit FooterLogo(QWidget *parent = nullptr) : QWidget(parent)
    {
        // The logo is painted into this fixed 100x20 box, so paintEvent only has to fit the SVG
        // inside it.
        setFixedSize(100, 20);
        setCursor(Qt::PointingHandCursor);
    }
    void setAsset(const QString &asset)
    {
        _asset = asset;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QString file = KitAssets::path(_asset);
        const QSizeF natural = KitAssets::svgSize(file);
        QSize target = size();
        // Scales the SVG's own size to fit the box and keep its aspect ratio. For example, a
        // 200x20 drawing becomes 100x10 and is drawn at y 5, centred by the next line. With no
        // known size, the SVG fills the whole widget.
        if (!natural.isEmpty())
            target = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio).toSize();
        const QRect box(QPoint((width() - target.width()) / 2, (height() - target.height()) / 2), target);
        p.drawPixmap(box, KitAssets::renderSvg(file, target, QColor(), devicePixelRatioF()));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Opens the site only when the release happens inside the widget, so pressing and then
        // dragging off cancels the tap.
        if (rect().contains(e->position().toPoint()))
            UrlLauncherHandler::lunchQuenloftWeb();
    }

private:
    QString _asset;
};

} // namespace

SettingsMainScreen::SettingsMainScreen(QPointer<MainSettingsController> kept, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsMainScreen"));
    // With no controller supplied, the page makes one and parents it to itself. The scroll offset
    // then lives exactly as long as this page, while a supplied controller keeps the offset across
    // page rebuilds.
    MainSettingsController *vm = kept;
    if (!vm) {
        vm = new MainSettingsController();
        vm->setParent(this);
    }

    const S &s = S::current();
    const BaseTheme b = baseTheme();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = s.settings();
    outer->addWidget(new CustomAppBar(bar, this));
    _scroll = new AppScrollArea(this);
    _scroll->setObjectName(QStringLiteral("settingsScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _column = new QWidget(_scroll);
    auto *v = new QVBoxLayout(_column);
    v->setContentsMargins(24, 8, 24, 24);
    v->setSpacing(0);

    QPointer<SettingsMainScreen> self = this;
    // Builds a tap handler that pushes a route through openRoute. The icon and title travel with
    // it because openRoute shows them in the empty view when the route is not in the navigator's
    // table.
    auto push = [self](const QString &route, const QString &ic, const QString &title) {
        return [self, route, ic, title] {
            if (self)
                openRoute(self, route, ic, title);
        };
    };

    v->addWidget(settingsSectionLabel(s.publicSettings()));
    // A row's title is also its lookup key: refreshValues finds the row to update by passing the
    // same localized string to row().
    v->addWidget(_menuItem(icon("Print", "Printer"), s.printSettings(),
                           push("/advancedPrintSettings", "Printer", s.printSettings())));
    v->addWidget(_menuItem(QStringLiteral("PlusMinus"), s.calculateSum(), openSheet<InterestBottomSheet>(this)));
    v->addWidget(_menuItem(icon("History", "ClockSquare"), s.factorSettealmentDefaultPeriod(),
                           openSheet<DefaultSettlementPeriodBottomSheet>(this)));
    v->addWidget(_menuItem(icon("SaleSquare", "LoanCalc"), s.defaultInterest(), openSheet<DefaultInterestBottomSheet>(this)));
    v->addWidget(_menuItem(icon("DollarMinimalistic", "receipt"), s.moneyCurrency(), openSheet<DefaultCurrencyBottomSheet>(this)));
    v->addWidget(_menuItem(icon("Refresh", "Refresh"), s.raasRounding(), openSheet<RaasRoundBottomSheet>(this)));
    auto *g = KorvelGlobal::instance();
    // The three switches are appended in a fixed order: 30-day months, auto calculator, then
    // signature. That order must match the values array in refreshValues and the indices switchRow
    // hands out. Each switch writes straight to the global settings when toggled.
    _switches << new AppSwitch(s.thirtyDaysRaasFactor(), g->isFactorRaas30Days(),
                               [](bool on) { KorvelGlobal::instance()->setIsFactorRaas30Days(on); },
                               icon("CalendarMinimalistic", "Calendar"), s.thirtyDaysRaasFactorHint());
    _switches << new AppSwitch(s.autoCalculatorAndCalendar(), g->isAutoCalculatorAndCalendar(),
                               [](bool on) { KorvelGlobal::instance()->setIsAutoCalculatorAndCalendar(on); },
                               icon("Eye", "Calculator"), s.fineToQuickInput());
    _switches << new AppSwitch(s.addSignatureInExport(), g->isAddSignature(),
                               [](bool on) { KorvelGlobal::instance()->setIsAddSignature(on); },
                               icon("PenNewSquare", "Edit"));
    for (AppSwitch *sw : _switches) {
        sw->setContentsMargins(4, 12, 4, 12);
        v->addWidget(sw);
    }

    v->addWidget(settingsSectionLabel(s.colorTagSettings()));
    v->addWidget(_menuItem(QStringLiteral("Filters"), s.chequeAndFactorTag(),
                           push("/tagColorSettings", "Vector", s.chequeAndFactorTag())));

    v->addWidget(settingsSectionLabel(s.syncAndDataSettings()));
    v->addWidget(_menuItem(icon("RefreshCircle", "Refresh"), s.sync(), push("/sync", "cloud_off", s.sync())));
    v->addWidget(_menuItem(icon("RefreshCircle", "Refresh"), s.operationLogs(),
                           push("/operationLogs", "ClockSquare", s.operationLogs())));
    v->addWidget(_menuItem(icon("RefreshCircle", "Refresh"), s.teamMembers(),
                           push("/teamMembers", "Profile2User", s.teamMembers())));
    v->addWidget(accountSettingsRow());
    v->addWidget(_menuItem(icon("Gallery", "GalleryAdd"), s.mediaList(), push("/mediaList", "GalleryAdd", s.mediaList())));
    v->addWidget(_menuItem(icon("CloudStorage", "Download"), s.backupAndRestore(), push("/backup", "Download", s.backupAndRestore())));

    v->addWidget(settingsSectionLabel(s.appSettings()));
    v->addWidget(_menuItem(icon("Pallete2", "Moon"), s.appearanceMode(), openSheet<ThemeModeBottomSheet>(this)));
    v->addWidget(_menuItem(QStringLiteral("Language"), s.appLanguage(), openSheet<AppLanguageBottomSheet>(this)));
    v->addWidget(_menuItem(QStringLiteral("LockPassword"), s.securitySettings(),
                           push("/securitySettings", "LockPassword", s.securitySettings())));
    // The reset row passes an empty value and the theme's error colour, which _menuItem forwards
    // to the row's options as its foreground colour.
    v->addWidget(_menuItem(icon("reset", "Refresh"), s.resetSettings(),
                           [self] {
                               if (self)
                                   openAppDialog(new ResetDefaultSettingsDialog(), self, true, 460);
                           },
                           {}, b.errorColor));

    v->addWidget(settingsSectionLabel(s.quenloft()));
    // The share and external-link rows call into the handlers directly. Only rows that need the
    // page as a parent widget check the QPointer first.
    v->addWidget(_menuItem(QStringLiteral("Share"), s.shareWithFriends(), [self] {
        if (self)
            TextShareHandler::shareAppWithFriends(self);
    }));
    v->addWidget(_menuItem(icon("ChecklistMinimalistic", "CheckSquare"), s.appFeatures(),
                           push("/intro", "CheckSquare", s.appFeatures())));
    // What's new on demand: always shown, and nothing is recorded as seen from here.
    v->addWidget(_menuItem(icon("NotificationUnreadLines", "Bell"), s.lastVersionChanges(), [self] {
        if (self)
            LatestChangeBottomSheet([](const QString &) {}, LatestChangeBottomSheet::runningVersion(), true).show(self);
    }));
    v->addWidget(_menuItem(icon("QuestionCircle", "InfoCircle"), s.familiarQuestions(),
                           [] { UrlLauncherHandler::lunchFamiliarQuestion(); }));
    v->addWidget(_menuItem(icon("ChatRoundDots", "Support"), s.reportIssue(), [self] {
        if (self)
            self->_showSupportBottomSheet();
    }));
    v->addWidget(_menuItem(QStringLiteral("InfoCircle"), s.aboutQuenloft(), [] { UrlLauncherHandler::lunchQuenloftWeb(); }));
    v->addWidget(_menuItem(QStringLiteral("LockKeyhole"), s.privacyPolicy(),
                           push("/privacyPolicy", "LockKeyhole", s.privacyPolicy())));
    v->addWidget(_menuItem(icon("NotesMinimalistic", "Copy"), s.ourApps(), [] { UrlLauncherHandler::lunchQuenloftWeb(); }));
    // Kept in _developerRow so refreshValues can show or hide it with developer mode. While it is
    // hidden, rows() and row() skip it.
    _developerRow = _menuItem(QStringLiteral("Settings"), QStringLiteral("Developer Tools"),
                              push("/developerPage", "Settings", QStringLiteral("Developer Tools")));
    v->addWidget(_developerRow);

    // Footer: product logo, version line, maker's logo.
    v->addSpacing(24);
    // Ten quick taps on it open the developer tools' entry.
    auto *productLogo = new MainSettingLogo;
    v->addWidget(productLogo, 0, Qt::AlignHCenter);
    AppTextOptions vo;
    vo.textAlign = Qt::AlignHCenter;
    vo.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
    _version = new AppText(versionLine(), vo);
    _version->setObjectName(QStringLiteral("versionLine"));
    v->addSpacing(8);
    v->addWidget(_version);
    v->addSpacing(8);
    // Kept as a plain QWidget pointer. refreshValues casts it back to FooterLogo to set the asset,
    // which holds because this is the only object ever stored in _logo.
    auto *logo = new FooterLogo;
    logo->setObjectName(QStringLiteral("makerLogo"));
    _logo = logo;
    v->addWidget(logo, 0, Qt::AlignHCenter);
    v->addStretch(1);

    _scroll->setWidget(_column);
    outer->addWidget(_scroll, 1);

    // Live values.
    connect(g, &KorvelGlobal::plusInterestChanged, this, &SettingsMainScreen::refreshValues);
    connect(g, &KorvelGlobal::defaultSettlementPeriodChanged, this, &SettingsMainScreen::refreshValues);
    connect(g, &KorvelGlobal::defaultInterestChanged, this, &SettingsMainScreen::refreshValues);
    connect(g, &KorvelGlobal::defaultCurrencyChanged, this, &SettingsMainScreen::refreshValues);
    connect(g, &KorvelGlobal::defaultRoundTypeChanged, this, &SettingsMainScreen::refreshValues);
    connect(g, &KorvelGlobal::isFactorRaas30DaysChanged, this, &SettingsMainScreen::refreshValues);
    connect(g, &KorvelGlobal::isAutoCalculatorAndCalendarChanged, this, &SettingsMainScreen::refreshValues);
    connect(g, &KorvelGlobal::isAddSignatureChanged, this, &SettingsMainScreen::refreshValues);
    connect(g, &KorvelGlobal::themeModeChanged, this, &SettingsMainScreen::refreshValues);
    connect(g, &KorvelGlobal::appLocaleChanged, this, &SettingsMainScreen::refreshValues);
    connect(g, &KorvelGlobal::isOnDeveloperModeChanged, this, &SettingsMainScreen::refreshValues);
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this,
            &SettingsMainScreen::refreshValues);
    // The first fill: the signals above only report later changes, so without this call the value
    // texts and footer would start empty.
    refreshValues();

    if (vm) {
        const int offset = vm->scrollOffset;
        // Restoring is deferred to the event loop. Until the column has been laid out the scroll
        // bar's range is still empty, and setValue would clamp the saved offset to zero.
        QTimer::singleShot(0, _scroll, [this, offset] { _scroll->verticalScrollBar()->setValue(offset); });
        // Every scroll movement is written back to the controller, so a page rebuilt with the same
        // controller reopens at the same place.
        connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, vm, [vm](int value) { vm->scrollOffset = value; });
    }
}

SettingsMainScreen::~SettingsMainScreen() = default;

// Creates a row and records it in _rows. Only rows made here can be found by rows() and row(); the
// switches and footer widgets are not in that list.
SettingsMenuItem *SettingsMainScreen::_menuItem(const QString &ic, const QString &title, std::function<void()> onTap,
                                                const QString &value, const QColor &fg)
{
    SettingsMenuItemOptions o;
    o.value = value;
    o.foreGroundColor = fg;
    auto *item = new SettingsMenuItem(ic, title, std::move(onTap), o);
    _rows << item;
    return item;
}

QList<SettingsMenuItem *> SettingsMainScreen::rows() const
{
    // Collects only the rows that are not hidden, so the developer row drops out while developer
    // mode is off.
    QList<SettingsMenuItem *> out;
    for (SettingsMenuItem *r : _rows)
        if (!r->isHidden())
            out << r;
    return out;
}

SettingsMenuItem *SettingsMainScreen::row(const QString &title) const
{
    // Returns the first visible row whose title matches exactly, or null. When titles repeat, the
    // earlier row in build order wins, and refreshValues' set() silently skips a title it cannot
    // find.
    for (SettingsMenuItem *r : rows())
        if (r->title() == title)
            return r;
    return nullptr;
}

AppSwitch *SettingsMainScreen::switchRow(int index) const
{
    // QList::value returns a null pointer for an index outside the three switches instead of
    // failing.
    return _switches.value(index);
}

QString SettingsMainScreen::interestValueText(double percent)
{
    // The percent sign comes first, followed by NumericProfitWidget's text for the number.
    return QStringLiteral("% ") + NumericProfitWidget::percentText(percent);
}

QString SettingsMainScreen::settlementValueText()
{
    const SettlementPeriodModel p = KorvelGlobal::instance()->defaultSettlementPeriod();
    // The count, a space, then the localized name of the period kind. For example, a period of 30
    // with a daily type gives "30 " followed by the daily text.
    return QString::number(p.period) + QLatin1Char(' ') + settlementPeriodText(p.type);
}

QString SettingsMainScreen::logoAssetFor(const QString &language, bool light)
{
    // Only the exact code "fa" gets the Farsi logos; every other locale uses the English ones. The
    // light flag picks the variant meant for a light theme.
    if (language == QLatin1String("fa"))
        return light ? QStringLiteral("assets/images/logo-light.svg") : QStringLiteral("assets/images/logo-dark.svg");
    return light ? QStringLiteral("assets/images/English-Logo-Light.svg")
                 : QStringLiteral("assets/images/English-Logo-Dark.svg");
}

QString SettingsMainScreen::versionLine() const
{
    const KorvelGlobal *g = KorvelGlobal::instance();
    // A Windows 64-bit build shows the localized desktop word as its source; every other source
    // shows appSourceName's text.
    const QString source = g->appSourceKey() == AppSource::win64 ? S::current().desktop() : appSourceName(g->appSourceKey());
    return S::current().versionWithSourceAndVersionName(g->appVersion(), source);
}

void SettingsMainScreen::refreshValues()
{
    const S &s = S::current();
    const KorvelGlobal *g = KorvelGlobal::instance();
    // Writes a value text onto the row with that title. Missing or hidden rows are skipped.
    auto set = [this](const QString &title, const QString &value) {
        if (SettingsMenuItem *r = row(title))
            r->setValue(value);
    };
    set(s.calculateSum(), g->plusInterest() ? s.interestPlusSum() : s.interestMinusSum());
    set(s.factorSettealmentDefaultPeriod(), settlementValueText());
    set(s.defaultInterest(), interestValueText(g->defaultInterest()));
    set(s.moneyCurrency(), currencyLocalizedName(g->defaultCurrency()));
    set(s.raasRounding(), roundTypeText(g->defaultRoundType()));
    // Mode 1 is shown as light, 2 as dark, and anything else as system. This matches
    // ThemeModeBottomSheet's card order: system, light, dark.
    const int mode = int(AppThemeModeManager::instance().mode());
    set(s.appearanceMode(), mode == 1 ? s.lightMode() : mode == 2 ? s.darkMode() : s.systemMode());
    set(s.appLanguage(), g->isAppLocaleFarsi() ? QStringLiteral("فارسی") : QStringLiteral("English"));
    // Same order as the switches were appended. A switch is only touched when its shown state
    // differs from the stored one.
    const bool values[3] = {g->isFactorRaas30Days(), g->isAutoCalculatorAndCalendar(), g->isAddSignature()};
    for (int i = 0; i < _switches.size(); ++i)
        if (_switches[i]->value() != values[i])
            _switches[i]->setValue(values[i]);
    _developerRow->setVisible(g->isOnDeveloperMode());
    _logoAsset = logoAssetFor(g->appLocale(), AppThemeModeManager::instance().isUsingLightTheme());
    // The footer logo follows both the locale and whether the light theme is in use, so a theme or
    // language change swaps it here.
    static_cast<FooterLogo *>(_logo)->setAsset(_logoAsset);
    _version->setText(versionLine());
}

void SettingsMainScreen::openRoute(QWidget *context, const QString &name, const QString &ic, const QString &title)
{
    AppNavigator *nav = AppNavigator::root();
    // Pushes the route only when a root navigator exists and its table knows the name.
    if (nav && nav->table().contains(name)) {
        nav->pushNamed(name);
        return;
    }
    // A feature this build does not have yet: its empty view, as the home pages show it.
    if (context)
        openAppDialog(new ListEmptyWidget(ic, title), context, true, 420);
}

void SettingsMainScreen::_showSupportBottomSheet()
{
    QPointer<SettingsMainScreen> self = this;
    // The sheet's content is built by this callback, and the page is held by a QPointer because
    // the callback can run or finish after the page is gone.
    openBottomSheetOrDialog(this, [self](QWidget *) {
        const S &s = S::current();
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("supportSheet"));
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(16, 16, 16, 16);
        v->setSpacing(0);
        // Wraps an action so the modal route holding this sheet is closed first and the action
        // runs after. If the box is not inside a route, only the action runs.
        auto closeThen = [box](std::function<void()> then) {
            return [box, then] {
                if (ModalRoute *r = ModalRoute::of(box))
                    r->close();
                then();
            };
        };
        v->addWidget(new SettingsMenuItem(icon("ChatRoundDots", "Support"), s.chatWithSupport(),
                                          closeThen([] { UrlLauncherHandler::launchSupport(); })));
        v->addWidget(new SettingsMenuItem(QStringLiteral("Email"), s.emailSupport(), closeThen([self] {
                                              // Passes the window's width to the email launcher,
                                              // or 1280 when the page has already been destroyed.
                                              UrlLauncherHandler::sendEmailSupport(self ? self->window()->width() : 1280);
                                          })));
        // Sharing logs does not close the sheet. On failure it only records a log event and leaves
        // the sheet as it is.
        v->addWidget(new SettingsMenuItem(QStringLiteral("Share"), s.shareAppLog(), [box] {
            const Result<QString> archive = ZvLogger::shareLogs();
            if (!archive.isOk()) {
                ZvLogger::event(QStringLiteral("shareLogs failed"), QStringLiteral("Export"));
                return;
            }
            qDebug().noquote() << "log archive:" << archive.value();
            // Saves the archive to the downloads folder asynchronously, with the sheet as the
            // context object, so the empty continuation is dropped if the sheet is gone first.
            QCoro::connect(GlobalUtils::saveInDownloadFolderInWindows(archive.value(), box), box, [](const Result<QString> &) {});
        }));
        return box;
    });
}

QWidget *SettingsMainScreen::buildPage()
{
    // A page opened through a route gets no controller, so it owns its own and starts at the top
    // each time.
    return new AppScaffold(new SettingsMainScreen());
}

// A page with only an app bar and the localized privacy text, justified inside a frameless scroll
// area.
PrivacyPolicyScreen::PrivacyPolicyScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("privacyPolicyScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    CustomAppBarOptions bar;
    bar.title = S::current().privacyPolicy();
    outer->addWidget(new CustomAppBar(bar, this));
    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(24, 24, 24, 24);
    AppTextOptions o;
    o.type = AppTextEnum::bodyMedium;
    o.textAlign = Qt::AlignJustify;
    v->addWidget(new AppText(S::current().privacyPolicyText(), o));
    v->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
}

QWidget *PrivacyPolicyScreen::buildPage()
{
    return new AppScaffold(new PrivacyPolicyScreen());
}

} // namespace korvel
