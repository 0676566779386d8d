// The stored form of the lock secrets and the guard on wrong entries, over the real preferences.
#include <QFile>
#include <gtest/gtest.h>

#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "settings/app_lock_secrets.h"
#include "settings/lock_secret_hash.h"
#include "support/fake_backend.h"

using namespace korvel;

namespace {

// Two hashes of one PIN must differ and still both verify, which is the fresh salt per call. The
// checks after that show that matches refuses an empty entry, an empty stored form, a clear-text
// stored value and a cut-short hash, instead of falling back to a plain compare.
TEST(LockSecretHashTest, Argon2idWithAFreshSaltEachSaveAndStrictMatching)
{
    const QString a = LockSecretHash::hash(QStringLiteral("8531"));
    const QString b = LockSecretHash::hash(QStringLiteral("8531"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("$argon2id$"))) << a.toStdString();
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QStringLiteral("8531")));
    EXPECT_TRUE(LockSecretHash::matches(QStringLiteral("8531"), a));
    EXPECT_TRUE(LockSecretHash::matches(QStringLiteral("8531"), b));
    EXPECT_FALSE(LockSecretHash::matches(QStringLiteral("8532"), a));
    EXPECT_FALSE(LockSecretHash::matches(QString(), a));
    EXPECT_FALSE(LockSecretHash::matches(QStringLiteral("8531"), QString()));
    EXPECT_FALSE(LockSecretHash::matches(QStringLiteral("8531"), QStringLiteral("8531")))
        << "an old clear-text value is not a stored form";
    // Dropping the last three characters of a valid hash must fail, so the whole encoded form is
    // compared, not a prefix of it.
    EXPECT_FALSE(LockSecretHash::matches(QStringLiteral("8531"), a.left(a.size() - 3)));

    // Non-ASCII passwords hash their UTF-8 bytes.
    const QString fa = LockSecretHash::hash(QStringLiteral("رمز عبور"));
    EXPECT_TRUE(LockSecretHash::matches(QStringLiteral("رمز عبور"), fa));
    // awaitTask waits for the async task to end and its result is dereferenced; the async hash and
    // match must agree with the sync ones.
    EXPECT_TRUE(*test::awaitTask(LockSecretHash::matchesAsync(QStringLiteral("رمز عبور"), fa)));
    const QString async = *test::awaitTask(LockSecretHash::hashAsync(QStringLiteral("x")));
    EXPECT_TRUE(LockSecretHash::matches(QStringLiteral("x"), async));
}

// Traced: 5 failures give 30,000 ms, 6 give 60,000, 7 give 120,000 and 10 give 30,000 × 2^5 =
// 960,000. At 40 the wait is held at 86,400,000 instead of doubling on.
TEST(LockAttemptsTest, WaitDoublesFromThirtySecondsAfterFiveWrongEntries)
{
    const std::pair<int, qint64> table[] = {{0, 0},      {4, 0},       {5, 30'000},  {6, 60'000},
                                            {7, 120'000}, {10, 960'000}, {40, 86'400'000}};
    for (const auto &[failures, wait] : table)
        EXPECT_EQ(LockAttempts::waitAfter(failures), wait) << failures;
}

// The fixture points LockAttempts at the member clock so waits can be stepped by hand. Both
// secrets and the failure count sit in shared singletons that outlive one test, so they are
// cleared before and after each one.
class AppLockSecretsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LockAttempts::shared().setClock([this] { return clock; });
        LockAttempts::shared().reset();
        KorvelGlobal::instance()->setPinCode({});
        KorvelGlobal::instance()->setFourDigitPassword({});
    }
    void TearDown() override
    {
        LockAttempts::shared().reset();
        // The injected lambda captures this, so it is cleared before the fixture goes away and no
        // later test reads a dead member.
        LockAttempts::shared().setClock({});
        KorvelGlobal::instance()->setPinCode({});
        KorvelGlobal::instance()->setFourDigitPassword({});
    }
    LockCheckResult check(LockSecretKind kind, const QString &entry)
    {
        return *test::awaitTask(AppLockSecrets::verify(kind, entry));
    }
    // Milliseconds value that the tests move forward or back to cross the wait boundaries.
    qint64 clock = 1'800'000'000'000;
};

// A saved PIN becomes a stored form under the fourDigitPin preference, and the raw digits must
// appear nowhere in the preferences file.
TEST_F(AppLockSecretsTest, SaveAndRemoveFollowTheStoredTableAndNeverKeepTheEntry)
{
    ASSERT_TRUE(*test::awaitTask(AppLockSecrets::save(LockSecretKind::pin, QStringLiteral("8531"))));
    EXPECT_TRUE(AppLockSecrets::hasPin());
    EXPECT_FALSE(AppLockSecrets::hasPassword());
    EXPECT_TRUE(KorvelGlobal::instance()->isPinActive());
    const QString firstForm = KorvelGlobal::instance()->fourDigitPassword();
    EXPECT_TRUE(LockSecretHash::isStoredForm(firstForm));
    EXPECT_EQ(KorvelPreference().getPref(QStringLiteral("fourDigitPin")), firstForm);

    ASSERT_TRUE(*test::awaitTask(AppLockSecrets::save(LockSecretKind::pin, QStringLiteral("8531"))));
    EXPECT_NE(KorvelGlobal::instance()->fourDigitPassword(), firstForm) << "each save draws a new salt";

    // Reading the file on disk, not the cached value, shows that the clear text never reached
    // storage.
    QFile file(KorvelPreference::store().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("8531"));
    file.close();

    AppLockSecrets::remove(LockSecretKind::pin);
    EXPECT_FALSE(AppLockSecrets::hasPin());
    EXPECT_FALSE(KorvelGlobal::instance()->isPinActive());

    // Entries that are not a secret of that kind are refused.
    for (const char *bad : {"853", "85310", "85a1", "۸۵۳۱"})
        EXPECT_FALSE(*test::awaitTask(AppLockSecrets::save(LockSecretKind::pin, QString::fromUtf8(bad)))) << bad;
    // The PIN entries refused above are too short, too long, not all digits, and non-ASCII digits.
    // An empty password is refused too, but spaces are kept, so " a " and "a" are different
    // secrets.
    EXPECT_FALSE(*test::awaitTask(AppLockSecrets::save(LockSecretKind::password, QString())));
    ASSERT_TRUE(*test::awaitTask(AppLockSecrets::save(LockSecretKind::password, QStringLiteral(" a "))));
    EXPECT_TRUE(check(LockSecretKind::password, QStringLiteral(" a ")).accepted());
    EXPECT_FALSE(check(LockSecretKind::password, QStringLiteral("a")).accepted());
}

// Four wrong entries cost nothing; the fifth starts a 30,000 ms wait. The count and the wait must
// survive a reload of the preferences.
TEST_F(AppLockSecretsTest, FiveWrongEntriesThenEachTryWaitsDoublingAndTheWaitSurvivesARestart)
{
    ASSERT_TRUE(*test::awaitTask(AppLockSecrets::save(LockSecretKind::password, QStringLiteral("open sesame"))));
    for (int i = 0; i < 4; ++i) {
        const auto r = check(LockSecretKind::password, QStringLiteral("guess"));
        EXPECT_EQ(r.outcome, LockCheckResult::Outcome::refused);
        EXPECT_EQ(r.waitMs, 0);
    }
    auto fifth = check(LockSecretKind::password, QStringLiteral("guess"));
    EXPECT_EQ(fifth.outcome, LockCheckResult::Outcome::refused);
    EXPECT_EQ(fifth.waitMs, 30'000);

    // While waiting even the right entry is not compared.
    clock += 10'000;
    // At 10,000 ms into the 30,000 ms wait, even the right password comes back as waiting with
    // 20,000 ms left and is not checked.
    auto early = check(LockSecretKind::password, QStringLiteral("open sesame"));
    EXPECT_EQ(early.outcome, LockCheckResult::Outcome::waiting);
    EXPECT_EQ(early.waitMs, 20'000);

    // A restart: the preferences are read again from the file.
    (void)KorvelPreference::store().load();
    // After the reload from file the count is still 5 and 20,000 ms remain, so the lock state is
    // taken from the preferences and not only from memory.
    EXPECT_EQ(LockAttempts::shared().failedCount(), 5);
    EXPECT_EQ(LockAttempts::shared().waitRemainingMs(), 20'000);

    clock += 20'000;
    // Once the wait is over one more guess is allowed; a wrong one makes six failures and a 60,000
    // ms wait.
    auto sixth = check(LockSecretKind::password, QStringLiteral("guess"));
    EXPECT_EQ(sixth.outcome, LockCheckResult::Outcome::refused);
    EXPECT_EQ(sixth.waitMs, 60'000);

    // The clock set back does not stretch the wait.
    clock -= 3'600'000;
    // Winding the clock back an hour leaves 60,000 ms remaining rather than 3,660,000, so the
    // remainder never grows past the wait that was set.
    EXPECT_EQ(LockAttempts::shared().waitRemainingMs(), 60'000);
    clock += 3'600'000 + 60'000;

    // A right entry after the wait clears the count, so the next wrong guess starts again with no
    // wait.
    EXPECT_TRUE(check(LockSecretKind::password, QStringLiteral("open sesame")).accepted());
    EXPECT_EQ(LockAttempts::shared().failedCount(), 0);
    EXPECT_EQ(check(LockSecretKind::password, QStringLiteral("guess")).waitMs, 0);
}

} // namespace
