#pragma once
// "/operationLogs": the audit log of the mounted workspace, newest first and grouped by day, with
// filters by user, kind of operation and failures, paging as the list scrolls, and a clear that
// asks for confirmation (owner and admins only in a team workspace).
#include <QPointer>
#include <QWidget>
#include <memory>

#include "operation_logs/operation_logs_controller.h"

class QVBoxLayout;

namespace korvel {

class AppScrollArea;

class AppText;
class SvgIconButton;


class OperationLogsScreen : public QWidget {
    Q_OBJECT
public:
    explicit OperationLogsScreen(QWidget *parent = nullptr);
    ~OperationLogsScreen() override;

    OperationLogsController *controller() const { return _vm.data(); }
    SvgIconButton *filterButton() const { return _filterButton; }
    SvgIconButton *clearButton() const { return _clearButton; }
    // Texts of the day headers and tile titles now shown, top to bottom.
    QStringList dayHeaders() const;
    QStringList tileTitles() const;
    QStringList chipTexts() const;
    QString countText() const;

    void openFilterSheet();
    void _confirmClear();

    static QWidget *buildPage();

private:
    void rebuild();
    QWidget *_logTile(const OperationLogModel &entry, const QString &dayHeader);
    void onScrolled();

    // Null once a newer visit of the screen replaced the controller.
    QPointer<OperationLogsController> _vm;
    SvgIconButton *_filterButton = nullptr;
    SvgIconButton *_clearButton = nullptr;
    QWidget *_chips = nullptr;
    AppScrollArea *_scroll = nullptr;
    QWidget *_list = nullptr;
    QStringList _headers, _titles, _chipTexts;
    QString _countText;
};

} // namespace korvel
