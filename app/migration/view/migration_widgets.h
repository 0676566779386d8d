#pragma once
// The small pieces the migration screens share: the page frame (app bar, centred scrolling body),
// an icon in a tinted circle, the grouped list card, the tappable option card, a numbered step,
// the five-box code field, and navigation to the next migration route with its parameters.
#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace korvel {

class AppText;

namespace MigrationRoutes {
inline const QString entry = QStringLiteral("/oldAppDataMigration");
inline const QString method = QStringLiteral("oldAppDataMigrationMethod");
inline const QString googleDrive = QStringLiteral("oldAppDataMigrationGoogleDrive");
inline const QString phone = QStringLiteral("oldAppDataMigrationPhone");
inline const QString otp = QStringLiteral("oldAppDataMigrationOtp");
inline const QString progress = QStringLiteral("oldAppDataMigrationProgress");
inline const QString installPreviousVersion = QStringLiteral("oldAppInstallPreviousVersion");

// Opens a migration route over the current page with its parameters (none when it is unknown).
QWidget *push(const QString &name, const QVariantMap &parameters = {});
QWidget *replace(const QString &name, const QVariantMap &parameters = {});
} // namespace MigrationRoutes

// The content column of a migration page: a scrolling, centred column at most 560 wide.
class MigrationPageBody : public QWidget {
    Q_OBJECT
public:
    MigrationPageBody(const QString &title, QWidget *parent = nullptr);
    QVBoxLayout *column() const { return _column; }
    // A widget pinned under the scrolling part (the main button).
    void setFooter(QWidget *footer);

private:
    QVBoxLayout *_column;
    QVBoxLayout *_outer;
};

// An icon in a circle of the primary colour at low opacity.
QWidget *tintedCircleIcon(const QString &icon, int diameter = 72, int iconSize = 36, QColor color = {});

class _GroupedSection : public QFrame {
    Q_OBJECT
public:
    explicit _GroupedSection(const QList<QPair<QString, QString>> &rows, QWidget *parent = nullptr);
    int dividerCount() const { return _dividers; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int _dividers = 0;
};

class _MigrationOptionCard : public QAbstractButton {
    Q_OBJECT
public:
    _MigrationOptionCard(const QString &icon, const QString &title, const QString &subtitle, std::function<void()> onTap,
                         QWidget *parent = nullptr);
    QString title() const { return _title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override { _hovered = true; update(); }
    void leaveEvent(QEvent *) override { _hovered = false; update(); }

private:
    QString _title;
    bool _hovered = false;
};

class _Step : public QWidget {
    Q_OBJECT
public:
    _Step(int number, const QString &text, QWidget *parent = nullptr);
};

// Five single-digit boxes written left to right in either language; digits only; typing moves
// on, backspace moves back; completed fires when the last box is filled.
class CodeEntryField : public QWidget {
    Q_OBJECT
public:
    explicit CodeEntryField(int length = 5, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    void setError(bool error);
    bool hasError() const { return _error; }
    QLineEdit *box(int i) const { return _boxes.at(i); }

signals:
    void completed();
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restyle();
    QList<QLineEdit *> _boxes;
    bool _error = false;
};

} // namespace korvel
