#pragma once
// The page of everything a search text matches, "/desktopSearchResult/:searchText": the cheque
// groups and the invoice groups in two expandable sections, each group opening its details sheet
// with edit, delete and print. A load that fails shows the retry view; an edit saved or a group
// deleted from here reloads both sections.
#include <QWidget>

namespace korvel {

class DesktopSearchResultController;

class DesktopSearchResultScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSearchResultScreen(const QString &searchText, QWidget *parent = nullptr);
    // The framed page the route shows (title bar without its search field).
    static QWidget *buildPage(const QString &searchText);

    DesktopSearchResultController *controller() const { return _c; }
    // The state of the body: "loading", "error" or "shown".
    QString shownState() const { return _state; }
    // Taps an entry as the user would: opens the group's details sheet.
    void openCheque(const QString &uuid);
    void openFactor(const QString &uuid);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *section(const QString &icon, const QString &title, const QString &objectName, QWidget *content);

    DesktopSearchResultController *_c;
    QWidget *_body = nullptr;
    QString _state;
    bool _started = false;
};

} // namespace korvel
