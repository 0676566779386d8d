#pragma once
// The first page: the product's picture for 2 s, then the password lock, the PIN lock, the
// introduction or home, in that order of precedence.
#include <QWidget>

#include "_core/routes/korvel_routes.h"

namespace korvel {

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

    static constexpr int waitMs = 2000;
    // How long the splash waits; tests shorten it. Applies to splashes built afterwards.
    static void setWaitMs(int ms);

    // The route the splash opens. A lock route counts only once its screen is in the route table;
    // without it the lock setting cannot be honoured by a screen and the next choice applies.
    static QString nextRoute(const QString &pinCode, const QString &fourDigitPassword, bool hasSeenIntro,
                             const RouteTable &routes = RouteTable::router());

    // Begins drawing the splash's pictures for the current look on threads of their own, so that
    // its first paint finds them drawn; dpr is the window's device pixel ratio.
    static void prepareArtwork(qreal dpr);

private:
    void findNextRoute();
};

} // namespace korvel
