#pragma once
// The sheets of the settings page. A choice takes effect at once through DefaultSettings (live
// value and preference together); the sheets stay open and their highlighted option follows the
// live value. The reset dialog restores a fixed set of settings.
#include <QList>
#include <QWidget>
#include <functional>

#include "model/currency_enum.h"
#include "model/round_type.h"

namespace korvel {

class AppText;
class CheckChoice;
class NumericProfitWidget;
class OptionCard;

// A titled column; base of the sheets.
class SettingsSheet : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSheet(const QString &title, QWidget *parent = nullptr);
    QList<OptionCard *> cards() const { return _cards; }
    QList<CheckChoice *> choices() const { return _choices; }

protected:
    void addCard(OptionCard *card, QWidget *row = nullptr);
    QVBoxLayout *column() const;
    QList<OptionCard *> _cards;
    QList<CheckChoice *> _choices;
};

class InterestBottomSheet : public SettingsSheet {
    Q_OBJECT
public:
    explicit InterestBottomSheet(QWidget *parent = nullptr);
    static void onChanged(bool plusInterest);

private:
    void refresh();
};

class DefaultSettlementPeriodBottomSheet : public SettingsSheet {
    Q_OBJECT
public:
    explicit DefaultSettlementPeriodBottomSheet(QWidget *parent = nullptr);
    QAbstractButton *countField() const { return _field; }
    // What the calculator hands back: the whole part becomes the count; none changes nothing.
    void takeCalculated(std::optional<double> value);

private:
    void refresh();
    QAbstractButton *_field = nullptr;
};

class DefaultInterestBottomSheet : public SettingsSheet {
    Q_OBJECT
public:
    explicit DefaultInterestBottomSheet(QWidget *parent = nullptr);
    NumericProfitWidget *stepper() const { return _stepper; }

private:
    NumericProfitWidget *_stepper;
};

class DefaultCurrencyBottomSheet : public SettingsSheet {
    Q_OBJECT
public:
    explicit DefaultCurrencyBottomSheet(QWidget *parent = nullptr);
    static void onChanged(CurrencyEnum currency);

private:
    void refresh();
};

class RaasRoundBottomSheet : public SettingsSheet {
    Q_OBJECT
public:
    explicit RaasRoundBottomSheet(QWidget *parent = nullptr);
    static void onChanged(RoundType type);

private:
    void refresh();
};

class ThemeModeBottomSheet : public SettingsSheet {
    Q_OBJECT
public:
    explicit ThemeModeBottomSheet(QWidget *parent = nullptr);

private:
    void refresh();
};

class AppLanguageBottomSheet : public SettingsSheet {
    Q_OBJECT
public:
    explicit AppLanguageBottomSheet(QWidget *parent = nullptr);

private:
    void refresh();
};

class ResetDefaultSettingsDialog : public QWidget {
    Q_OBJECT
public:
    explicit ResetDefaultSettingsDialog(QWidget *parent = nullptr);
    QAbstractButton *resetButton() const { return _reset; }
    void _onReset();

private:
    QAbstractButton *_reset = nullptr;
};

} // namespace korvel
