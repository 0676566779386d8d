#pragma once
// The read-only number fields that open the on-screen calculator: KorvelCalculatorField for one
// amount, count or period, KorvelRangeCalculatorField for a from/until range of the grid filters.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/tap_field_frame.h"

namespace korvel {

class AppText;
class AppTextField;
class ModalRoute;
class SvgIcon;

struct KorvelCalculatorFieldOptions {
    double value = 0;
    QString hintText;
    bool showAsDecimal = false;
    bool autoShow = false;
    std::function<void(std::optional<double>)> onChanged;
    std::function<std::optional<QString>(const QString &)> validator;
};

class KorvelCalculatorField : public TapFieldFrame {
    Q_OBJECT
public:
    static constexpr int errorLineHeight = 18;
    static constexpr int openDelayMs = 200;

    explicit KorvelCalculatorField(KorvelCalculatorFieldOptions options, QWidget *parent = nullptr);

    QString text() const { return _text; }
    QString errorText() const { return _errorText; }
    // The number the calculator opens with; a later change does not touch the text.
    void setValue(double value) { _options.value = value; }
    bool validate();
    // Opens the calculator after 200 ms.
    void openCalculator();
    ModalRoute *route() const { return _route; }
    // The text a result gets: empty for none, plain number text with showAsDecimal, else the
    // whole part grouped by threes.
    static QString textFor(std::optional<double> value, bool showAsDecimal);
    // Whether a new field opens its calculator by itself.
    bool autoShowCalculator() const;

protected:
    void openFromTap() override { openCalculator(); }
    bool showsError() const override { return !_errorText.isEmpty(); }
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void showCalculator(const QString &typedStart);
    void result(std::optional<double> value);
    void setShownText(const QString &text);

    KorvelCalculatorFieldOptions _options;
    QString _text;
    QString _errorText;
    bool _shownOnce = false;
    bool _opening = false;
    AppText *_label = nullptr;
    SvgIcon *_icon = nullptr;
    AppText *_errorLine = nullptr;
    QPointer<ModalRoute> _route;
};

class KorvelRangeCalculatorField : public QWidget {
    Q_OBJECT
public:
    using OnRange = std::function<void(std::optional<double> from, std::optional<double> until)>;

    KorvelRangeCalculatorField(OnRange onChanged, std::optional<QString> hintText = std::nullopt,
                               std::optional<QString> title = std::nullopt, std::optional<bool> isPercent = std::nullopt,
                               QWidget *parent = nullptr);

    QString text() const;
    std::optional<double> from() const { return _from; }
    std::optional<double> until() const { return _until; }
    AppTextField *field() const { return _field; }
    void openSheet();
    bool isSheetOpen() const;
    KorvelCalculatorField *fromField() const { return _fromField; }
    KorvelCalculatorField *untilField() const { return _untilField; }
    void submit();

    // t(x) of a range end.
    static QString endText(double value, bool percent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSheet(QWidget *parent);

    OnRange _onChanged;
    QString _title;
    bool _percent;
    std::optional<double> _from, _until;
    AppTextField *_field = nullptr;
    QPointer<ModalRoute> _route;
    QPointer<KorvelCalculatorField> _fromField, _untilField;
};

} // namespace korvel
