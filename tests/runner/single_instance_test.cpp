// One instance per user even when the hand-over fails: the running instance is busy, or the
// arguments are over the hand-over cap. The second start is refused; it never runs the app.
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLockFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#include "runner_process_fixture.h"
#include "single_instance.h"

namespace korvel::test {
namespace {

using runner::SingleInstance;

// The lock held by a live process (this one) and a socket that accepts connections but never
// answers, as a running instance that is busy for longer than the start waits.
class BusyInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        lock = std::make_unique<QLockFile>(QDir(dir.path()).filePath("instance.lock"));
        ASSERT_TRUE(lock->tryLock(0));
        ASSERT_TRUE(server.listen(QDir(dir.path()).filePath("instance")));
    }

    QTemporaryDir dir;
    std::unique_ptr<QLockFile> lock;
    QLocalServer server;
};

TEST_F(BusyInstance, AStartThatCannotHandOverIsRefusedAfterRetryingNotRunUnguarded)
{
    SingleInstance second(dir.path());
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(second.claim({"korvel://x"}, 700), SingleInstance::Role::Refused);
    EXPECT_GE(timer.elapsed(), 700); // it kept asking until its time was up
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(second.refusal().contains("already running")) << second.refusal().toStdString();
    EXPECT_TRUE(second.refusal().contains("did not take over")) << second.refusal().toStdString();
    EXPECT_FALSE(second.listen()); // it holds no lock
}

TEST_F(BusyInstance, ArgumentsOverTheHandOverCapAreRefusedAtOnce)
{
    SingleInstance second(dir.path());
    QElapsedTimer timer;
    timer.start();
    // UTF-16 in the message: 70,000 characters twice are over 256 KiB.
    const QStringList huge{QString(70000, QChar('a')), QString(70000, QChar('b'))};
    EXPECT_EQ(second.claim(huge, 5000), SingleInstance::Role::Refused);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(second.refusal().contains("too long")) << second.refusal().toStdString();

    // Once the running instance is gone, the same long arguments simply start the program.
    server.close();
    lock->unlock();
    SingleInstance next(dir.path());
    EXPECT_EQ(next.claim(huge, 1000), SingleInstance::Role::Primary);
    next.release();
}

TEST(SingleInstanceFolder, AFolderThatCannotBeMadePrivateRefusesTheStart)
{
    QTemporaryDir dir;
    const QString notAFolder = dir.path() + "/file";
    QFile(notAFolder).open(QIODevice::WriteOnly);
    SingleInstance instance(notAFolder);
    EXPECT_EQ(instance.claim({}, 200), SingleInstance::Role::Refused);
    EXPECT_TRUE(instance.refusal().contains("no private folder"));
}

TEST(RunnerSingleInstance, ASecondStartWithArgumentsOverTheCapExitsNonZeroAndNeverLoadsTheApp)
{
    RunnerProcesses runner;
    QProcess *first = runner.start({"korvel://first"});
    ASSERT_TRUE(RunnerProcesses::waitForLine(first, "window shown")) << RunnerProcesses::output(first).toStdString();

    QProcess *second = runner.start({QString(70000, QChar('a')), QString(70000, QChar('b'))});
    EXPECT_EQ(RunnerProcesses::waitForExit(second), 2);
    const QString out = RunnerProcesses::output(second);
    EXPECT_TRUE(out.contains("korvel is already running for this user")) << out.toStdString();
    EXPECT_TRUE(out.contains("too long to hand over")) << out.toStdString();
    EXPECT_TRUE(out.contains("instance: refused"));
    EXPECT_FALSE(out.contains("app module loaded"));
    EXPECT_FALSE(out.contains("probe:"));

    // The running instance is untouched and still takes ordinary hand-overs.
    QProcess *third = runner.start({"korvel://third"});
    EXPECT_EQ(RunnerProcesses::waitForExit(third), 0);
    EXPECT_TRUE(RunnerProcesses::waitForLine(first, "probe: link korvel://third"));
    ::kill(first->processId(), SIGTERM);
    EXPECT_EQ(RunnerProcesses::waitForExit(first), 0);
}

} // namespace
} // namespace korvel::test
