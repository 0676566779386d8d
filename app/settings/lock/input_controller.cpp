/*
 * Collects keypad digits in currentInputs and emits valueChanged on each change. Once the entry
 * reaches the set length, it hands the entry to the async validation callback and emits verified
 * with the answer. Removing a digit is refused while a verdict is pending.
 */
#include "settings/lock/input_controller.h"

#include <QPointer>

namespace korvel {

void InputController::initialize(int digits, Validation validation)
{
    _digits = digits;
    _validationCallback = std::move(validation);
    emit valueChanged(value());
}

void InputController::addCharacter(const QString &character)
{
    // Digits past the set length are dropped, so a full entry is verified only once.
    if (currentInputs.size() >= _digits)
        return;
    currentInputs << character;
    emit valueChanged(value());
    if (currentInputs.size() == _digits)
        _verify();
}

void InputController::removeCharacter()
{
    if (currentInputs.isEmpty() || _verifying)
        return;
    currentInputs.removeLast();
    emit valueChanged(value());
}

void InputController::clear()
{
    if (currentInputs.isEmpty())
        return;
    currentInputs.clear();
    emit valueChanged(QString());
}

void InputController::_verify()
{
    // Without a callback, a complete entry just sits there and no verdict is ever emitted.
    if (!_validationCallback)
        return;
    _verifying = true;
    QCoro::connect(_validationCallback(value()), this, [this](bool accepted) {
        // _verifying is cleared before verified is emitted, so handlers of verified can already
        // edit or clear the entry.
        _verifying = false;
        emit verified(accepted);
    });
}

} // namespace korvel
