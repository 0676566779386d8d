#pragma once
// NumericProfitWidget: an interest rate in percent between a plus and a minus key that step it by
// exactly 0.1 (plus below 100, minus above 0); a click on the percent opens the calculator, whose
// result is rounded to one decimal and refused above 100.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "_zv_shared/widgets/modal_route.h"

namespace korvel {

class AppText;
class ModalRoute;

class NumericProfitWidget : public QWidget {
    Q_OBJECT
public:
    NumericProfitWidget(double value, std::function<void(double)> onChanged, QWidget *parent = nullptr);

    double percent() const { return _percent; }
    QString shownText() const;
    // "4" for a whole percent, otherwise plain number text ("4.5").
    static QString percentText(double percent);
    // One exact 0.1 step (+1 or -1), as decimals: 0.1 + 0.1 + 0.1 is 0.3.
    static double stepped(double percent, int direction);
    // The calculator's answer: none leaves the percent, above 100 is refused, otherwise rounded
    // to one decimal (halves away from zero).
    static std::optional<double> acceptable(std::optional<double> value, bool *refused = nullptr);

    void plus();
    void minus();
    void openCalculator();
    void takeCalculated(std::optional<double> value);
    QWidget *plusKey() const { return _plus; }
    QWidget *minusKey() const { return _minus; }
    QWidget *percentBox() const { return _box; }
    ModalRoute *route() const { return _route; }

private:
    void redraw();

    double _percent;
    std::function<void(double)> _onChanged;
    QWidget *_plus = nullptr;
    QWidget *_minus = nullptr;
    QWidget *_box = nullptr;
    AppText *_text = nullptr;
    QPointer<ModalRoute> _route;
};

} // namespace korvel
