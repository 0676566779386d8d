/*
 * Builds the hidden developer page and its way in. MainSettingLogo counts quick taps and turns
 * developer mode on at the tenth. DeveloperToolsScreen lays out switches and address fields that
 * write straight to KorvelGlobal. It also adds sample-data buttons behind a confirm dialog and
 * sync actions whose buttons rebuildStatus recreates whenever _status, _details, _busy or
 * _pendingCount change. The _busy set holds keys of running work, so a repeated tap on a running
 * insert is ignored and the sync button shows loading. A restart goes through CountdownDialog,
 * whose last tick calls the process-wide restart action that setRestartAction can replace.
 */
#include "settings/developer_tools/developer_tools_screen.h"

#include <QHBoxLayout>
#include <QHostAddress>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "_zv_shared/widgets/layout_clearing.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "datastore/datastore_service.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "platform/host_services.h"
#include "sample_data/sample_data_handler.h"
#include "sync/data_sync_repository.h"
#include "workspace/workspace_services.h"

namespace korvel {

namespace {

// Small body text wrapped up to 5 lines; it is recoloured only when a valid colour is passed, else
// it keeps the style's colour.
AppText *small(const QString &t, QColor color = {})
{
    AppTextOptions o;
    o.style = appTheme().textStyle(AppTextEnum::bodySmall);
    if (color.isValid())
        o.style = o.style->withColor(color);
    o.maxLines = 5;
    return new AppText(t, o);
}

// A function-local static holds the one restart action, so setRestartAction and restartApplication
// share it. It is built on first use, and its default closes the main window when a host and
// window exist.
std::function<void()> &restartAction()
{
    static std::function<void()> action = [] {
        // Closing the main window runs the host's shutdown handler (operation log, preferences,
        // workspace) before the process ends.
        if (auto *host = platform::HostServices::current(); host && host->mainWindow())
            host->mainWindow()->close();
    };
    return action;
}

} // namespace

// ---- the way in ----

MainSettingLogo::MainSettingLogo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainSettingLogo"));
    setFixedSize(64, 64);
    setCursor(Qt::PointingHandCursor);
}

void MainSettingLogo::_handleTap(qint64 nowMs)
{
    // The first tap, or a tap more than 1000 ms after the previous one, restarts the count at 1.
    // Example: taps at 0, 800 and 1900 ms give counts 1, 2 and 1, since 1900 - 800 = 1100.
    if (!_lastTap || nowMs - *_lastTap > 1000)
        _count = 1;
    else
        ++_count;
    _lastTap = nowMs;
    update();
    // Reaching 10 clears both the count and the last tap, so the next tap starts a new series at 1
    // instead of firing again on an eleventh quick tap.
    if (_count == 10) {
        KorvelGlobal::instance()->setIsOnDeveloperMode(true);
        KorvelToast::showSuccessToast(this, S::current().developerModeIsEnabled());
        _count = 0;
        _lastTap.reset();
    }
}

void MainSettingLogo::mouseReleaseEvent(QMouseEvent *e)
{
    // Only a release inside the widget counts, so pressing and dragging off the logo is not a tap.
    if (rect().contains(e->position().toPoint()))
        _handleTap(QDateTime::currentMSecsSinceEpoch());
}

void MainSettingLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The corner radius is 22% of the width: 14.08 for the fixed 64-pixel size.
    const qreal radius = width() * 0.22;
    p.setPen(QPen(baseTheme().borderColor, 1));
    p.setBrush(QColor(0xF8, 0xF8, 0xF8));
    // Moving the edges in by half a pixel puts the one-wide border on whole pixels instead of
    // blurring across two.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // The logo is inset 8 on each side, 48 by 48 inside the 64-pixel tile, and rendered at the
    // screen's pixel ratio.
    const QRect inner = rect().adjusted(8, 8, -8, -8);
    p.drawPixmap(inner, KitAssets::renderSvg(KitAssets::path("assets/images/Logo.svg"), inner.size(), QColor(), devicePixelRatioF()));
}

// ---- the page ----

bool DeveloperToolsScreen::isAcceptableBaseUrl(const QString &text)
{
    // Surrounding spaces are trimmed first. StrictMode then makes malformed text invalid instead
    // of letting it be tolerated.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // An address needs a host and may carry no user name or password part.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    // A host name other than localhost parses to a null QHostAddress, so it fails here.
    return !address.isNull() && address.isLoopback();
}

void DeveloperToolsScreen::setRestartAction(std::function<void()> action) { restartAction() = std::move(action); }

void DeveloperToolsScreen::restartApplication()
{
    // An empty action makes a restart do nothing, for both the countdown and direct calls.
    if (restartAction())
        restartAction()();
}

DeveloperToolsScreen::DeveloperToolsScreen(std::shared_ptr<DataSyncRepository> repository, QWidget *parent)
    : QWidget(parent), _repository(std::move(repository))
{
    setObjectName(QStringLiteral("developerToolsScreen"));
    auto *g = KorvelGlobal::instance();
    const BaseTheme b = baseTheme();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = QStringLiteral("ابزار توسعه دهنده");
    outer->addWidget(new CustomAppBar(bar, this));
    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(10);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto section = [&](const QString &t) { v->addWidget(small(t, b.textSecondaryColor)); };

    section(QStringLiteral("محیط API"));
    // Flipping the API environment stores the flag at once and then opens the restart countdown.
    v->addWidget(new AppSwitch(QStringLiteral("استفاده از محیط توسعه (Dev)"), g->isUsingDevModeForApi(), [this](bool on) {
        KorvelGlobal::instance()->setIsUsingDevModeForApi(on);
        _showRestartDialog();
    }));
    v->addWidget(small(QStringLiteral("در صورت فعال بودن، برنامه به سرور توسعه (dev) متصل میشود. در غیر این صورت از سرور "
                                      "پروداکشن استفاده میشود. پس از تغییر این گزینه، برنامه مجدداً باز میشود"),
                       b.textSecondaryColor));
    // Each address field calls storeUrl on every keystroke. A valid address is stored as it is
    // typed, and invalid text only marks the field. The field is left-to-right whatever the page
    // direction.
    auto urlField = [&](const QString &labelText, const QString &value, bool korvel) {
        v->addWidget(small(labelText));
        auto *field = new QLineEdit(value);
        field->setObjectName(korvel ? QStringLiteral("korvelUrlField") : QStringLiteral("storyUrlField"));
        field->setLayoutDirection(Qt::LeftToRight);
        field->setMinimumHeight(40);
        connect(field, &QLineEdit::textChanged, this, [this, field, korvel] { storeUrl(field, korvel); });
        v->addWidget(field);
        return field;
    };
    _korvelUrl = urlField(QStringLiteral("آدرس سرور API (apiBaseUrl)"), g->korvelBaseUrl(), true);
    _storyUrl = urlField(QStringLiteral("آدرس سرور استوری (storyBaseUrl)"), g->storyBaseUrl(), false);

    section(QStringLiteral("گزارش خطاهای برنامه"));
    v->addWidget(new AppSwitch(QStringLiteral("حالت خاموش گزارش خطا در نسخه انتشار"), g->useReporterReleaseSilentMode(),
                               [](bool on) { KorvelGlobal::instance()->setUseReporterReleaseSilentMode(on); }));
    v->addWidget(small(QStringLiteral("در صورت فعال بودن، در نسخه انتشار (Release) خطاها بهجای نمایش صفحه خطا، بهصورت خاموش "
                                      "ثبت میشوند"),
                       b.textSecondaryColor));
    v->addWidget(new AppSwitch(QStringLiteral("حالت خاموش گزارش خطا در حالت دیباگ"), g->useReporterDebugSilentMode(),
                               [](bool on) { KorvelGlobal::instance()->setUseReporterDebugSilentMode(on); }));
    v->addWidget(small(QStringLiteral("در صورت فعال بودن، در حالت دیباگ (Debug) خطاها بهجای نمایش صفحه خطا، بهصورت خاموش ثبت "
                                      "میشوند"),
                       b.textSecondaryColor));

    section(QStringLiteral("همگامسازی دادهها"));
    _pendingLabel = small(pendingText());
    _pendingLabel->setObjectName(QStringLiteral("pendingLabel"));
    v->addWidget(_pendingLabel);
    _actions = new QVBoxLayout;
    v->addLayout(_actions);
    _statusLabel = small(QString());
    _statusLabel->setObjectName(QStringLiteral("syncStatusLabel"));
    v->addWidget(_statusLabel);
    _detailsLabel = new AppText(QString());
    _detailsLabel->setObjectName(QStringLiteral("syncDetailsLabel"));
    _detailsLabel->setLayoutDirection(Qt::LeftToRight);
    QFont mono(QStringLiteral("monospace"));
    mono.setPixelSize(11);
    _detailsLabel->setFont(mono);
    v->addWidget(_detailsLabel);
    v->addWidget(small(QStringLiteral("همگامسازی کامل همه مکاننماها را ریست میکند و کل دادهها دوباره منتقل میشوند؛ عمداً کند "
                                      "است"),
                       b.textSecondaryColor));

    section(QStringLiteral("دادههای نمونه"));
    // seed builds a sample-data button. A tap opens a confirm dialog; on confirmation the key goes
    // into _busy, the button shows loading and insert runs as a coroutine. When insert ends, a
    // success toast shows message, or an error toast shows the exception's text.
    auto seed = [this](const QString &key, const QString &labelText, std::function<QCoro::Task<void>()> insert,
                       const QString &message) {
        auto *row = AppButton::outlined({}, labelText);
        row->setObjectName(key);
        // Callbacks can fire after the page is destroyed; the QPointer lets each one return
        // instead of touching a deleted widget.
        QPointer<DeveloperToolsScreen> self(this);
        row->setAction([self, key, labelText, insert, message, row] {
            // A key still in _busy means its insert is running, so a second tap is ignored.
            if (!self || self->_busy.contains(key))
                return;
            auto *body = new QWidget;
            auto *bv = new QVBoxLayout(body);
            bv->setContentsMargins(24, 20, 24, 20);
            bv->addWidget(new AppText(labelText));
            bv->addWidget(small(QStringLiteral("با این کار داده نمونه به دیتابیس فعلی اضافه میشود. این عملیات قابل بازگشت نیست. "
                                               "ادامه میدهید؟")));
            auto *hb = new QHBoxLayout;
            auto *no = AppButton::outlined({}, QStringLiteral("انصراف"));
            // Cancel closes the dialog with false and confirm with true. The answer handler below
            // acts only on true, and closing any other way gives no true answer.
            no->setAction([no] {
                if (auto *r = ModalRoute::of(no))
                    r->close(false);
            });
            auto *yes = AppButton::filled({}, QStringLiteral("تایید"));
            yes->setAction([yes] {
                if (auto *r = ModalRoute::of(yes))
                    r->close(true);
            });
            hb->addWidget(no);
            hb->addWidget(yes);
            bv->addLayout(hb);
            QCoro::connect(showAppDialog(body, self.data()), self.data(), [self, key, insert, message, row](const QVariant &answer) {
                if (!self || !answer.toBool())
                    return;
                self->_busy.insert(key);
                row->setLoading(true);
                auto run = [self, key, insert, message, row]() -> QCoro::Task<void> {
                    QString failure;
                    try {
                        co_await insert();
                    } catch (const std::exception &e) {
                        failure = QString::fromUtf8(e.what());
                    }
                    // If the page is gone after the insert, no toast is shown and nothing is
                    // reset, since the busy set and button went with it.
                    if (!self)
                        co_return;
                    if (failure.isEmpty())
                        KorvelToast::showSuccessToast(self, message);
                    else
                        KorvelToast::showErrorToast(self, failure);
                    self->_busy.remove(key);
                    row->setLoading(false);
                };
                // Connecting with an empty callback starts the task with the page as its context.
                QCoro::connect(run(), self.data(), [] {});
            });
        });
        return row;
    };
    // Each key also becomes the button's object name and its entry in _busy, so the three inserts
    // are tracked apart.
    v->addWidget(seed(QStringLiteral("chequeGroups"), QStringLiteral("درج ۵ گروه چک نمونه"),
                      [] { return SampleDataHandler::insertRandomChequeGroups(); },
                      QStringLiteral("۵ گروه چک نمونه با موفقیت ایجاد شد")));
    v->addWidget(seed(QStringLiteral("bulkChequeGroups"), QStringLiteral("درج ۳۳۰ گروه چک نمونه (حدود ۱۰۰۰ چک)"),
                      [] { return SampleDataHandler::insertRandomChequeGroups(330); },
                      QStringLiteral("۳۳۰ گروه چک نمونه (حدود ۱۰۰۰ چک) با موفقیت ایجاد شد")));
    v->addWidget(seed(QStringLiteral("factorGroups"), QStringLiteral("درج ۵ گروه فاکتور نمونه"),
                      [] { return SampleDataHandler::insertRandomFactorGroups(); },
                      QStringLiteral("۵ گروه فاکتور نمونه با موفقیت ایجاد شد")));
    v->addWidget(small(QStringLiteral("با این گزینهها، دادههای نمونه بهصورت مستقیم در دیتابیس درج میشود. فقط برای تست استفاده کنید"),
                       b.textSecondaryColor));

    section(QStringLiteral("برنامه"));
    auto *restart = AppButton::outlined([this] { _showRestartDialog(); }, QStringLiteral("راهاندازی مجدد برنامه"));
    restart->setObjectName(QStringLiteral("restartButton"));
    v->addWidget(restart);
    v->addStretch(1);

    // Without an injected repository the mounted workspace's one is used. If that is null too, the
    // pending count stays unknown and sync fails at once.
    if (!_repository)
        _repository = WorkspaceServices::dataSyncRepositoryIfMounted();
    // The first render shows the count as unknown until the task below sets it.
    rebuildStatus();
    QCoro::connect(_refreshPendingCount(), this, [] {});
}

QWidget *DeveloperToolsScreen::buildPage() { return new AppScaffold(new DeveloperToolsScreen()); }

QString DeveloperToolsScreen::pendingText() const
{
    // A negative count, the -1 meaning unknown, is shown as text instead of a number.
    return QStringLiteral("تغییرات محلی در انتظار: ")
           + (_pendingCount < 0 ? QStringLiteral("نامشخص") : QString::number(_pendingCount));
}

void DeveloperToolsScreen::storeUrl(QLineEdit *field, bool korvel)
{
    // The fallback is the default backend address for the current API mode, and it is used for
    // both the main and the story field.
    const QString text = field->text().trimmed();
    const QString fallback = KorvelGlobal::backendBaseUrlFor(KorvelGlobal::instance()->isUsingDevModeForApi());
    // Invalid non-empty text only marks the field, and the stored address keeps its last accepted
    // value.
    if (!text.isEmpty() && !isAcceptableBaseUrl(text)) {
        // Kept off the backend until it is an address the account may be sent to.
        field->setStyleSheet(QStringLiteral("border: 1px solid #F9212E;"));
        return;
    }
    field->setStyleSheet(QString());
    // Clearing a field stores the fallback instead of an empty address.
    const QString value = text.isEmpty() ? fallback : text;
    if (korvel)
        KorvelGlobal::setKorvelBaseUrl(value);
    else
        KorvelGlobal::setStoryBaseUrl(value);
}

void DeveloperToolsScreen::rebuildStatus()
{
    _pendingLabel->setText(pendingText());
    _statusLabel->setText(_status);
    _statusLabel->setVisible(!_status.isEmpty());
    _detailsLabel->setText(_details);
    _detailsLabel->setVisible(!_details.isEmpty());
    // The action buttons are deleted and rebuilt on every status change, so their loading state
    // always matches _busy at that moment.
    clearLayout(_actions);
    auto action = [this](const QString &key, const QString &label, bool busyKeyBusy, std::function<void()> run) {
        // A busy button gets no action and shows loading. Only the sync action is passed its busy
        // state, and the full-sync and recount actions are built with false.
        auto *row = AppButton::outlined(busyKeyBusy ? AppButton::Action() : AppButton::Action(run), label);
        row->setObjectName(key);
        row->setLoading(busyKeyBusy);
        _actions->addWidget(row);
    };
    action(QStringLiteral("sync"), QStringLiteral("همگامسازی (ردیفها + رسانه)"), _busy.contains(QStringLiteral("sync")),
           [this] { QCoro::connect(_runSync(false), this, [] {}); });
    action(QStringLiteral("fullSync"), QStringLiteral("همگامسازی کامل (ریست مکاننماها)"), false,
           [this] { QCoro::connect(_runSync(true), this, [] {}); });
    action(QStringLiteral("pendingCount"), QStringLiteral("بروزرسانی تعداد تغییرات در انتظار"), false,
           [this] { QCoro::connect(_refreshPendingCount(), this, [] {}); });
}

QCoro::Task<void> DeveloperToolsScreen::_refreshPendingCount()
{
    // -1 stands for unknown: no repository, or pendingChangeCount threw.
    qint64 count = -1;
    if (_repository) {
        try {
            count = _repository->pendingChangeCount();
        } catch (...) {
            count = -1;
        }
    }
    _pendingCount = count;
    rebuildStatus();
    // The count is read synchronously; co_return only makes this a task that others can await.
    co_return;
}

QCoro::Task<void> DeveloperToolsScreen::_runSync(bool full)
{
    // The sync await can outlast the page, so later steps check this pointer.
    QPointer<DeveloperToolsScreen> self(this);
    _busy.insert(QStringLiteral("sync"));
    if (full)
        _status = QStringLiteral("شروع همگامسازی کامل…");
    else
        _status = QStringLiteral("شروع همگامسازی…");
    _details.clear();
    rebuildStatus();
    // Without a repository, busy is cleared and a failure is shown without awaiting anything.
    if (!_repository) {
        _busy.remove(QStringLiteral("sync"));
        _status = QStringLiteral("Sync failed.");
        rebuildStatus();
        co_return;
    }
    DataSyncOptions o;
    o.fullSync = full;
    // Log, progress and media callbacks write the status label directly instead of calling
    // rebuildStatus, so the buttons are not recreated on every update.
    o.onLog = [self](const QString &line) {
        if (self) {
            self->_status = line;
            self->_statusLabel->setText(line);
        }
    };
    o.onProgress = [self](const SyncProgress &p) {
        if (!self)
            return;
        // With a table the status reads index/count name (done/total). Example: table 3 of 12
        // named x, with 40 of 100 rows, gives "3/12 x (40/100)". Without a table the status is the
        // phase's name.
        self->_status = p.table.isEmpty() ? syncPhaseName(p.phase)
                                          : QStringLiteral("%1/%2 %3 (%4/%5)").arg(p.tableIndex).arg(p.tableCount).arg(p.table).arg(p.tableDone).arg(p.tableTotal);
        self->_statusLabel->setText(self->_status);
    };
    o.onMediaProgress = [self](int done, int total) {
        if (self) {
            self->_status = QStringLiteral("رسانه %1/%2").arg(done).arg(total);
            self->_statusLabel->setText(self->_status);
        }
    };
    // A local copy of the shared pointer keeps the repository alive across the await even if the
    // page is destroyed meanwhile.
    auto repository = _repository;
    const DataSyncReport report = co_await repository->syncAll(o);
    // If the page closed during sync, the report is dropped and no state is touched.
    if (!self)
        co_return;
    _busy.remove(QStringLiteral("sync"));
    _status = report.summary();
    _details = report.details();
    if (report.success())
        KorvelToast::showSuccessToast(this, report.summary());
    else
        KorvelToast::showErrorToast(this, report.summary());
    rebuildStatus();
    // The count is read again after sync, since a sync changes the number of pending local
    // changes.
    co_await _refreshPendingCount();
}

void DeveloperToolsScreen::_showRestartDialog()
{
    // The countdown starts at 5 seconds. Its dialog result is ignored, because the dialog ends in
    // a restart, not an answer.
    auto *dialog = new CountdownDialog(5);
    QCoro::connect(showAppDialog(dialog, this, false), this, [](const QVariant &) {});
}

// ---- countdown ----

CountdownDialog::CountdownDialog(int seconds, QWidget *parent) : QWidget(parent), _currentSeconds(seconds)
{
    setObjectName(QStringLiteral("CountdownDialog"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(32, 24, 32, 24);
    AppTextOptions big;
    big.style = appTheme().textStyle(AppTextEnum::headlineSmall);
    big.textAlign = Qt::AlignHCenter;
    _number = new AppText(QString::number(_currentSeconds), big);
    v->addWidget(_number);
    AppTextOptions note;
    note.style = appTheme().textStyle(AppTextEnum::titleMedium);
    note.textAlign = Qt::AlignHCenter;
    v->addWidget(new AppText(QStringLiteral("ثانیه  تا بسته شدن نرم افزار"), note));
    _timer = new QTimer(this);
    _timer->setInterval(1000);
    connect(_timer, &QTimer::timeout, this, &CountdownDialog::_tick);
    _timer->start();
}

void CountdownDialog::_tick()
{
    // Starting from 5 the display goes 5, 4, 3, 2, 1, 0 over five ticks; the sixth tick, about six
    // seconds in, restarts. Stopping the timer first means a restart whose window stays open does
    // not repeat each second.
    if (_currentSeconds < 1) {
        _timer->stop();
        DeveloperToolsScreen::restartApplication();
        return;
    }
    --_currentSeconds;
    _number->setText(QString::number(_currentSeconds));
}

} // namespace korvel
