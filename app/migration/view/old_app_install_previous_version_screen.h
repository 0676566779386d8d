#pragma once
// Help for going back to the previous version of the older app through its store: five steps,
// with drawn pictures of the store pages (pictures only, laid out left to right).
#include <QWidget>

namespace korvel {

class OldAppInstallPreviousVersionScreen : public QWidget {
    Q_OBJECT
public:
    explicit OldAppInstallPreviousVersionScreen(QWidget *parent = nullptr);
    static QWidget *buildPage();
};

// The store's icon: a white round badge with the four-coloured triangle, in a pink frame.
class _GooglePlayIcon : public QWidget {
    Q_OBJECT
public:
    explicit _GooglePlayIcon(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The store's search box holding the app's name, with back, search and microphone marks.
class _PlayStoreSearchBoxMockup : public QWidget {
    Q_OBJECT
public:
    explicit _PlayStoreSearchBoxMockup(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The app's search result, framed in pink.
class _PlayStoreSearchResultMockup : public QWidget {
    Q_OBJECT
public:
    explicit _PlayStoreSearchResultMockup(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The beta card with its "Leave" button marked in pink.
class _PlayStoreBetaMockup : public QWidget {
    Q_OBJECT
public:
    explicit _PlayStoreBetaMockup(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace korvel
