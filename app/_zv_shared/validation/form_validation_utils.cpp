/*
 * Checks a form field's text against an ordered list of rules and returns the first failing rule's
 * message. required and requiredDouble test only that text is present and not empty;
 * requiredAmount adds the positive-number test after that, so empty input reports the required
 * text rather than the invalid-value text.
 */
#include "_zv_shared/validation/form_validation_utils.h"

#include <QRegularExpression>

#include "generated/l10n.h"

namespace korvel {

QString RequiredValidation::errorText()
{
    // In the interface language; the Persian text is the one the kit always showed.
    return S::current().fieldIsRequired();
}

std::optional<QString> RequiredValidation::validator(const std::optional<QString> &value) const
{
    if (!value || value->isEmpty())
        return errorText();
    return std::nullopt;
}

std::optional<QString> RequiredDoubleValidation::validator(const std::optional<QString> &value) const
{
    if (!value || value->isEmpty())
        return RequiredValidation::errorText();
    return std::nullopt;
}

QString RequiredPositiveValidation::errorText()
{
    return S::current().fieldValueIsInvalid();
}

// Commas are stripped first, so "1,250.50" reads as 1250.50 and passes; "-3" and "0" match the
// pattern but fail the greater-than-zero test, and empty or blank text fails the pattern.
std::optional<QString> RequiredPositiveValidation::validator(const std::optional<QString> &value) const
{
    if (!value)
        return errorText();
    QString text = *value;
    text.remove(QLatin1Char(','));
    text = text.trimmed();
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(text).hasMatch())
        return errorText();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !(number > 0))
        return errorText();
    return std::nullopt;
}

FormValidationUtils FormValidationUtils::required()
{
    return FormValidationUtils({std::make_shared<RequiredValidation>()});
}

FormValidationUtils FormValidationUtils::requiredAmount()
{
    return FormValidationUtils(
        {std::make_shared<RequiredDoubleValidation>(), std::make_shared<RequiredPositiveValidation>()});
}

FormValidationUtils FormValidationUtils::requiredDouble()
{
    return FormValidationUtils({std::make_shared<RequiredDoubleValidation>()});
}

// An empty chain, as from the default constructor, passes every value.
std::optional<QString> FormValidationUtils::validate(const std::optional<QString> &value) const
{
    for (const Rule &rule : _rules)
        if (auto error = rule->validator(value))
            return error;
    return std::nullopt;
}

} // namespace korvel
