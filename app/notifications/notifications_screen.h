#pragma once
// The inbox of "/notifications": the received notifications, oldest first, each with its date and
// time and a delete icon, and "Delete all" in the app bar while the list is not empty. Both
// deletes ask first.
#include <QWidget>
#include <functional>

namespace korvel {

class AppButton;
class NotificationsController;
class SubmitCancelButtons;

class NotificationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsScreen(NotificationsController *controller, QWidget *parent = nullptr);

    // The framed page of the route: the controller is registered lazily and goes with the page.
    static QWidget *buildPage();

    NotificationsController *controller() const { return _controller; }
    // "Delete all" while the list is not empty, else none.
    AppButton *deleteAllButton() const { return _deleteAll; }
    // The rows on show, in order.
    QList<QWidget *> rows() const { return _rows; }

    // "HH:mm" of an epoch-ms time in local time.
    static QString timeText(qint64 epochMs);
    // The full date of an epoch-ms time in the UI language.
    static QString dateText(qint64 epochMs);

    void confirmDelete(const QString &uuid, const QString &title);
    void confirmDeleteAll();

private:
    void rebuild();
    NotificationsController *_controller;
    QWidget *_bar = nullptr;
    QWidget *_body = nullptr;
    AppButton *_deleteAll = nullptr;
    QList<QWidget *> _rows;
};

// The confirmations: a title, a question and a red "Delete" / "Delete all" beside cancel.
class NotificationConfirmDialog : public QWidget {
    Q_OBJECT
public:
    NotificationConfirmDialog(const QString &title, const QString &message, const QString &submitText,
                              std::function<void()> onConfirm, QWidget *parent = nullptr);
    SubmitCancelButtons *buttons() const { return _buttons; }

private:
    SubmitCancelButtons *_buttons;
};

} // namespace korvel
