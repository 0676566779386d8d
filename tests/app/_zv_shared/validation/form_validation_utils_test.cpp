/*
 * Checks FormValidationUtils rule chains with the Persian catalogue loaded. requiredAmount reports
 * only the first failing rule: the required message for missing text, then the invalid message for
 * amounts that are not positive or do not parse. Other tests cover single rules, the empty chain,
 * and messages switching with the loaded language.
 */
#include <gtest/gtest.h>

#include "_zv_shared/validation/form_validation_utils.h"
#include "generated/l10n.h"

using namespace korvel;

namespace {
// The Persian required and invalid messages, compared after S::load("fa"); the language test shows
// their English counterparts.
const QString kRequired = QStringLiteral("این فیلد اجباری است");
const QString kInvalid = QStringLiteral("مقدار فیلد درست نمیباشد");

struct Case {
    std::optional<QString> text;
    std::optional<QString> error;
};
} // namespace

class AmountChain : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { S::load(QStringLiteral("fa")); }
};

TEST_P(AmountChain, ReportsTheFirstFailingRule)
{
    EXPECT_EQ(FormValidationUtils::requiredAmount().validate(GetParam().text), GetParam().error);
}

// Empty and nullopt fail as required. Zero, negatives, letters, two dots and a lone comma fail as
// invalid. Group commas, decimals, an exponent and a leading dot all pass.
INSTANTIATE_TEST_SUITE_P(
    Texts, AmountChain,
    ::testing::Values(Case{QString(), kRequired}, Case{std::nullopt, kRequired}, Case{QStringLiteral("0"), kInvalid},
                      Case{QStringLiteral("-5"), kInvalid}, Case{QStringLiteral("abc"), kInvalid},
                      Case{QStringLiteral("1.2.3"), kInvalid}, Case{QStringLiteral(","), kInvalid},
                      Case{QStringLiteral("1,500,000"), std::nullopt}, Case{QStringLiteral("2500.5"), std::nullopt},
                      Case{QStringLiteral("1e3"), std::nullopt}, Case{QStringLiteral(".5"), std::nullopt}));

TEST(FormValidationUtils, SingleRulesAndTheEmptyChain)
{
    S::load(QStringLiteral("fa"));
    EXPECT_EQ(RequiredPositiveValidation().validator(QStringLiteral("not a number")), kInvalid);
    EXPECT_EQ(RequiredPositiveValidation().validator(std::nullopt), kInvalid);
    // A single space counts as filled for required.
    EXPECT_EQ(FormValidationUtils::required().validate(QStringLiteral(" ")), std::nullopt);
    EXPECT_EQ(FormValidationUtils::required().validate(QString()), kRequired);
    // requiredDouble accepts a negative, which requiredAmount rejects.
    EXPECT_EQ(FormValidationUtils::requiredDouble().validate(QStringLiteral("-1")), std::nullopt);
    // A default chain has no rules and passes even nullopt.
    EXPECT_EQ(FormValidationUtils().validate(std::nullopt), std::nullopt);
}

TEST(FormValidationLanguage, MessagesFollowTheInterfaceLanguage)
{
    S::load(QStringLiteral("en"));
    EXPECT_EQ(FormValidationUtils::required().validate(QString()), QStringLiteral("This field is required"));
    EXPECT_EQ(FormValidationUtils::requiredAmount().validate(QStringLiteral("0")),
              QStringLiteral("The value of this field is not valid"));
    S::load(QStringLiteral("fa"));
    EXPECT_EQ(FormValidationUtils::required().validate(QString()), kRequired);
    EXPECT_EQ(FormValidationUtils::requiredAmount().validate(QStringLiteral("0")), kInvalid);
}
