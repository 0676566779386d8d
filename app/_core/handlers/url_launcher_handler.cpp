/*
 * Opens outside pages and builds their addresses from deployment settings and build details. Every
 * launcher goes through open, which rejects invalid or empty URLs. It then uses an injected opener
 * when one is set and the desktop services otherwise. The support chat and support e-mail URLs are
 * assembled by withQuery, which percent-encodes each value. The store links are built from
 * per-source prefixes: rateApp tries the store application's scheme first and falls back to the
 * web page.
 */
#include "_core/handlers/url_launcher_handler.h"

#include <QDesktopServices>
#include <QUrlQuery>

#include "global/korvel_global.h"
#include "utils/korvel_utils.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {

UrlLauncherHandler::IdentityProvider &identityProvider()
{
    // Empty until setIdentityProvider runs. supportUrl then sends an empty mobile number and
    // e-mail.
    static UrlLauncherHandler::IdentityProvider provider;
    return provider;
}

std::function<bool(const QUrl &)> &opener()
{
    // An empty opener means open falls back to QDesktopServices.
    static std::function<bool(const QUrl &)> o;
    return o;
}

QUrl withQuery(const QString &base, const QList<std::pair<QString, QString>> &items)
{
    QUrl url(base);
    // The query is seeded from the base URL, so parameters already in a configured address are
    // kept and the new items are appended after them.
    QUrlQuery query(url);
    for (const auto &[k, v] : items) {
        // An empty value still writes "key=" (a null one would drop the "=").
        const QByteArray encoded = QUrl::toPercentEncoding(v);
        query.addQueryItem(k, encoded.isEmpty() ? QStringLiteral("") : QString::fromLatin1(encoded));
    }
    // Only the values are encoded above. Keys are written as given, so they must be plain.
    url.setQuery(query);
    return url;
}

} // namespace

void UrlLauncherHandler::setIdentityProvider(IdentityProvider provider) { identityProvider() = std::move(provider); }
void UrlLauncherHandler::setOpener(std::function<bool(const QUrl &)> o) { opener() = std::move(o); }

bool UrlLauncherHandler::open(const QUrl &url)
{
    // Refused before the opener runs. Every unconfigured setting arrives here as an empty URL, and
    // open returns false.
    if (!url.isValid() || url.isEmpty())
        return false;
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

bool UrlLauncherHandler::isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool UrlLauncherHandler::openWebLink(const QUrl &url)
{
    if (!isWebLink(url)) {
        ZvLogger::warning(QStringLiteral("link refused: not a web address"), QStringLiteral("App"));
        return false;
    }
    return open(url);
}

QString UrlLauncherHandler::configured(const QString &key)
{
    return KorvelGlobal::configuredValue(key);
}

QUrl UrlLauncherHandler::supportUrl()
{
    const QString base = configured(QStringLiteral("supportChatUrl"));
    // Without a configured chat address, open refuses the empty URL and launchSupport logs a
    // warning.
    if (base.isEmpty())
        return QUrl();
    // With no provider both fields are empty, yet withQuery still writes "mobile=" and "email=".
    const auto [mobile, email] = identityProvider() ? identityProvider()() : std::pair<QString, QString>();
    auto *g = KorvelGlobal::instance();
    // Each value is encoded, so a text holding "&" or "#" cannot add or cut query keys.
    return withQuery(base, {{QStringLiteral("appVersionCode"), g->buildNumber()},
                            {QStringLiteral("appVersionName"), g->appVersion()},
                            {QStringLiteral("appSourceKey"), appSourceName(g->appSourceKey())},
                            {QStringLiteral("mobile"), mobile},
                            {QStringLiteral("email"), email}});
}

QString UrlLauncherHandler::supportEmailBody(int windowWidth)
{
    auto *g = KorvelGlobal::instance();
    // Picks a label by window width. The two narrowest bands both report "mobile".
    const QString screen = responsive<QString>(windowWidth, QStringLiteral("mobile"), QStringLiteral("mobile"),
                                               QStringLiteral("tablet"), QStringLiteral("normal desktop"),
                                               QStringLiteral("large desktop"));
    // The body starts with two label lines for the user to fill in, followed by the app version
    // with its build number and the device details, joined by newlines.
    return QStringList{QStringLiteral("شماره تماس شما:"),
                       QStringLiteral("پیام شما:"),
                       QStringLiteral("appVersion: ") + g->appVersion() + QStringLiteral(" (") + g->buildNumber()
                           + QStringLiteral(")"),
                       QStringLiteral("store: Linux"),
                       QStringLiteral("deviceOs: linux"),
                       QStringLiteral("deviceModel: ") + KorvelGlobal::getDeviceModel(),
                       QStringLiteral("OSVersion: ") + KorvelGlobal::getOsVersion(),
                       QStringLiteral("screenSize: ") + screen}
        .join(QLatin1Char('\n'));
}

QUrl UrlLauncherHandler::supportEmailUrl(int windowWidth)
{
    const QString to = configured(QStringLiteral("supportEmailAddress"));
    // With no support address, the result is empty and sendEmailSupport logs that nothing opened.
    if (to.isEmpty())
        return QUrl();
    // The subject and the body from supportEmailBody travel as encoded query values, so line
    // breaks in the body survive.
    return withQuery(QStringLiteral("https://mail.google.com/mail/"),
                     {{QStringLiteral("view"), QStringLiteral("cm")},
                      {QStringLiteral("fs"), QStringLiteral("1")},
                      {QStringLiteral("to"), to},
                      {QStringLiteral("su"), QStringLiteral("درخواست پشتیبانی | کورول چک")},
                      {QStringLiteral("body"), supportEmailBody(windowWidth)}});
}

void UrlLauncherHandler::launchSupport()
{
    if (!open(supportUrl()))
        ZvLogger::warning(QStringLiteral("support page not opened"), QStringLiteral("App"));
}

void UrlLauncherHandler::sendEmailSupport(int windowWidth)
{
    if (!open(supportEmailUrl(windowWidth)))
        ZvLogger::warning(QStringLiteral("support e-mail not opened"), QStringLiteral("App"));
}

// An unconfigured address becomes an empty URL that open refuses. Unlike the support launchers, no
// warning is logged.
void UrlLauncherHandler::lunchFamiliarQuestion() { open(QUrl(configured(QStringLiteral("faqUrl")))); }

void UrlLauncherHandler::lunchQuenloftWeb() { open(QUrl(configured(QStringLiteral("quenloftWebUrl")))); }

QUrl RatingHandler::storeWebPage(const QString &source, const QString &applicationId)
{
    // The setting key joins the prefix and the source, e.g. "storeWebPrefix.bazaar".
    const QString prefix = UrlLauncherHandler::configured(QStringLiteral("storeWebPrefix.") + source);
    if (prefix.isEmpty())
        return QUrl();
    if (source == QLatin1String("google"))
        return withQuery(prefix, {{QStringLiteral("id"), applicationId}});
    if (source == QLatin1String("anardooni"))
        return QUrl(prefix + QString(applicationId).remove(QLatin1Char('.')));
    return QUrl(prefix + applicationId);
}

void RatingHandler::rateApp()
{
    auto *g = KorvelGlobal::instance();
    const QString id = g->packageName();
    // first is the store application's own scheme link, and fallback is the web page built by
    // storeWebPage.
    QUrl first, fallback;
    switch (g->appSourceKey()) {
    case AppSource::google:
        first = withQuery(QStringLiteral("market://details"), {{QStringLiteral("id"), id}});
        fallback = storeWebPage(QStringLiteral("google"), id);
        break;
    case AppSource::myket:
        first = withQuery(QStringLiteral("myket://comment"), {{QStringLiteral("id"), id}});
        fallback = storeWebPage(QStringLiteral("myket"), id);
        break;
    case AppSource::bazaar:
        first = withQuery(QStringLiteral("bazaar://details"), {{QStringLiteral("id"), id}});
        fallback = storeWebPage(QStringLiteral("bazaar"), id);
        break;
    case AppSource::anardooni:
        // Both are the same web page, so if it fails to open, the same page is tried a second
        // time.
        first = fallback = storeWebPage(QStringLiteral("anardooni"), id);
        break;
    default:
        return; // no store page for this source
    }
    // The fallback is tried only when the first link fails. An unconfigured web page is empty, and
    // open refuses it.
    if (!UrlLauncherHandler::open(first))
        UrlLauncherHandler::open(fallback);
}

} // namespace korvel
