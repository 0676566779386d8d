// Registration of the "korvel" URL scheme for the user, in a private HOME.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "support/temp_home.h"
#include "url_scheme_registrar.h"

namespace korvel::runner {
namespace {

// Gives the whole file decoded as UTF-8, or an empty string when it cannot be opened, so a missing
// file never equals non-empty expected text.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One row of the quoting table: a program path and the exact text quoteExecArgument must return
// for it.
struct QuoteCase {
    const char *path;
    const char *inFile; // as the key file holds it
};

// Lets gtest name a failing row by its path instead of dumping the struct's bytes.
void PrintTo(const QuoteCase &c, std::ostream *os)
{
    *os << c.path;
}

class ExecQuoting : public testing::TestWithParam<QuoteCase> {};

// The whole quoted output is compared, so the surrounding double quotes and every escape are
// checked at once.
TEST_P(ExecQuoting, KeepsThePathOneArgument)
{
    EXPECT_EQ(UrlSchemeRegistrar::quoteExecArgument(QString::fromUtf8(GetParam().path)),
              QString::fromUtf8(GetParam().inFile));
}

// Per these rows, a double quote, dollar sign or backtick gets two backslashes before it, a
// backslash becomes four, a percent sign is doubled, and spaces and non-ASCII letters pass
// unchanged inside the quotes; raw strings keep each backslash literal.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExecQuoting,
    testing::Values(QuoteCase{"/opt/korvel/korvel", R"("/opt/korvel/korvel")"},
                    QuoteCase{"/home/a b/My Apps/korvel", R"("/home/a b/My Apps/korvel")"},
                    QuoteCase{R"(/x/"q"/korvel)", R"("/x/\\"q\\"/korvel")"},
                    QuoteCase{"/x/$HOME/`id`/korvel", R"("/x/\\$HOME/\\`id\\`/korvel")"},
                    QuoteCase{R"(/x/back\slash/korvel)", R"("/x/back\\\\slash/korvel")"},
                    QuoteCase{"/x/100%/korvel", R"("/x/100%%/korvel")"},
                    QuoteCase{"/x/کوروِل/korvel", R"("/x/کوروِل/korvel")"}));

TEST(UrlSchemeRegistrar, WritesTheDesktopEntryAndMakesItTheSchemesDefault)
{
    // The private HOME's data home is where the desktop entry is expected.
    test::TempHome home;
    // A stand-in xdg-mime that records its argument list, one per line.
    const QString tools = home.path() + "/tools";
    QDir().mkpath(tools);
    QFile script(tools + "/xdg-mime");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes each argument on its own line to xdg-mime.args in HOME, so the exact
    // argument list can be compared.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$HOME/xdg-mime.args\"\n");
    script.close();
    // Without the owner execute bit the script could not be run from PATH.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // Putting the tools directory first makes this script the xdg-mime that PATH finds.
    qputenv("PATH", tools.toUtf8() + ":" + oldPath);

    UrlSchemeRegistrar registrar("/opt/My Korvel/korvel");
    // The spy is attached before registerScheme, so a commandsFinished emitted during the call is
    // still counted.
    QSignalSpy finished(&registrar, &UrlSchemeRegistrar::commandsFinished);
    ASSERT_TRUE(registrar.registerScheme("korvel"));
    // The wait is skipped when nothing is pending; otherwise commandsFinished must arrive within
    // five seconds.
    ASSERT_TRUE(registrar.pendingCommands() == 0 || finished.wait(5000));
    qputenv("PATH", oldPath);

    const QString entry = readFile(home.dataHome() + "/applications/korvel-url-handler.desktop");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // The Exec line must hold the quoted path, spaces included, followed by the %u field code.
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/My Korvel/korvel\" %u\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nMimeType=x-scheme-handler/korvel;\n"));
    EXPECT_EQ(readFile(home.path() + "/xdg-mime.args"),
              "default\nkorvel-url-handler.desktop\nx-scheme-handler/korvel\n");

    // A start of the same program leaves the entry as it is and claims the scheme again.
    const QString entryPath = home.dataHome() + "/applications/korvel-url-handler.desktop";
    // Dating the entry three days back lets the check below tell whether the second run rewrote
    // the file.
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(entryPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // setFileTime works on the open file; the block closes it before the second registrar
        // runs.
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    // Removing the args file makes sure the expected list comes from the second run's xdg-mime
    // call.
    QFile::remove(home.path() + "/xdg-mime.args");
    qputenv("PATH", tools.toUtf8() + ":" + oldPath);
    UrlSchemeRegistrar again("/opt/My Korvel/korvel");
    QSignalSpy againFinished(&again, &UrlSchemeRegistrar::commandsFinished);
    ASSERT_TRUE(again.registerScheme("korvel"));
    ASSERT_TRUE(again.pendingCommands() == 0 || againFinished.wait(5000));
    qputenv("PATH", oldPath);
    // An unchanged modification time shows the identical entry was left unwritten.
    EXPECT_EQ(QFileInfo(entryPath).lastModified(), past);
    EXPECT_EQ(readFile(entryPath), entry);
    EXPECT_EQ(readFile(home.path() + "/xdg-mime.args"),
              "default\nkorvel-url-handler.desktop\nx-scheme-handler/korvel\n");

    // A moved program is registered at its new place.
    UrlSchemeRegistrar moved("/usr/local/bin/korvel");
    // Only the rewritten Exec line is checked for this registrar.
    ASSERT_TRUE(moved.registerScheme("korvel"));
    EXPECT_TRUE(readFile(home.dataHome() + "/applications/korvel-url-handler.desktop")
                    .contains("\nExec=\"/usr/local/bin/korvel\" %u\n"));
}

TEST(UrlSchemeRegistrar, WithoutDesktopToolsTheEntryIsStillWritten)
{
    test::TempHome home;
    const QByteArray oldPath = qgetenv("PATH");
    // PATH names a directory that is never created, so no xdg-mime can be found.
    qputenv("PATH", (home.path() + "/empty").toUtf8());
    UrlSchemeRegistrar registrar("/opt/korvel/korvel");
    EXPECT_TRUE(registrar.registerScheme("korvel"));
    // With no tool found nothing stays pending, yet registerScheme still reports success.
    EXPECT_EQ(registrar.pendingCommands(), 0);
    qputenv("PATH", oldPath);
    EXPECT_TRUE(QFile::exists(home.dataHome() + "/applications/korvel-url-handler.desktop"));
}

TEST(UrlSchemeRegistrar, RefusesSchemesThatAreNotPlainNames)
{
    test::TempHome home;
    UrlSchemeRegistrar registrar("/opt/korvel/korvel");
    // Refused in turn: empty, upper case, a path with dots and a slash, a space, a slash, a
    // leading digit, and a semicolon.
    for (const char *scheme : {"", "Korvel", "../evil", "a b", "k/x", "1korvel", "korvel;rm"})
        EXPECT_FALSE(registrar.registerScheme(scheme)) << scheme;
    // Refusal comes before any write, so no entry appears.
    EXPECT_TRUE(QDir(home.dataHome() + "/applications").isEmpty());
    // Lower-case letters followed by plus, dot, hyphen and digits are accepted.
    EXPECT_TRUE(UrlSchemeRegistrar::isValidScheme("web+korvel.x-1"));
}

} // namespace
} // namespace korvel::runner
