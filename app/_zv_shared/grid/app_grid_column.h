#pragma once
// A column of AppGrid: its field key, title, sizes, frozen side and the optional controls its
// header carries (sort toggle, select-all check box, search field, any caller control).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace korvel {

// An observable flag shared between a caller and the grid (row selection, pinning, select-all).
class AppGridFlag : public QObject {
    Q_OBJECT
public:
    explicit AppGridFlag(bool value = false) : _value(value) {}
    bool value() const { return _value; }
    void setValue(bool value)
    {
        if (_value == value)
            return;
        _value = value;
        emit valueChanged(value);
    }
signals:
    void valueChanged(bool value);

private:
    bool _value;
};

enum class AppGridFrozen { none, start, end };

QString appGridFrozenName(AppGridFrozen frozen);
AppGridFrozen appGridFrozenFromName(const QString &name);

enum class AppGridColumnType { text, number, date, custom };

class AppGridColumn {
public:
    AppGridColumn(QString field, QString title, AppGridColumnType type = AppGridColumnType::text,
                  double minWidth = 80, double width = 150)
        : field(std::move(field)), title(std::move(title)), type(type), minWidth(minWidth),
          width(width)
    {
    }

    QString field;
    QString title;
    AppGridColumnType type;
    double minWidth;
    double width;

    AppGridFrozen frozen = AppGridFrozen::none;
    bool hidden = false;
    // Whether the column widens to show its cells whole (dates, amounts, icons); a column that
    // does not (names) cuts long texts with an ellipsis. Every header title always shows whole.
    bool fitContent = false;
    // Whether the column menu offers "Hide" and "Show columns" for this column.
    bool enableHide = true;
    bool enableSetColumns = true;

    // Header controls: each shows only when its callback is given.
    std::function<void(bool ascending)> onAscendingSortChanged;
    std::function<void(bool selected)> onSelectAll;
    std::shared_ptr<AppGridFlag> selectedAll;
    std::function<void(const QString &text)> onSearchChanged;
    QString searchText; // the search field's starting text
    // Any further control shown below the title in a box 48 high; the grid takes ownership.
    QPointer<QWidget> searchWidget;
    int titleHorizontalPadding = 0;

    // The column's own sort direction; a rebuilt column starts ascending again.
    bool isAscending = true;
};

using AppGridColumnPtr = std::shared_ptr<AppGridColumn>;

} // namespace korvel
