// The program the kill tests start and kill: it mounts the workspace under its HOME as the
// application's start does, then runs one kind of write over and over, printing a line as each
// step is committed, until it is killed.
//
//   korvel_kill_worker save    <backend>             groups with their cheques and a picture
//   korvel_kill_worker backup  <backend>             a group, then a manual server backup
//   korvel_kill_worker restore <backend> <a> <b>...  restores the named server backups in turn
//   korvel_kill_worker sync    <backend>             a group, then a table and media sync
#include <QCoro/QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <optional>

#include "account/preferences_payment_store.h"
#include "backup/backup_handler.h"
#include "backup/server_backup_restore.h"
#include "preferences/korvel_preference.h"
#include "workspace/workspace_manager.h"
#include "kill_steps.h"

using namespace korvel;
namespace kill = korvel::test::kill;

namespace {

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QCoro::Task<void> run(QStringList args)
{
    const QString command = args.value(0);
    const QString backend = args.value(1);
    KorvelPreference::store().setString(QStringLiteral("backendBaseUrl.production"), backend);
    KorvelPreference::store().setString(QStringLiteral("backendApiKey.production"), QStringLiteral("test-api-key"));
    auto payments = co_await PreferencesPaymentStore::create();
    payments->setApiToken(kill::token);

    co_await WorkspaceManager::bootstrapApp();
    say(QStringLiteral("mounted"));
    const QString picture = kill::writePicture(QDir::home().filePath(QStringLiteral("picked.png")), 1);

    int index = int(AppDatabase::appDB()->select(QStringLiteral("SELECT COUNT(*) AS n FROM \"CheckGroups\"")).at(0).integer(u"n"));
    if (command == QLatin1String("save")) {
        for (;; ++index)
            say(QStringLiteral("saved ") + kill::saveChequeGroup(index, picture));
    } else if (command == QLatin1String("backup")) {
        for (;; ++index) {
            say(QStringLiteral("saved ") + kill::saveChequeGroup(index, picture));
            co_await BackupHandler::instance().runManualBackup();
            say(QStringLiteral("backed up"));
        }
    } else if (command == QLatin1String("restore")) {
        const QStringList names = args.mid(2);
        for (int i = 0;; ++i) {
            const QString name = names.at(i % names.size());
            co_await ServerBackupRestore::restore(name);
            say(QStringLiteral("restored ") + name);
        }
    } else if (command == QLatin1String("sync")) {
        kill::SyncStack stack(backend);
        for (;; ++index) {
            say(QStringLiteral("saved ") + kill::saveChequeGroup(index, picture));
            DataSyncOptions options;
            options.bypassCooldown = true;
            const DataSyncReport report = co_await stack.repository->syncAll(options);
            if (!report.success())
                throw std::runtime_error(report.summary().toStdString());
            say(QStringLiteral("synced"));
        }
    }
    throw std::runtime_error("unknown command " + command.toStdString());
}

QCoro::Task<void> runAndQuit(QStringList args)
{
    try {
        co_await run(args);
    } catch (const std::exception &e) {
        say(QStringLiteral("failed: ") + QString::fromUtf8(e.what()));
    }
    QCoreApplication::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!KorvelPreference::initSP().isOk()) {
        say(QStringLiteral("failed: preferences"));
        return 1;
    }
    const QStringList args = app.arguments().mid(1);
    std::optional<QCoro::Task<void>> running;
    QTimer::singleShot(0, &app, [&running, args] { running.emplace(runAndQuit(args)); });
    return app.exec();
}
