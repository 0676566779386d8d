/*
 * Fills the mounted workspace with sample cheque and invoice groups read from a locale-specific
 * JSON asset, and generates random groups to fill a ledger with test rows. insertSampleData is the
 * seeding entry point: concurrent callers share one SampleRun through currentRun. The inserts
 * themselves run inside one database transaction call in insertSampleDataNow. Success writes a
 * mark file into the workspace folder and sets the global flag. seedIfNeeded uses the workspace
 * kind, that mark and the older global flag to decide whether to seed at all. Each inserted group
 * gets a fresh uuid, with the file's ids mapped so its detail rows follow it, and a creator filled
 * in by withCreator.
 */
#include "sample_data/sample_data_handler.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QHash>
#include <QObject>
#include <QRandomGenerator>
#include <memory>
#include <stdexcept>

#include "media_store/media_repo.h"
#include "media_store/uuid_utils.h"
#include "global/korvel_global.h"
#include "workspace_model/workspace_paths.h"
#include "utils/korvel_utils.h"
#include "database/app_database.h"
#include "database/dao/base_dao.h"
#include "database/operation_log_identity.h"
#include "database/tables/check_details_entity_table.h"
#include "database/tables/check_groups_entity_table.h"
#include "database/tables/invoice_details_entity_table.h"
#include "database/tables/invoice_groups_entity_table.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {

using Json = OrderedJson;

// The run in progress, which later callers join.
class SampleRun : public QObject {
    Q_OBJECT
public:
    // Set just before finished is emitted; a joiner awaits the signal only while this is still
    // false.
    bool done = false;
signals:
    void finished();
};

// Null when no seeding run is active. insertSampleData sets it at the start of a run and resets it
// before announcing the end.
std::shared_ptr<SampleRun> &currentRun()
{
    static std::shared_ptr<SampleRun> run;
    return run;
}

// Each status line goes both to ZvLogger and to the debug output, unquoted.
void report(const QString &line)
{
    ZvLogger::log(line);
    qDebug().noquote() << line;
}

QByteArray readAsset(const QString &relative)
{
    // Paths are relative to assetsFolder; a failed open throws with Qt's error text.
    QFile file(QDir(SampleDataHandler::assetsFolder()).filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read the asset " + relative.toStdString() + ": " + file.errorString().toStdString());
    return file.readAll();
}

// The sample image is attached straight from the assets: the attach copies it into the
// workspace, so no file of ours ever passes through the shared temporary folder, where a name
// planted by another user could redirect the write.
QString sampleImage(const QString &name)
{
    // Only existence as a regular file is checked here; the file is read when the attach copies
    // it.
    const QString path = QDir(SampleDataHandler::assetsFolder()).filePath(QStringLiteral("images/") + name);
    if (!QFileInfo(path).isFile())
        throw std::runtime_error("Cannot read the asset images/" + name.toStdString());
    return path;
}

Json readDocument()
{
    // Only the locale "en" selects the English file; any other locale, "fa" included, gets the
    // Persian one.
    const QString file = KorvelGlobal::instance()->appLocale() == QLatin1String("en") ? QStringLiteral("json/sample_data_en.json")
                                                                       : QStringLiteral("json/sample_data_fa.json");
    // Json::parse throws on malformed text. The check below rejects valid JSON that is not an
    // object, such as a top-level list.
    const Json doc = Json::parse(readAsset(file).toStdString());
    if (!doc.is_object())
        throw std::runtime_error("The sample-data document is not a JSON object");
    return doc;
}

// A missing or null key is an empty list.
Json arrayOf(const Json &doc, const char *key)
{
    // A present value of another type, e.g. an object, throws naming the key. The list is returned
    // by value.
    const auto it = doc.find(key);
    if (it == doc.end() || it->is_null())
        return Json::array();
    if (!it->is_array())
        throw std::runtime_error(std::string("\"") + key + "\" is not a list");
    return *it;
}

// A non-empty creator of the file stays; an empty one becomes the acting user.
template <typename Companion>
Companion withCreator(Companion row)
{
    // When neither the row nor OperationLogIdentity gives a non-empty user id, the row is returned
    // unchanged.
    if (row.createdBy.present() && !row.createdBy.value().isEmpty())
        return row;
    const QString userId = OperationLogIdentity::resolve().userId;
    if (!userId.isEmpty())
        row.createdBy = userId;
    return row;
}

double nextChequeGroupOrder()
{
    // MAX over an empty table yields one row holding SQL NULL, which matches neither variant case
    // and so gives 1.0. Example: a largest order of 7 gives 8.0. Because it is queried before each
    // insert, it also sees groups added earlier in the same run.
    const SqlRows rows = AppDatabase::appDB()->select(QStringLiteral("SELECT MAX(\"order\") AS \"m\" FROM \"CheckGroups\""));
    if (rows.empty())
        return 1.0;
    const SqlValue &m = rows.front()[u"m"];
    if (const auto *i = std::get_if<qint64>(&m))
        return double(*i) + 1.0;
    if (const auto *d = std::get_if<double>(&m))
        return *d + 1.0;
    return 1.0;
}

void insertCheques(const Json &doc, qint64 nowMs)
{
    // One image path serves all groups, but each group gets its own attach and so its own media
    // id.
    const QString image = sampleImage(QStringLiteral("sample_factor.jpg"));
    QHash<QString, QString> newIds;
    BaseDao<CheckGroupsEntityTable> groups;
    for (const Json &element : arrayOf(doc, "CheckGroups")) {
        const CheckGroupsModel model = CheckGroupsModel::fromJson(element);
        const QString uuid = UuidUtils::generate();
        // The file's group uuid is mapped to the fresh one so the detail rows below can be pointed
        // at it.
        newIds.insert(model.uuid, uuid);
        const QString mediaId = MediaRepo::forMountedWorkspace().attach(image);
        CheckGroupsEntityCompanion row = model.toCompanion();
        row.uuid = uuid;
        row.mediaId = std::optional<QString>(mediaId);
        row.offsetDate = std::optional<qint64>(KorvelUtils::get12OfDay(nowMs));
        row.order = nextChequeGroupOrder();
        groups.insertOne(withCreator(row));
    }

    std::vector<CheckDetailsEntityCompanion> rows;
    int i = 0;
    for (const Json &element : arrayOf(doc, "CheckDetails")) {
        const CheckDetailsModel model = CheckDetailsModel::fromJson(element);
        CheckDetailsEntityCompanion row = model.toCompanion();
        row.uuid = UuidUtils::generate();
        // A detail whose group id is not among the file's groups keeps that id as it stands.
        row.checkGroupId = newIds.value(model.checkGroupId, model.checkGroupId);
        // The file's date is added to a timestamp i+1 months after now, so each later detail in
        // the list is pushed one month further out than the one before.
        row.date = KorvelUtils::get12OfDay(model.date + SampleDataHandler::advanceMonths(nowMs, i + 1));
        row.offsetDate = KorvelUtils::get12OfDay(nowMs);
        rows.push_back(row);
        ++i;
    }
    // insertMany is skipped when the file lists no details.
    if (!rows.empty())
        BaseDao<CheckDetailsEntityTable>().insertMany(rows);
}

void insertInvoices(const Json &doc, qint64 nowMs)
{
    const QString image = sampleImage(QStringLiteral("sample_check.jpg"));
    QHash<QString, QString> newIds;
    BaseDao<InvoiceGroupsEntityTable> groups;
    for (const Json &element : arrayOf(doc, "InvoiceGroups")) {
        const InvoiceGroupsModel model = InvoiceGroupsModel::fromJson(element);
        const QString uuid = UuidUtils::generate();
        newIds.insert(model.uuid, uuid);
        const QString mediaId = MediaRepo::forMountedWorkspace().attach(image);
        InvoiceGroupsEntityCompanion row = model.toCompanion(); // keeps the file's order
        row.uuid = uuid;
        row.mediaId = std::optional<QString>(mediaId);
        groups.insertOne(withCreator(row));
    }

    // Invoice details get the same month spacing as cheque details but, unlike them, no
    // offsetDate.
    std::vector<InvoiceDetailsEntityCompanion> rows;
    int i = 0;
    for (const Json &element : arrayOf(doc, "InvoiceDetails")) {
        const InvoiceDetailsModel model = InvoiceDetailsModel::fromJson(element);
        InvoiceDetailsEntityCompanion row = model.toCompanion();
        row.uuid = UuidUtils::generate();
        row.invoiceGroupId = newIds.value(model.invoiceGroupId, model.invoiceGroupId);
        row.date = KorvelUtils::get12OfDay(model.date + SampleDataHandler::advanceMonths(nowMs, i + 1));
        rows.push_back(row);
        ++i;
    }
    if (!rows.empty())
        BaseDao<InvoiceDetailsEntityTable>().insertMany(rows);
}

template <typename T, std::size_t N>
const T &pick(const T (&items)[N])
{
    // bounded(N) returns an index in [0, N), so every element is equally likely.
    return items[QRandomGenerator::global()->bounded(int(N))];
}

// Shared by both random generators; payee and tag are drawn independently for each group.
const QString payees[] = {
    QStringLiteral("علی رضایی"),    QStringLiteral("مریم احمدی"),  QStringLiteral("حسین محمدی"), QStringLiteral("زهرا کریمی"),
    QStringLiteral("رضا حسینی"),    QStringLiteral("فاطمه موسوی"), QStringLiteral("مهدی جعفری"), QStringLiteral("سارا نوری"),
};
const ColorTagType tags[] = {ColorTagType::red,  ColorTagType::orange, ColorTagType::yellow, ColorTagType::green,
                             ColorTagType::blue, ColorTagType::purple, ColorTagType::pink};
// One day in milliseconds: 86,400,000.
const qint64 dayMs = 24LL * 60 * 60 * 1000;

} // namespace

QString SampleDataHandler::assetsFolder()
{
    // Assets are looked up beside the executable, under data/assets.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets");
}

// Counts months from year zero to add whole months, then restores the day of month and the time of
// day. Example: 15 November 2024 plus 3 gives 2024·12+10+3 = 24301, i.e. year 2025, month 2, so 1
// February 2025 plus 14 days gives 15 February 2025. A day past the target month's end carries
// into the next month: 31 January 2025 plus 1 gives 1 February plus 30 days, which is 3 March.
qint64 SampleDataHandler::advanceMonths(qint64 nowMs, int months)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    const QDate date = now.date();
    const int total = date.year() * 12 + (date.month() - 1) + months;
    const QDate target = QDate(total / 12, total % 12 + 1, 1).addDays(date.day() - 1);
    return QDateTime(target, now.time()).toMSecsSinceEpoch();
}

void SampleDataHandler::insertSampleDataNow()
{
    // One timestamp for every row, so both halves share the same base date. Both inserts run
    // inside a single transaction call, and the document is read and parsed once for each half.
    const qint64 now = UtcTimestamp::nowMs();
    AppDatabase::appDB()->transaction([&] {
        insertCheques(readDocument(), now);
        insertInvoices(readDocument(), now);
    });
}

QString SampleDataHandler::seededMarkFile(const QString &workspaceFolder)
{
    // The mark has a fixed name and lives in the workspace folder itself.
    return QDir(workspaceFolder).filePath(QStringLiteral("sample_data_inserted"));
}

bool SampleDataHandler::isSeeded(const QString &workspaceFolder)
{
    // Only the file's existence counts; its contents are never read.
    return QFileInfo::exists(seededMarkFile(workspaceFolder));
}

namespace {
bool writeSeededMark(const QString &workspaceFolder)
{
    // QSaveFile writes to a temporary file and replaces the mark only on commit. The contents are
    // the UTC time of writing, and the file is readable and writable by the owner alone. Returns
    // false when the open or the commit fails.
    QSaveFile file(SampleDataHandler::seededMarkFile(workspaceFolder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + '\n');
    return file.commit();
}
} // namespace

QCoro::Task<void> SampleDataHandler::insertSampleData()
{
    // A run already in progress is joined: the caller waits for its finished signal and returns
    // without seeding again, whatever the run's outcome.
    if (std::shared_ptr<SampleRun> running = currentRun()) {
        if (!running->done)
            co_await qCoro(running.get(), &SampleRun::finished);
        co_return;
    }
    auto run = std::make_shared<SampleRun>();
    // Registered before the first suspension, so every caller arriving from here on finds it.
    currentRun() = run;
    // Let every caller of this turn of the event loop join this run; no transaction is open yet.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    try {
        // Exceptions from the inserts are caught and logged, so this task never throws. A failed
        // run still reaches the end below, and its waiters are released.
        insertSampleDataNow();
        // Right after the commit, with the workspace: the preference flag alone was lost
        // whenever the preferences file had to be kept aside.
        if (const auto folder = AppDatabase::mountedFolder(); !folder || !writeSeededMark(*folder))
            report(QStringLiteral("🔴 sampleData mark not written"));
        // The global flag is set even when the mark could not be written; the missing mark is only
        // logged.
        KorvelGlobal::setSampleDataInserted();
        report(QStringLiteral("🟢 Insert sampleData SuccessFull}"));
    } catch (const std::exception &e) {
        report(QStringLiteral("🔴🔴 Insert sampleData Failed ") + QString::fromUtf8(e.what()));
    }
    // Cleared before waking the waiters, so a call made after this point starts a fresh run.
    currentRun().reset();
    run->done = true;
    emit run->finished();
}

QCoro::Task<bool> SampleDataHandler::seedIfNeeded(std::optional<WorkspaceModel> workspace)
{
    // Only limited workspaces are seeded; no workspace, or any other kind, returns false.
    if (!workspace || workspace->kind != WorkspaceKind::limited)
        co_return false;
    const QString folder = WorkspacePaths::workspaceDir(workspace->id);
    if (isSeeded(folder))
        co_return false;
    // A workspace seeded under the older global flag gets its mark written now, with the result
    // ignored, and no second insert.
    if (KorvelGlobal::isSampleDataInserted()) {
        // Seeded before the mark moved into the workspace folder: carry it over.
        writeSeededMark(folder);
        co_return false;
    }
    // Returns true once a run has been awaited, whether that run inserted anything or only logged
    // a failure.
    co_await insertSampleData();
    co_return true;
}

// Each of groupCount groups, none when it is zero or less, is inserted with its own call and
// followed by its cheques.
QCoro::Task<void> SampleDataHandler::insertRandomChequeGroups(int groupCount)
{
    static const QString names[] = {QStringLiteral("چکهای فروش فروردین"), QStringLiteral("چکهای خرید نقدی"),
                                    QStringLiteral("چکهای تسویه دوم"), QStringLiteral("چکهای پیمانکار"),
                                    QStringLiteral("چکهای تضمین")};
    static const QString descriptions[] = {QStringLiteral("چک بابت خرید کالا"), QStringLiteral("چک بابت تسویه بدهی"),
                                           QStringLiteral("چک بابت پیش پرداخت"), QStringLiteral("چک بابت اجاره"),
                                           QStringLiteral("چک بابت خدمات")};
    QRandomGenerator *rng = QRandomGenerator::global();
    for (int n = 1; n <= groupCount; ++n) {
        const qint64 now = UtcTimestamp::nowMs();
        CheckGroupsEntityCompanion group = CheckGroupsEntityCompanion::insert();
        const QString groupId = UuidUtils::generate();
        group.uuid = groupId;
        group.name = pick(names) + QLatin1Char(' ') + QString::number(n);
        group.payee = pick(payees);
        group.colorId = pick(tags);
        group.description = pick(descriptions);
        group.isAdvanced = rng->bounded(2) == 1;
        // Half the groups get 0 percent; the rest get a whole number from 1 to 20, since the upper
        // bound is exclusive.
        group.interestPercent = std::optional<double>(rng->bounded(2) == 0 ? 0.0 : double(rng->bounded(1, 21)));
        group.offsetDate = std::optional<qint64>(KorvelUtils::get12OfDay(now));
        group.createdAt = now;
        group.importedFrom = ImportFormType::none;
        group.order = nextChequeGroupOrder();
        BaseDao<CheckGroupsEntityTable>().insertOne(withCreator(group));

        std::vector<CheckDetailsEntityCompanion> cheques;
        // 2 + bounded(3) gives two to four cheques per group.
        const int count = 2 + rng->bounded(3);
        for (int j = 0; j < count; ++j) {
            CheckDetailsEntityCompanion cheque = CheckDetailsEntityCompanion::insert();
            cheque.uuid = UuidUtils::generate();
            cheque.checkGroupId = groupId;
            // (0..499 + 5) × 100,000 ranges from 500,000 to 50,400,000.
            cheque.price = double((rng->bounded(500) + 5) * 100000);
            // Cheque j falls 15j+15 days ahead plus 0 to 9 extra days: the first within days
            // 15–24, the third within days 45–54.
            cheque.date = KorvelUtils::get12OfDay(now + (15 * j + 15 + rng->bounded(10)) * dayMs);
            cheque.offsetDate = KorvelUtils::get12OfDay(now);
            cheque.isActive = true;
            cheque.createdAt = now;
            cheque.description = pick(descriptions);
            cheques.push_back(cheque);
        }
        BaseDao<CheckDetailsEntityTable>().insertMany(cheques);
    }
    co_return;
}

// Always adds five invoice groups, each with two to four invoice rows.
QCoro::Task<void> SampleDataHandler::insertRandomFactorGroups()
{
    static const QString names[] = {QStringLiteral("فاکتور فروش بهار"), QStringLiteral("فاکتور خرید مواد اولیه"),
                                    QStringLiteral("فاکتور خدمات فنی"), QStringLiteral("فاکتور صادرات"),
                                    QStringLiteral("فاکتور عمدهفروشی")};
    static const QString descriptions[] = {QStringLiteral("فاکتور بابت فروش کالا"), QStringLiteral("فاکتور بابت خرید مواد اولیه"),
                                           QStringLiteral("فاکتور بابت خدمات فنی"), QStringLiteral("فاکتور بابت صادرات"),
                                           QStringLiteral("فاکتور بابت عمدهفروشی")};
    static const qint64 durations[] = {1, 3, 6, 12};
    static const SettlementPeriodEnum periods[] = {SettlementPeriodEnum::daily, SettlementPeriodEnum::monthly};
    QRandomGenerator *rng = QRandomGenerator::global();

    // Read once before the loop, so the five groups take the next five orders. A maximum of 7
    // gives 8 to 12, and an empty table (NULL) gives 1 to 5.
    const SqlRows maxRows = AppDatabase::appDB()->select(QStringLiteral("SELECT MAX(\"order\") AS \"m\" FROM \"InvoiceGroups\""));
    double maxOrder = 0.0;
    if (!maxRows.empty()) {
        const SqlValue &m = maxRows.front()[u"m"];
        if (const auto *i = std::get_if<qint64>(&m))
            maxOrder = double(*i);
        else if (const auto *d = std::get_if<double>(&m))
            maxOrder = *d;
    }
    for (int n = 1; n <= 5; ++n) {
        const qint64 now = UtcTimestamp::nowMs();
        InvoiceGroupsEntityCompanion group = InvoiceGroupsEntityCompanion::insert();
        const QString groupId = UuidUtils::generate();
        group.uuid = groupId;
        group.name = pick(names) + QLatin1Char(' ') + QString::number(n);
        group.payee = pick(payees);
        group.colorId = pick(tags);
        group.description = pick(descriptions);
        group.discardWeight = rng->bounded(2) == 1;
        group.order = maxOrder + n;
        group.createdAt = now;
        group.importedFrom = ImportFormType::none;
        BaseDao<InvoiceGroupsEntityTable>().insertOne(withCreator(group));

        std::vector<InvoiceDetailsEntityCompanion> rows;
        const int count = 2 + rng->bounded(3);
        for (int j = 0; j < count; ++j) {
            InvoiceDetailsEntityCompanion row = InvoiceDetailsEntityCompanion::insert();
            row.uuid = UuidUtils::generate();
            row.invoiceGroupId = groupId;
            row.price = double((rng->bounded(500) + 5) * 100000);
            // Row j falls 20j+20 days ahead plus 0 to 9 days, e.g. the second row within days
            // 40–49.
            row.date = KorvelUtils::get12OfDay(now + (20 * j + 20 + rng->bounded(10)) * dayMs);
            // Each row draws its duration from 1, 3, 6 or 12 and its period from daily or monthly,
            // independently.
            row.settlementDuration = pick(durations);
            row.settlementType = pick(periods);
            row.isActive = true;
            row.createdAt = now;
            row.description = pick(descriptions);
            rows.push_back(row);
        }
        BaseDao<InvoiceDetailsEntityTable>().insertMany(rows);
    }
    co_return;
}

} // namespace korvel

#include "sample_data_handler.moc"
