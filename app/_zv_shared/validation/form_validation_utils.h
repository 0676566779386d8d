#pragma once
// Field validation: an ordered chain of rules answering the first rule's error text. The error
// texts come from the message catalogue in the interface language.
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

template <typename T>
class BaseFormValidator {
public:
    virtual ~BaseFormValidator() = default;
    // The error text, or nullopt when the value passes.
    virtual std::optional<QString> validator(const std::optional<T> &value) const = 0;
};

// The text is given and not empty.
class RequiredValidation : public BaseFormValidator<QString> {
public:
    static QString errorText();
    std::optional<QString> validator(const std::optional<QString> &value) const override;
};

// The same test as RequiredValidation, for amount fields.
class RequiredDoubleValidation : public BaseFormValidator<QString> {
public:
    std::optional<QString> validator(const std::optional<QString> &value) const override;
};

// With every "," removed the text reads as a decimal number greater than 0.
class RequiredPositiveValidation : public BaseFormValidator<QString> {
public:
    static QString errorText();
    std::optional<QString> validator(const std::optional<QString> &value) const override;
};

class FormValidationUtils {
public:
    using Rule = std::shared_ptr<const BaseFormValidator<QString>>;

    FormValidationUtils() = default;
    explicit FormValidationUtils(std::vector<Rule> rules) : _rules(std::move(rules)) {}

    // The chains in use.
    static FormValidationUtils required();        // RequiredValidation
    static FormValidationUtils requiredAmount();  // RequiredDoubleValidation, RequiredPositiveValidation
    static FormValidationUtils requiredDouble();  // RequiredDoubleValidation

    // The error text of the first rule that does not pass; nullopt when all pass.
    std::optional<QString> validate(const std::optional<QString> &value) const;

private:
    std::vector<Rule> _rules;
};

} // namespace korvel
