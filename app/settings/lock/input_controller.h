#pragma once
// The digits typed on a keypad lock screen and the verdicts on complete entries. The owner of
// the screen owns the controller; the validation callback alone decides whether an entry is
// right, so the screen never holds the expected code.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>

namespace korvel {

class InputController : public QObject {
    Q_OBJECT
public:
    using Validation = std::function<QCoro::Task<bool>(QString entry)>;

    explicit InputController(QObject *parent = nullptr) : QObject(parent) {}

    // Sets the entry length and the callback; digits already typed stay.
    void initialize(int digits, Validation validation);
    // Appends a digit unless the entry is full; a complete entry is handed to the callback.
    void addCharacter(const QString &character);
    void removeCharacter();
    void clear();

    QString value() const { return currentInputs.join(QString()); }
    int digits() const { return _digits; }
    bool isVerifying() const { return _verifying; }

    QStringList currentInputs;

signals:
    void valueChanged(const QString &value);
    // One verdict per complete entry.
    void verified(bool accepted);

private:
    void _verify();
    int _digits = 4;
    Validation _validationCallback;
    bool _verifying = false;
};

} // namespace korvel
