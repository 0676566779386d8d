#pragma once
// What the team screens share: the labels and colours of roles and statuses, the member dates,
// the icon of a device, and the small controls the member list, profile, permissions and
// add-member screens are built from.
#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "account/current_member_model.h"
#include "subscription/license_member_model.h"

class QVBoxLayout;

namespace korvel {

class AppText;

// "d <month> yyyy · HH:mm" in the Persian calendar when the UI is Persian, else "d/M/yyyy · HH:mm".
QString formatMemberDate(qint64 msSinceEpoch);
// None for a null, empty or unparsable text.
std::optional<QString> formatMemberIsoDate(const std::optional<QString> &iso);

class MemberStatusL10n {
public:
    static QString label(MemberStatus status);
    static QColor color(MemberStatus status);
};

class MemberRoleL10n {
public:
    static QString label(MemberRole role);
};

// The icon of a signed-in device by its source: every desktop build (Windows, Linux, macOS) the
// desktop icon, iOS and the web their own, anything else the phone.
QString deviceIconFor(const QString &appSourceKey);

// A widget that runs an action when clicked (and shows the hand cursor).
class MemberTappable : public QFrame {
    Q_OBJECT
public:
    explicit MemberTappable(std::function<void()> onTap, QWidget *parent = nullptr);
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(_onTap); }
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _onTap;
};

// A full-width rounded card in the card colour.
class MemberCard : public QFrame {
    Q_OBJECT
public:
    explicit MemberCard(QWidget *child, int padding = 12, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

QWidget *memberAvatar(MemberRole role, int size = 40);
QWidget *memberSectionTitle(const QString &text);
// Icon, label above value, optional trailing control; a pencil when tappable.
QWidget *memberInfoRow(const QString &icon, const QString &label, const QString &value, std::function<void()> onTap = {},
                       QWidget *trailing = nullptr, QColor valueColor = {});
// The present entries stacked in one card with 1-pixel dividers; none when nothing remains.
QWidget *memberRowGroup(const QList<QWidget *> &entries);
QWidget *memberNote(const QString &icon, const QString &text);
QWidget *memberErrorNote(const QString &text, std::function<void()> onClose);
QWidget *memberLoading();
QWidget *memberFootNote(const QString &text);
// A small rounded label tinted with its colour.
QWidget *memberPill(const QString &icon, const QString &text, const QColor &color);

// A page body: a scrolling column with the page's margins. Returns the scroll area; the column
// layout is handed back through column.
QWidget *memberScrollColumn(QVBoxLayout **column);
// Removes every item of a layout (rebuilding a section).
void clearLayout(QVBoxLayout *layout);

} // namespace korvel
