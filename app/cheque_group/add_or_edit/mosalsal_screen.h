#pragma once
// Series ("mosalsal") cheques: several cheques with the template row's amount and start date, each
// with its own due date picked by the user. The count must be a whole number (Persian digits read
// as digits) up to a sane maximum; Save appends the rows to the group's cheques.
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace korvel {

class ChequeBaseController;
class AppTextField;
class AppDatePicker;
class KorvelCalculatorField;

class MosalsalScreen : public QWidget {
    Q_OBJECT
public:
    explicit MosalsalScreen(ChequeBaseController *controller, QWidget *parent = nullptr);
    ~MosalsalScreen() override;

    AppTextField *countField() const { return _count; }
    QList<AppDatePicker *> dateFields() const { return _dates; }
    QString countError() const { return _countError; }
    // Validates and appends the rows; false when something is missing or the count is refused.
    bool save();

private:
    void regenerate(const QString &text);
    // Each due-date field still without a date opens on the latest due date picked above it,
    // else on the series' start date.
    void suggestDates();
    QPointer<ChequeBaseController> _controller; // owned by the flow's first page
    AppTextField *_count = nullptr;
    KorvelCalculatorField *_amount = nullptr;
    AppDatePicker *_start = nullptr;
    QWidget *_datesHost = nullptr;
    QVBoxLayout *_datesLayout = nullptr;
    QList<AppDatePicker *> _dates;
    QString _countError;
    bool _saved = false;
};

} // namespace korvel
