#pragma once
// Outside pages opened in the user's browser: the support chat with the user's context, a
// pre-filled support e-mail, the FAQ and the maker's web site. Their addresses are deployment
// settings with no built-in value (preferences "supportChatUrl", "supportEmailAddress", "faqUrl",
// "quenloftWebUrl"); an address that is not configured opens nothing.
#include <QString>
#include <QUrl>
#include <functional>
#include <utility>

namespace korvel {

class UrlLauncherHandler {
public:
    // The signed-in user's mobile number and e-mail (empty when nobody is signed in).
    using IdentityProvider = std::function<std::pair<QString, QString>()>;
    static void setIdentityProvider(IdentityProvider provider);
    // How a link is opened; replaceable for tests. Returns whether it was opened.
    static void setOpener(std::function<bool(const QUrl &)> opener);
    static bool open(const QUrl &url);
    // A link that came from the server (update link, story button, notification payload): only
    // an http or https address with a host is opened, so data cannot start a program or open a
    // local file. Returns whether it was opened.
    static bool isWebLink(const QUrl &url);
    static bool openWebLink(const QUrl &url);

    static QUrl supportUrl();
    static QUrl supportEmailUrl(int windowWidth);
    static QString supportEmailBody(int windowWidth);

    static void launchSupport();
    static void sendEmailSupport(int windowWidth);
    static void lunchFamiliarQuestion();
    static void lunchQuenloftWeb();

    // A deployment setting (raw preference, never prefixed); empty when not configured.
    static QString configured(const QString &key);
};

class RatingHandler {
public:
    // The store page for the build's source: the store application's link first, then its web
    // page; sources without a store page (the desktop builds among them) open nothing.
    static void rateApp();
    // The web page of the application in the store of the source (empty when not configured).
    static QUrl storeWebPage(const QString &source, const QString &applicationId);
};

} // namespace korvel
