#pragma once
// AppDateRangePicker: the filter field of the grids' date columns. A click or Enter opens a sheet
// with a "from" and an "until" date field and Submit / Cancel. Submit takes whole days: the start
// from 00:00 and the end to the last millisecond of its day, so a one-day range is accepted
// whichever way its ends were picked.
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "_zv_shared/widgets/modal_route.h"

namespace korvel {

class AppTextField;
class AppDatePicker;
class ModalRoute;

class AppDateRangePicker : public QWidget {
    Q_OBJECT
public:
    using OnDate = std::function<void(const std::optional<QDateTime> &)>;
    using OnRange = std::function<void(const std::optional<QDateTime> &from, const std::optional<QDateTime> &until)>;

    static constexpr int refocusDelayMs = 400;

    AppDateRangePicker(OnDate onFromChanged, OnDate onUntilChanged, OnRange onRangeChanged,
                       std::optional<QString> hintText = std::nullopt, QWidget *parent = nullptr);

    QString text() const;
    std::optional<QDateTime> from() const { return _from; }
    std::optional<QDateTime> until() const { return _until; }
    AppTextField *field() const { return _field; }
    QWidget *sheet() const { return _sheet; }
    bool isSheetOpen() const;
    AppDatePicker *fromPicker() const { return _fromPicker; }
    AppDatePicker *untilPicker() const { return _untilPicker; }

    void openSheet();
    // Submit of the sheet: true when the range was taken and the sheet closed.
    bool submit();
    void cancel();

    static QDateTime startOfDay(const QDateTime &d);
    static QDateTime endOfDay(const QDateTime &d);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSheet(QWidget *parent);

    OnDate _onFromChanged, _onUntilChanged;
    OnRange _onRangeChanged;
    std::optional<QDateTime> _from, _until;
    AppTextField *_field = nullptr;
    QPointer<ModalRoute> _route;
    QPointer<QWidget> _sheet;
    QPointer<AppDatePicker> _fromPicker, _untilPicker;
};

} // namespace korvel
