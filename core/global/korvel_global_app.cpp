// The parts of the global state beyond the live settings: application and device facts, start-up
// of the report facility and story feed, the printing entry and the file caches.
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

#include "global/korvel_global.h"
#include "preferences/korveltems.h"

#include <QCoro/QCoroSignal>

namespace korvel {

namespace {

// Gives the folder the media and report-export caches live under: the platform's generic cache
// location, or ~/.cache under the home folder when Qt reports none, with "/korvel" appended. With
// no location and a home of /home/u, this is /home/u/.cache/korvel.
QString cacheRoot()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/korvel");
}

} // namespace

// ---- application and device ----

void KorvelGlobal::setPackageInfo(const QString &versionName, const QString &buildNumber, const QString &packageName)
{
    _appVersion = versionName;
    _buildNumber = buildNumber;
    _packageName = packageName;
}

// Joins the product name and kernel version with a hyphen and gives "Error" only when both are
// empty, so a missing product name still yields something like "-6.1".
QString KorvelGlobal::getDeviceModel()
{
    const QString product = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelVersion();
    if (product.isEmpty() && kernel.isEmpty())
        return QStringLiteral("Error");
    return product + QLatin1Char('-') + kernel;
}

QString KorvelGlobal::getOsVersion()
{
    // Keeps the text before the first dot, so "10.0.19045" gives "10"; an empty or non-numeric
    // major part gives "Error".
    const QString major = QSysInfo::productVersion().section(QLatin1Char('.'), 0, 0);
    bool ok = false;
    major.toInt(&ok);
    return ok ? major : QStringLiteral("Error");
}

QString KorvelGlobal::firebaseToken() { return Korveltems().firebaseToken(); }

// A value from the dev override wins; without one the source is win64.
void KorvelGlobal::setAppSource() { _appSourceKey = devAppSourceOverrideSource().value_or(AppSource::win64); }

QCoro::Task<void> KorvelGlobal::init()
{
    // The program declares its version as "<name>+<build>".
    const QString full = QCoreApplication::applicationVersion();
    // Splits at the first '+', so "2.4.1+87" gives version "2.4.1" and build "87"; with no '+',
    // the whole string is the version and the build is empty. The package name is the organization
    // domain, or the application name when that is empty.
    setPackageInfo(full.section(QLatin1Char('+'), 0, 0), full.section(QLatin1Char('+'), 1),
                   QCoreApplication::organizationDomain().isEmpty() ? QCoreApplication::applicationName()
                                                                    : QCoreApplication::organizationDomain());
    _deviceModel = getDeviceModel();
    reloadFromPreferences();
    setNewNotificationsCount(int(Korveltems().newNotificationsCount()));

    // The first story fetch starts only when a feed has been set.
    if (_storyFeed)
        _storyFeed->startFirstFetch();
    co_return;
}

void KorvelGlobal::setReportFacility(std::shared_ptr<ReportFacility> facility)
{
    _reportFacility = std::move(facility);
    // Resetting to NotStarted makes the next reportFacilityReady start the new facility.
    _reportFacilityStart = FacilityStart::NotStarted;
}

QCoro::Task<void> KorvelGlobal::startReportFacility()
{
    // A caller arriving while a start is running waits for that start's end signal instead of
    // starting a second one.
    if (_reportFacilityStart == FacilityStart::Running) {
        co_await qCoro(this, &KorvelGlobal::reportFacilityStartEnded);
        co_return;
    }
    // The local copy keeps this facility alive across the awaits and lets the end check whether it
    // was replaced meanwhile.
    const auto facility = _reportFacility;
    if (!facility)
        co_return;
    _reportFacilityStart = FacilityStart::Running;
    Korveltems kt;
    // Templates are rebuilt by force when the stored build number differs from the running build.
    // The number is stored only after they are ready, so a failure or exception forces a rebuild
    // again on the next start.
    const bool force = kt.templatesBuildNumber() != _buildNumber;
    bool ready = false;
    try {
        ready = co_await facility->ensureTemplatesReady(force);
    } catch (const std::exception &) {
        ready = false;
    }
    if (ready)
        kt.setTemplatesBuildNumber(_buildNumber);
    // The usual port first, then one the system assigns; without either the preview and
    // export stay unavailable until the next start.
    if (facility->startServer(9521))
        _reportServerPort = 9521;
    else if (facility->startServer(0))
        _reportServerPort = 0;
    else
        _reportServerPort.reset();
    // A facility replaced meanwhile keeps its own (not started) state.
    if (facility == _reportFacility)
        _reportFacilityStart = FacilityStart::Done;
    // Emitted on every path past the null check, which wakes any callers waiting in the Running
    // branch.
    emit reportFacilityStartEnded();
}

QCoro::Task<void> KorvelGlobal::reportFacilityReady()
{
    // With no facility set, the state stays NotStarted, so each call tries again.
    if (_reportFacilityStart != FacilityStart::Done)
        co_await startReportFacility();
}

void KorvelGlobal::setIsPinAuthManagerActive(bool v)
{
    // std::exchange returns the old value, so the signal fires only on a real change.
    if (std::exchange(_isPinAuthManagerActive, v) != v)
        emit isPinAuthManagerActiveChanged(v);
}

void KorvelGlobal::setIsBackingUp(bool v)
{
    if (std::exchange(_isBackingUp, v) != v)
        emit isBackingUpChanged(v);
}

void KorvelGlobal::setIsOnCollapseMode(bool v)
{
    if (std::exchange(_isOnCollapseMode, v) != v)
        emit isOnCollapseModeChanged(v);
}

// ---- caches ----

FileCacheManager &KorvelGlobal::mediaCacheManager()
{
    // A function-local static, built on the first call and shared by every later one.
    static FileCacheManager cache(QStringLiteral("KorvelMediaCache"), 259200, cacheRoot() + QStringLiteral("/KorvelMediaCache"));
    return cache;
}

FileCacheManager &KorvelGlobal::tempCacheManager()
{
    // Unlike the other two caches, this one lives under the system temp folder.
    static FileCacheManager cache(QStringLiteral("KorvelTempCache"), 3600, QDir::tempPath() + QStringLiteral("/KorvelTempCache"));
    return cache;
}

FileCacheManager &KorvelGlobal::reportExportCacheManager()
{
    static FileCacheManager cache(QStringLiteral("KorvelReportExportCache"), 3600,
                                  cacheRoot() + QStringLiteral("/KorvelReportExportCache"));
    return cache;
}

} // namespace korvel
