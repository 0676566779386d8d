#pragma once
// The title bar's search field: while the user types it finds the cheque and invoice groups whose
// texts contain the text, 250 ms after the last keystroke, and lists them in a dropdown under the
// field. Only the answer of the latest search is used; a clear, a newer search or Enter drops the
// older ones. A failed search says so in the dropdown. Enter or the view-all button opens the
// results page.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "desktop_search/desktop_search_handler.h"
#include "_zv_shared/widgets/rx_value.h"

namespace korvel {

class AppTextField;

class DesktopSearchBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int debounceMs = 250;

    explicit DesktopSearchBox(QWidget *parent = nullptr) : DesktopSearchBox(nullptr, parent) {}
    // With a page's search text (a list page's): the field starts with it and edits it, and
    // follows it when the page changes it.
    explicit DesktopSearchBox(RxValue<QString> *searchController, QWidget *parent = nullptr);
    ~DesktopSearchBox() override;

    DesktopSearchHandler &handler() { return _handler; }
    AppTextField *field() const { return _field; }
    QWidget *dropdown() const { return _dropdown; }
    bool isDropdownShown() const;
    bool isLoading() const { return _loading; }
    bool hasFailed() const { return _failed; }
    QString shownQuery() const { return _shownQuery; }
    int requestCounter() const { return _requests; }

    // The field's callbacks, as the user triggers them (also used by tests).
    void onChanged(const QString &text);
    void onSubmitted(const QString &text);
    void onTapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const QString &query);
    void show();
    void hide();
    void rebuildDropdown();
    void placeDropdown();

    DesktopSearchHandler _handler;
    AppTextField *_field = nullptr;
    QPointer<QWidget> _dropdown;
    QTimer _debounce;
    QString _pending;
    int _requests = 0;
    bool _loading = false;
    bool _failed = false;
    QString _shownQuery;
    QPointer<RxValue<QString>> _searchController;
};

} // namespace korvel
