#pragma once
// TapFieldFrame: the chrome of the read-only fields that open a picker instead of taking typing
// (the calculator field, the date field): a 52 px rounded box in the input fill, its border red
// with an error, primary with focus, plain otherwise; a left click released inside or Enter opens
// the field's picker.
#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace korvel {

class AppScrollArea;

class TapFieldFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int fieldHeight = 52;
    static constexpr qreal cornerRadius = 12;

    static bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

protected:
    explicit TapFieldFrame(QWidget *parent = nullptr);

    // Opens the field's picker; the field guards against opening twice.
    virtual void openFromTap() = 0;
    // The border colour while neither an error nor focus colours it.
    virtual QColor restingBorderColor() const;
    // The border colour of a field showing an error; none: the theme's error colour.
    virtual QColor errorBorderColor() const { return {}; }
    virtual bool showsError() const = 0;

    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
};

// The scrolling body of a range filter's sheet: a titled column with 16 px margins and 12 px
// between rows. The caller adds its rows, then finish() ends the column and hands back the sheet.
struct RangeSheetBody {
    AppScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;

    RangeSheetBody(QWidget *parent, const QString &objectName, const QString &title);
    QWidget *finish();
};

} // namespace korvel
