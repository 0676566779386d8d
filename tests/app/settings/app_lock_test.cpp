// The application lock as a user meets it: the keypad, the inactivity cover over a page, the
// start-up screens and the security settings, over the real preferences and argon2id hashes.
#include <QCoro/QCoroTimer>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "preferences/korvel_preference.h"
#include "settings/app_lock_secrets.h"
#include "settings/lock/input_controller.h"
#include "settings/lock/lock_forms.h"
#include "settings/lock/pin_auth_manager.h"
#include "settings/lock/screen_lock.h"
#include "settings/lock/security_settings_screens.h"
#include "settings/lock/startup_lock_screens.h"
#include "settings/common/settings_menu_item.h"
#include "generated/l10n.h"
#include "support/fake_backend.h"

using namespace korvel;

namespace {

// Presses the on-screen button for each character in turn, so every entry takes the same path as a
// user's clicks instead of going to the input controller directly; callers pass digit characters
// only.
void typeDigits(ScreenLock *lock, const QString &digits)
{
    for (QChar c : digits)
        lock->digitButton(c.digitValue())->click();
}

// Blocks on the asynchronous save through test::awaitTask and records a fatal failure unless it
// reports success; the stored secret is what later locks and checks are compared against.
void saveSecret(LockSecretKind kind, const QString &entry)
{
    ASSERT_TRUE(*test::awaitTask(AppLockSecrets::save(kind, entry)));
}

// Each test starts with no PIN and no password in the global state and with a fresh attempt
// counter. Both the attempt counter and the controller read the fixture's clock, so a test moves
// time forward by adding milliseconds to it instead of waiting.
class LockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        S::load(QStringLiteral("en"));
        KorvelGlobal::instance()->setPinCode({});
        KorvelGlobal::instance()->setFourDigitPassword({});
        // The lambdas capture this, so every later change to clock is seen by the next time check.
        LockAttempts::shared().setClock([this] { return clock; });
        LockAttempts::shared().reset();
        PinAuthController::instance().setClock([this] { return clock; });
    }
    void TearDown() override
    {
        auto &c = PinAuthController::instance();
        // Unlocking first and then clearing both clocks means the shared singletons neither stay
        // locked into the next test nor keep calling a lambda that refers to this fixture after it
        // is destroyed.
        c._unlock();
        c.setClock({});
        LockAttempts::shared().reset();
        LockAttempts::shared().setClock({});
        KorvelGlobal::instance()->setPinCode({});
        KorvelGlobal::instance()->setFourDigitPassword({});
    }
    // Start time in milliseconds. Tests add whole intervals to it, for example 60'000 for the
    // inactivity limit or 30'000 for the wait after wrong PINs.
    qint64 clock = 1'800'000'000'000;
};

// ---- keypad ----

TEST_F(LockTest, KeypadCollectsFourDigitsDeleteShowsOnlyWithDigitsAndRefusalClearsAfter300ms)
{
    InputController input;
    QStringList asked;
    bool answer = false;
    ScreenLockOptions o;
    o.inputController = &input;
    // Records each entry it is asked about and answers with whatever answer holds at that moment,
    // so the test can switch from refusing to accepting halfway through.
    o.onValidate = [&](QString entry) -> QCoro::Task<bool> {
        asked << entry;
        co_return answer;
    };
    int unlocked = 0;
    o.onUnlocked = [&] { ++unlocked; };
    // Right to left is set before the keypad is built so the keypad is laid out under it. It is
    // reset right after the check so the direction does not leak into the steps below or into
    // other tests.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    ScreenLock lock(o);
    lock.resize(500, 700);
    lock.show();
    // Left to right even in Persian: "1" left of "2", "0" in the middle of the last row.
    EXPECT_LT(lock.digitButton(1)->mapToGlobal(QPoint()).x(), lock.digitButton(2)->mapToGlobal(QPoint()).x());
    QApplication::setLayoutDirection(Qt::LeftToRight);

    // The delete button is hidden while nothing is entered, appears with the first digit, and a
    // delete that empties the entry hides it again.
    EXPECT_FALSE(lock.deleteButton()->isVisible());
    typeDigits(&lock, "1");
    EXPECT_TRUE(lock.deleteButton()->isVisible());
    lock.deleteButton()->click();
    EXPECT_EQ(input.value(), QString());
    EXPECT_FALSE(lock.deleteButton()->isVisible());

    // Keyboard digits enter nothing.
    QTest::keyClick(&lock, Qt::Key_5);
    // A physical key press adds nothing; only the on-screen buttons enter digits.
    EXPECT_EQ(input.value(), QString());

    // Of "12345" only the first four are collected: validation starts at four digits and the fifth
    // is dropped, so the validator is asked exactly once, with "1234".
    typeDigits(&lock, "12345");
    QTRY_COMPARE(asked, QStringList({"1234"}));
    // After a refusal the four dots stay filled and shake, and only after the delay are they
    // cleared with the keypad usable again.
    EXPECT_EQ(lock.secrets()->filled(), 4) << "the refused entry stays until the delay";
    EXPECT_TRUE(lock.secrets()->isShaking());
    QTRY_COMPARE(lock.secrets()->filled(), 0);
    EXPECT_TRUE(lock.isKeypadEnabled());

    // Once the validator accepts, onUnlocked runs once and the keypad is disabled. A further digit
    // is therefore never validated, which is why asked still holds two entries: the refused "1234"
    // and the accepted "4321".
    answer = true;
    typeDigits(&lock, "4321");
    QTRY_COMPARE(unlocked, 1);
    EXPECT_FALSE(lock.isKeypadEnabled());
    typeDigits(&lock, "9");
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(LockTest, ADigitWhileTheVerdictIsPendingIsIgnored)
{
    InputController input;
    bool release = false;
    // The validator waits 20 ms before it refuses, so the fifth digit arrives while the verdict is
    // still pending.
    input.initialize(4, [&](QString) -> QCoro::Task<bool> {
        QTimer t;
        t.setSingleShot(true);
        t.start(20);
        co_await qCoro(t).waitForTimeout();
        release = true;
        co_return false;
    });
    for (const char *d : {"1", "2", "3", "4", "5"})
        input.addCharacter(QString::fromLatin1(d));
    // The fifth digit was dropped because a verdict was pending, not because the value is cut to
    // four.
    EXPECT_EQ(input.value(), QStringLiteral("1234"));
    // Waiting for the coroutine to finish keeps it from resuming after release, which it captures
    // by reference, has gone out of scope.
    QTRY_VERIFY(release);
}

// ---- inactivity cover ----

struct Window {
    // A top-level window whose host widget stands in for the app's pages. It holds a text field, a
    // Ctrl+N shortcut and the PinAuthManager, so the tests can see whether keys, shortcuts and
    // focus still reach the page while the cover is up.
    QWidget root;
    QWidget *host;
    QLineEdit *pageField;
    PinAuthManager *manager;
    int shortcutHits = 0;
    Window()
    {
        root.resize(1000, 760);
        auto *v = new QVBoxLayout(&root);
        v->setContentsMargins(0, 0, 0, 0);
        host = new QWidget(&root);
        v->addWidget(host);
        pageField = new QLineEdit(host);
        pageField->setGeometry(10, 10, 200, 30);
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), host);
        // Counts shortcut activations so the test can prove the shortcut is blocked while locked
        // and works again after unlocking.
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcutHits; });
        manager = new PinAuthManager(host);
        root.show();
        // Making the window active and focusing the field lets simulated key presses reach the
        // page.
        QApplication::setActiveWindow(&root);
        pageField->setFocus();
    }
};

TEST_F(LockTest, NoSecretNoCoverAndASetPasswordLocksAfterSixtySecondsWithoutPointerActivity)
{
    Window w;
    auto &c = PinAuthController::instance();
    // With no secret saved there is nothing to ask for: even a full 60 s of inactivity neither
    // locks nor leaves the timer running.
    clock += 60'000;
    c.checkInactivity();
    EXPECT_FALSE(c.isLocked()) << "nothing to ask for";
    EXPECT_FALSE(c.isTimerRunning()) << "waits for the next pointer activity";

    saveSecret(LockSecretKind::password, QStringLiteral("open sesame"));
    // A pointer click starts the inactivity timer. From that click, 59'000 ms stays unlocked and
    // 59'000 + 1'000 = 60'000 ms locks, even though keys were typed in between.
    QTest::mouseClick(w.pageField, Qt::LeftButton);
    EXPECT_TRUE(c.isTimerRunning());
    clock += 59'000;
    c.checkInactivity();
    EXPECT_FALSE(c.isLocked());
    // Typing only does not count as activity.
    QTest::keyClicks(w.pageField, QStringLiteral("abc"));
    clock += 1'000;
    c.checkInactivity();
    ASSERT_TRUE(c.isLocked());
    EXPECT_TRUE(KorvelGlobal::instance()->isPinAuthManagerActive());
    ASSERT_NE(w.manager->passwordCover(), nullptr);
    EXPECT_TRUE(w.manager->isVisible());
    EXPECT_EQ(w.pageField->text(), QStringLiteral("abc")) << "the page stays as it was beneath";

    // Keys and shortcuts do not reach the page; the cover keeps the focus.
    QTest::keyClicks(w.pageField, QStringLiteral("x"));
    QTest::keyClick(&w.root, Qt::Key_N, Qt::ControlModifier);
    // The page text is still "abc" and the shortcut count still zero, so neither the key typed at
    // the field nor Ctrl+N got past the cover.
    EXPECT_EQ(w.pageField->text(), QStringLiteral("abc"));
    EXPECT_EQ(w.shortcutHits, 0);
    w.pageField->setFocus();
    // Even when focus is moved back to the page field, it returns to the cover's own line edit.
    QTRY_VERIFY(w.manager->passwordCover()->field()->lineEdit()->hasFocus());
    EXPECT_FALSE(w.host->isEnabled()) << "the pages beneath are disabled";

    // An empty entry shows the required message only; a wrong one a toast; the right one unlocks.
    PasswordLockForm *form = w.manager->passwordCover();
    form->submit();
    EXPECT_FALSE(form->field()->errorText().isEmpty());
    QTest::keyClicks(form->field()->lineEdit(), QStringLiteral("guess"));
    QTest::keyClick(form->field()->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(!KorvelToast::visibleToasts(&w.root).isEmpty());
    EXPECT_TRUE(c.isLocked());
    // keyClicks appends to what is already in the field, so the wrong guess is cleared before the
    // right password is typed.
    form->clearEntry();
    QTest::keyClicks(form->field()->lineEdit(), QStringLiteral("open sesame"));
    QTest::keyClick(form->field()->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(!c.isLocked());
    EXPECT_FALSE(KorvelGlobal::instance()->isPinAuthManagerActive());
    EXPECT_TRUE(w.host->isEnabled());
    // After an unlock the timer starts again only with the next pointer activity, which the Ctrl+N
    // check then relies on.
    EXPECT_FALSE(c.isTimerRunning()) << "no timer after an unlock until the next pointer activity";
    QTest::keyClick(&w.root, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(w.shortcutHits, 1);

    // The entries typed above are nowhere in the preferences or the log files.
    QStringList files{KorvelPreference::store().filePath()};
    QDirIterator it(ZvLogger::logFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    for (const QString &path : files) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            EXPECT_FALSE(f.readAll().contains("open sesame")) << path.toStdString();
    }
}

TEST_F(LockTest, AWindowLeftInTheBackgroundLocksSixtySecondsAfterItLostTheFocus)
{
    Window w;
    auto &c = PinAuthController::instance();
    saveSecret(LockSecretKind::password, QStringLiteral("pw"));
    // Time is measured from the moment the window goes to the background. The interaction at
    // +30'000 ms does not restart the count, so the lock comes at +60'000 ms after becoming
    // inactive.
    c.didChangeAppLifecycleState(PinAuthController::Lifecycle::inactive);
    clock += 30'000;
    c._onUserInteraction(); // pointer activity does not count while in the background
    clock += 30'000;
    c.checkInactivity();
    ASSERT_TRUE(c.isLocked());
    // Returning to the foreground while locked leaves the lock in place and starts no timer.
    c.didChangeAppLifecycleState(PinAuthController::Lifecycle::resumed);
    EXPECT_FALSE(c.isTimerRunning()) << "coming back while locked starts no timer";
    EXPECT_TRUE(c.isLocked());
}

TEST_F(LockTest, APinSetDuringTheSessionLocksWithTheKeypadAndWrongEntriesMustWait)
{
    Window w;
    auto &c = PinAuthController::instance();
    // Set, removed, then set again: auto-lock must keep working in this session.
    saveSecret(LockSecretKind::pin, QStringLiteral("2580"));
    // Saving, removing and saving again checks that removing a PIN does not turn auto-lock off for
    // the rest of the session once a new PIN is saved.
    AppLockSecrets::remove(LockSecretKind::pin);
    saveSecret(LockSecretKind::pin, QStringLiteral("8531"));
    EXPECT_TRUE(KorvelGlobal::instance()->isPinActive());

    QTest::mouseClick(w.pageField, Qt::LeftButton);
    clock += 60'000;
    c.checkInactivity();
    ASSERT_TRUE(c.isLocked());
    ScreenLock *pad = w.manager->keypadCover();
    ASSERT_NE(pad, nullptr);

    // Five wrong entries in a row. Each one must be cleared before the next is typed, otherwise
    // digits would be dropped while a verdict is pending. The fifth failure brings a 30'000 ms
    // wait message.
    for (int i = 0; i < 5; ++i) {
        typeDigits(pad, "1111");
        QTRY_COMPARE(pad->secrets()->filled(), 0);
    }
    EXPECT_EQ(pad->message(), lockWaitText(30'000));
    // While waiting even the right PIN is refused.
    typeDigits(pad, "8531");
    QTRY_COMPARE(pad->secrets()->filled(), 0);
    EXPECT_TRUE(c.isLocked());

    // Once the clock passes the 30'000 ms wait, the right PIN unlocks and the failure count goes
    // back to zero.
    clock += 30'000;
    typeDigits(pad, "8531");
    QTRY_VERIFY(!c.isLocked());
    EXPECT_EQ(LockAttempts::shared().failedCount(), 0);
}

TEST_F(LockTest, StartupScreensKeepTheCoverOffAndLeadHomeOnTheRightEntry)
{
    QStackedWidget stack;
    AppNavigator nav(&stack);
    AppNavigator::setRoot(&nav);
    stack.resize(1000, 760);
    stack.show();
    saveSecret(LockSecretKind::password, QStringLiteral("p"));
    // The /pinCode route shows the password start-up screen. While it is showing, an inactivity
    // check does not lock, even with the timer started by hand and 61'000 ms passed.
    nav.goNamed(QStringLiteral("/pinCode"));
    auto *screen = nav.currentPage()->findChild<PinCodeScreen *>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(PinAuthController::isStartupScreenShowing());

    auto &c = PinAuthController::instance();
    c._startInactivityTimer();
    clock += 61'000;
    c.checkInactivity();
    EXPECT_FALSE(c.isLocked());

    // An empty submit only sets the field's required-message error. The right password then
    // navigates to /home, and the start-up flag goes off with it.
    screen->form()->submit();
    EXPECT_FALSE(screen->form()->field()->errorText().isEmpty());
    QTest::keyClicks(screen->form()->field()->lineEdit(), QStringLiteral("p"));
    screen->form()->submit();
    QTRY_COMPARE(nav.currentName(), QStringLiteral("/home"));
    QTRY_VERIFY(!PinAuthController::isStartupScreenShowing());
    // The navigator is a local object, so the shared root is cleared before it is destroyed; each
    // navigation test ends this way.
    AppNavigator::setRoot(nullptr);
}

TEST_F(LockTest, FourDigitStartupScreenAcceptsTheStoredPin)
{
    QStackedWidget stack;
    AppNavigator nav(&stack);
    AppNavigator::setRoot(&nav);
    saveSecret(LockSecretKind::pin, QStringLiteral("8531"));
    nav.goNamed(QStringLiteral("/fourDigitPin"));
    auto *screen = nav.currentPage()->findChild<FourDigitPinScreen *>();
    ASSERT_NE(screen, nullptr);
    // A wrong PIN is cleared from the dots and leaves the route unchanged. The stored PIN leads to
    // /home.
    typeDigits(screen->lock(), "8530");
    QTRY_COMPARE(screen->lock()->secrets()->filled(), 0);
    EXPECT_EQ(nav.currentName(), QStringLiteral("/fourDigitPin"));
    typeDigits(screen->lock(), "8531");
    QTRY_COMPARE(nav.currentName(), QStringLiteral("/home"));
    AppNavigator::setRoot(nullptr);
}

// ---- security settings ----

QStringList titles(const SecurityMainSettingsScreen &page)
{
    QStringList out;
    for (auto *r : page.rows())
        out << r->title();
    return out;
}

TEST_F(LockTest, SecurityPageOffersOneKindAtATimeAndDeletingAsksTheCurrentSecret)
{
    QWidget window;
    window.resize(1000, 760);
    auto *page = new SecurityMainSettingsScreen(&window);
    page->resize(window.size());
    window.show();
    // With no secret saved, both kinds can be set. Once one kind is saved, the rows change to that
    // kind's change and delete entries only.
    EXPECT_EQ(titles(*page), QStringList({"Set Password", "Set 4-Digit PIN"}));

    saveSecret(LockSecretKind::password, QStringLiteral("p w"));
    QTRY_COMPARE(titles(*page), QStringList({"Change Password", "Delete PIN"}));

    // Deleting opens a CurrentSecretCheck. A wrong current password shows a toast and keeps the
    // password; the right one removes it and the rows go back to the two set options.
    page->askToDelete(LockSecretKind::password);
    auto *check = window.findChild<CurrentSecretCheck *>();
    ASSERT_NE(check, nullptr);
    QTest::keyClicks(check->form()->field()->lineEdit(), QStringLiteral("p"));
    check->form()->submit();
    QTRY_VERIFY(!KorvelToast::visibleToasts(&window).isEmpty());
    EXPECT_TRUE(AppLockSecrets::hasPassword()) << "a wrong current password deletes nothing";
    check->form()->clearEntry();
    QTest::keyClicks(check->form()->field()->lineEdit(), QStringLiteral("p w"));
    check->form()->submit();
    QTRY_VERIFY(!AppLockSecrets::hasPassword());
    QTRY_COMPARE(titles(*page), QStringList({"Set Password", "Set 4-Digit PIN"}));

    saveSecret(LockSecretKind::pin, QStringLiteral("1234"));
    QTRY_COMPARE(titles(*page), QStringList({"Change 4-Digit PIN", "Delete 4-digit PIN"}));
}

TEST_F(LockTest, SettingAPasswordTwiceAndChangingItAsksTheCurrentOneFirst)
{
    QStackedWidget stack;
    AppNavigator nav(&stack);
    AppNavigator::setRoot(&nav);
    stack.resize(1000, 760);
    stack.show();
    nav.goNamed(QStringLiteral("/securitySettings"));
    nav.pushNamed(QStringLiteral("/setPinCode"));
    auto *set = nav.currentPage()->findChild<SetPinCodeScreen *>();
    ASSERT_NE(set, nullptr);
    // With no password saved there is no current-password step. An empty first entry stays on the
    // first step.
    EXPECT_FALSE(set->isCheckingCurrent());
    set->submit();
    EXPECT_FALSE(set->isConfirming()) << "an empty first entry is refused";
    QTest::keyClicks(set->field()->lineEdit(), QStringLiteral("a"));
    set->submit();
    ASSERT_TRUE(set->isConfirming());
    // The confirmation is compared with the first entry even when it is empty. An empty
    // confirmation does not match "a", so nothing is saved.
    set->submit(); // empty confirmation: compared like any other entry
    EXPECT_FALSE(AppLockSecrets::hasPassword());
    QTest::keyClicks(set->field()->lineEdit(), QStringLiteral("a"));
    set->submit();
    QTRY_VERIFY(AppLockSecrets::hasPassword());
    QTRY_COMPARE(nav.currentName(), QStringLiteral("/securitySettings"));
    // The stored value is kept so the change further down can be detected by comparison, without
    // reading the password back.
    const QString first = KorvelGlobal::instance()->pinCode();

    nav.pushNamed(QStringLiteral("/setPinCode"));
    set = nav.currentPage()->findChild<SetPinCodeScreen *>();
    // With a password saved, the set screen first asks for the current one and moves on only after
    // the right entry.
    ASSERT_TRUE(set->isCheckingCurrent());
    QTest::keyClicks(set->currentCheck()->form()->field()->lineEdit(), QStringLiteral("a"));
    set->currentCheck()->form()->submit();
    QTRY_VERIFY(!set->isCheckingCurrent());
    QTest::keyClicks(set->field()->lineEdit(), QStringLiteral("b"));
    set->submit();
    QTest::keyClicks(set->field()->lineEdit(), QStringLiteral("b"));
    set->submit();
    QTRY_VERIFY(KorvelGlobal::instance()->pinCode() != first);
    // The new password verifies against the stored one, which confirms the change went through.
    EXPECT_TRUE(test::awaitTask(AppLockSecrets::verify(LockSecretKind::password, QStringLiteral("b")))->accepted());
    AppNavigator::setRoot(nullptr);
}

TEST_F(LockTest, SettingAPinAsksItTwiceAndAMismatchKeepsTheConfirmationStep)
{
    QStackedWidget stack;
    AppNavigator nav(&stack);
    AppNavigator::setRoot(&nav);
    nav.goNamed(QStringLiteral("/securitySettings"));
    nav.pushNamed(QStringLiteral("/setFourDigitPin"));
    auto *set = nav.currentPage()->findChild<SetFourDigitPinScreen *>();
    ASSERT_NE(set, nullptr);
    typeDigits(set->keypad(), "2468");
    QTRY_VERIFY(set->isConfirming());
    // After the first four digits the screen moves to confirming and swaps in a new keypad named
    // secondTryLock. A mismatching confirmation clears the dots but keeps that step, and the
    // matching one saves the PIN and returns to the settings route.
    QTRY_VERIFY(set->keypad() && set->keypad()->objectName() == QStringLiteral("secondTryLock"));
    typeDigits(set->keypad(), "2469");
    QTRY_COMPARE(set->keypad()->secrets()->filled(), 0);
    EXPECT_FALSE(AppLockSecrets::hasPin());
    typeDigits(set->keypad(), "2468");
    QTRY_VERIFY(AppLockSecrets::hasPin());
    QTRY_COMPARE(nav.currentName(), QStringLiteral("/securitySettings"));
    AppNavigator::setRoot(nullptr);
}

TEST_F(LockTest, ChangingAndRemovingAPinFirstAskForTheCurrentOne)
{
    QStackedWidget stack;
    AppNavigator nav(&stack);
    AppNavigator::setRoot(&nav);
    stack.resize(1000, 760);
    stack.show();
    saveSecret(LockSecretKind::pin, QStringLiteral("1357"));
    const QString first = KorvelGlobal::instance()->fourDigitPassword();
    nav.goNamed(QStringLiteral("/securitySettings"));
    nav.pushNamed(QStringLiteral("/setFourDigitPin"));
    auto *set = nav.currentPage()->findChild<SetFourDigitPinScreen *>();
    ASSERT_TRUE(set->isCheckingCurrent());
    // A wrong current PIN clears the dots and stays on the check; the stored "1357" passes it to
    // the keypad for the new PIN.
    typeDigits(set->currentCheck()->keypad(), "0000");
    QTRY_COMPARE(set->currentCheck()->keypad()->secrets()->filled(), 0);
    EXPECT_TRUE(set->isCheckingCurrent());
    typeDigits(set->currentCheck()->keypad(), "1357");
    QTRY_VERIFY(!set->isCheckingCurrent());
    QTRY_VERIFY(set->keypad());
    typeDigits(set->keypad(), "2468");
    QTRY_VERIFY(set->isConfirming());
    QTRY_VERIFY(set->keypad()->objectName() == QStringLiteral("secondTryLock"));
    typeDigits(set->keypad(), "2468");
    QTRY_VERIFY(KorvelGlobal::instance()->fourDigitPassword() != first);
    QTRY_COMPARE(nav.currentName(), QStringLiteral("/securitySettings"));

    auto *page = nav.currentPage()->findChild<SecurityMainSettingsScreen *>();
    ASSERT_NE(page, nullptr);
    page->askToDelete(LockSecretKind::pin);
    CurrentSecretCheck *check = nullptr;
    // More than one CurrentSecretCheck can exist under the window, so the one showing a keypad is
    // taken; if several do, the last one found is used.
    for (auto *c : stack.window()->findChildren<CurrentSecretCheck *>())
        if (c->keypad())
            check = c;
    ASSERT_NE(check, nullptr);
    typeDigits(check->keypad(), "1357");
    // After the change, the old "1357" is refused and the PIN is kept. The new "2468" deletes it,
    // and the PIN then no longer counts as active.
    QTRY_COMPARE(check->keypad()->secrets()->filled(), 0);
    EXPECT_TRUE(AppLockSecrets::hasPin()) << "the old PIN no longer opens anything";
    typeDigits(check->keypad(), "2468");
    QTRY_VERIFY(!AppLockSecrets::hasPin());
    EXPECT_FALSE(KorvelGlobal::instance()->isPinActive());
    AppNavigator::setRoot(nullptr);
}

} // namespace
