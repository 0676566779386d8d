#pragma once
// The mobile number of the older app's account: what the older database holds, the number, and
// the request for an SMS code, after which the code page opens.
#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

#include "migration/controller/old_app_data_migration_progress_controller.h"
#include "migration/utils/legacy_database_summary.h"

namespace korvel {

class AppButton;
class AppText;
class AppTextField;

class _DataSummaryCard : public QWidget {
    Q_OBJECT
public:
    explicit _DataSummaryCard(const LegacyDatabaseSummary &summary, QWidget *parent = nullptr);
    // The rows shown, as (label, count) texts.
    QList<QPair<QString, QString>> rows() const { return _rows; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<QPair<QString, QString>> _rows;
};

class OldAppDataMigrationPhoneScreen : public QWidget {
    Q_OBJECT
public:
    explicit OldAppDataMigrationPhoneScreen(MigrationRouteParameters parameters, QWidget *parent = nullptr);
    static QWidget *buildPage(const QVariantMap &parameters);

    // The validator of the number field.
    static std::optional<QString> validateNumber(const QString &number);
    QCoro::Task<void> _sendCode();

    AppTextField *numberField() const { return _number; }
    AppButton *submitButton() const { return _submit; }
    _DataSummaryCard *summaryCard() const { return _summary; }
    QString title() const;

private:
    QCoro::Task<void> readSummary();

    MigrationRouteParameters _parameters;
    AppTextField *_number = nullptr;
    AppButton *_submit = nullptr;
    QWidget *_summarySlot = nullptr;
    _DataSummaryCard *_summary = nullptr;
};

} // namespace korvel
