#pragma once
// The summary card of a cheque or invoice list: the smallest and largest amount and the earliest
// and latest date, each row left out when it has no value ("0", or the epoch).
#include <QWidget>
#include <optional>

#include "model/list_report_model.h"

namespace korvel {

class AppText;

class ListReportWidget : public QWidget {
    Q_OBJECT
public:
    ListReportWidget(std::optional<ListReportModel> report, const QString &title, QWidget *parent = nullptr);

    // The rows shown, as label and value text, in order.
    QList<QPair<QString, QString>> rows() const { return _rows; }
    AppText *titleText() const { return _title; }
    // The "nothing submitted" line when there was no report, else none.
    AppText *emptyText() const { return _empty; }

    // "1250000" -> "1,250,000"; a fraction is dropped.
    static QString groupThousands(const QString &wholeNumber);

private:
    void addRow(const QString &label, const QString &value, bool isCurrency);

    QWidget *_card = nullptr;
    AppText *_title = nullptr;
    AppText *_empty = nullptr;
    QList<QPair<QString, QString>> _rows;
};

} // namespace korvel
