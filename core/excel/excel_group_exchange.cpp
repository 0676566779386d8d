#include "excel/excel_group_exchange.h"

#include <QDateTime>
#include <algorithm>
#include <QHash>
#include <QSet>
#include <stdexcept>

#include "cheque_group/cheque_group_repository.h"
#include "database/app_database.h"
#include "database/dao/check_group_dao.h"
#include "database/dao/invoice_group_dao.h"
#include "excel/excel_reader.h"
#include "excel/excel_writer.h"
#include "factor_group/factor_repository.h"
#include "generated/l10n.h"
#include "logger/zv_logger.h"
#include "media_store/uuid_utils.h"
#include "model/records/cheque_group_list_model.h"
#include "model/records/factor_group_list_model.h"
#include "utils/date_time_utils.h"
#include "utils/korvel_utils.h"

namespace korvel {

namespace {

const QString kCategory = QStringLiteral("Excel");

// A column whose header may carry either language's text: these are the workbook's own
// header cells, the same whichever language the program shows.
ExcelColumn column(QString key, QString title, ExcelColumnType type, bool defaultWhenEmpty, const char *fa,
                   const char *en)
{
    ExcelColumn c{std::move(key), std::move(title), type, defaultWhenEmpty, {}};
    for (const QString &t : {QString::fromUtf8(fa), QString::fromUtf8(en)})
        if (t != c.title)
            c.otherTitles << t;
    return c;
}

template <typename V>
const V *valueOf(const ExcelValueMap &values, const QString &key)
{
    const auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<V>(&it->second);
}

// Day values of the texts of one import: a workbook repeats its dates (every cheque of a sheet
// often shares its offset), and each local-time conversion costs far more than a lookup.
class DayCache {
public:
    qint64 operator()(const QString &text)
    {
        const auto it = _days.constFind(text);
        if (it != _days.constEnd())
            return *it;
        const qint64 day = ExcelDateText::dayMsecs(text);
        _days.insert(text, day);
        return day;
    }

private:
    QHash<QString, qint64> _days;
};

// Fresh uuids for the rows of one sheet, handed out in ascending order: the rows are stored in
// sheet order, so the primary-key index takes them in one sweep instead of at random places, which
// in a large database costs a page read and a journal write per row.
std::vector<QString> ascendingUuids(std::size_t count)
{
    std::vector<QString> uuids;
    uuids.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        uuids.push_back(UuidUtils::generate());
    std::sort(uuids.begin(), uuids.end());
    return uuids;
}

// Thrown inside the import transaction so that it rolls back; carries the repository's text.
struct StoreFailure : std::runtime_error {
    explicit StoreFailure(const QString &message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

template <typename Fn>
Result<std::vector<QString>> inOneTransaction(Fn &&fn)
{
    try {
        return AppDatabase::appDB()->transaction([&] { return fn(); });
    } catch (const StoreFailure &e) {
        return FailureModel(e.text);
    } catch (const std::exception &e) {
        return FailureModel(QString::fromUtf8(e.what()));
    }
}

} // namespace

// --- dates -------------------------------------------------------------------------------------

namespace {

enum class DayForm { none, jalali, gregorian };

// The numbers of a day text and which calendar they are in; none for a text that is no day.
// Kept apart from the optional date parse() returns: the validator asks only whether a text is a
// day, and handing a date back costs a copy through the stack.
inline DayForm dayParts(const QString &text, int &year, int &month, int &day)
{
    // year/month/day, each a run of digits (ASCII, Persian or Arabic-Indic) between blanks;
    // anything after a third "/" is ignored.
    // The three numbers are kept in locals rather than an array, so that none of them round-trips
    // through memory in the loop.
    year = month = day = 0;
    int part = 0;
    int digits = 0;
    int value = 0;
    bool trailing = false; // blanks after the digits of a part
    const char16_t *const end = reinterpret_cast<const char16_t *>(text.constData()) + text.size();
    for (const char16_t *at = reinterpret_cast<const char16_t *>(text.constData()); at != end; ++at) {
        const char16_t u = *at;
        int d = -1;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= 0x06F0 && u <= 0x06F9)
            d = u - 0x06F0;
        else if (u >= 0x0660 && u <= 0x0669)
            d = u - 0x0660;
        if (d >= 0) {
            if (trailing || digits >= 6)
                return DayForm::none;
            value = value * 10 + d;
            ++digits;
        } else if (u == u'/') {
            if (digits == 0)
                return DayForm::none;
            if (part == 0)
                year = value;
            else if (part == 1)
                month = value;
            else
                day = value;
            value = 0;
            if (++part == 3)
                break;
            digits = 0;
            trailing = false;
        } else if (QChar(u).isSpace()) {
            trailing = digits > 0;
        } else {
            return DayForm::none;
        }
    }
    if (part < 2 || (part == 2 && digits == 0))
        return DayForm::none;
    if (part == 2)
        day = value;
    if (year >= 1700) {
        if (!QDate(year, month, day).isValid() || year > 9999)
            return DayForm::none;
        return DayForm::gregorian;
    }
    // Only the 30th of the last month depends on the year, and only it asks the calendar whether
    // the year is a leap year: that conversion costs more than the rest of the parse.
    const bool valid = month >= 1 && month <= 12 && day >= 1
                       && (day <= 29 || (day == 30 && month <= 11) || (day == 31 && month <= 6)
                           || (day == 30 && JalaliDate(year, month, day).isValid()));
    if (year < 1 || !valid)
        return DayForm::none;
    return DayForm::jalali;
}

} // namespace

std::optional<JalaliDate> ExcelDateText::parse(const QString &text)
{
    int year = 0, month = 0, day = 0;
    switch (dayParts(text, year, month, day)) {
    case DayForm::none: break;
    case DayForm::jalali: return JalaliDate(year, month, day);
    case DayForm::gregorian: return JalaliDate::fromGregorian(QDate(year, month, day));
    }
    return std::nullopt;
}

bool ExcelDateText::isDateValid(const QString &text)
{
    int year = 0, month = 0, day = 0;
    switch (dayParts(text, year, month, day)) {
    case DayForm::none: return false;
    case DayForm::jalali: return true;
    case DayForm::gregorian: return parse(text).has_value(); // the calendar conversion decides
    }
    return false;
}

qint64 ExcelDateText::dayMsecs(const QString &text)
{
    return KorvelUtils::get12OfDay(parse(text).value().startOfDayMsecs());
}

QString ExcelDateText::format(qint64 msecs, const QString &language)
{
    return DateTimeUtils::getPaddedDateFormat(JalaliDate::fromMsecsSinceEpoch(msecs), language);
}

// --- row layouts --------------------------------------------------------------------------------

namespace {

bool isKey(const QString &key, QStringView name)
{
    // Compared in place, length first: the keys mostly differ in length, and a call into the
    // library per compare costs more than the compare.
    return key.size() == name.size()
           && std::char_traits<char16_t>::compare(reinterpret_cast<const char16_t *>(key.constData()), name.utf16(),
                                                  std::size_t(name.size()))
                  == 0;
}

// The two columns only this program's export fills.
void appendGroupColumns(std::vector<ExcelColumn> &columns)
{
    const S &s = S::current();
    columns.push_back(column(QStringLiteral("group"), s.excelGroupColumn(), ExcelColumnType::textType, false, "گروه",
                             "Group"));
    columns.push_back(column(QStringLiteral("description"), s.description(), ExcelColumnType::textType, false,
                             "توضیحات", "Description"));
}

} // namespace

// --- cheques -----------------------------------------------------------------------------------

std::vector<ExcelColumn> ChequeExcelModel::plainColumns()
{
    const S &s = S::current();
    return {column(QStringLiteral("price"), s.chequePrice(), ExcelColumnType::doubleType, false, "مبلغ چک",
                   "Cheque Amount"),
            column(QStringLiteral("date"), s.chequeDate(), ExcelColumnType::textType, false, "تاریخ چک", "Cheque Date"),
            column(QStringLiteral("offset"), s.chequeOffsetDateColumn(), ExcelColumnType::textType, false,
                   "تاریخ مبدأ چک", "Cheque offset date")};
}

std::vector<ExcelColumn> ChequeExcelModel::excelColumns()
{
    std::vector<ExcelColumn> columns = plainColumns();
    appendGroupColumns(columns);
    return columns;
}

std::optional<ChequeExcelModel> ChequeExcelModel::fromJson(const ExcelValueMap &values)
{
    // One walk over the few entries rather than a lookup per field: this runs once per row.
    // An empty date or offset is left empty for the row check to name.
    const double *price = nullptr;
    ChequeExcelModel m;
    for (const auto &[key, value] : values) {
        if (isKey(key, u"price")) {
            price = std::get_if<double>(&value);
        } else if (const QString *text = std::get_if<QString>(&value)) {
            if (isKey(key, u"date"))
                m.date = *text;
            else if (isKey(key, u"offset"))
                m.offset = *text;
            else if (isKey(key, u"group"))
                m.group = text->trimmed();
            else if (isKey(key, u"description"))
                m.description = *text;
        }
    }
    if (!price)
        return std::nullopt;
    m.price = *price;
    return m;
}

std::pair<bool, QString> ChequeExcelModel::validate(const ChequeExcelModel &record, int row)
{
    return validateInGroup(record, row, true);
}

std::pair<bool, QString> ChequeExcelModel::validateInGroup(const ChequeExcelModel &record, int row, bool offsetRequired)
{
    // Checked offset, date, price; the last failing check's message is the one reported.
    const S &s = S::current();
    QString message;
    // The cheques of a sheet mostly share one offset day, read as the very same text (which the
    // last valid one, held here, keeps from changing): its check is not made again for each row.
    thread_local QString lastValidOffset;
    const bool sameOffset = record.offset.isSharedWith(lastValidOffset)
                            && record.offset.constData() == lastValidOffset.constData()
                            && record.offset.size() == lastValidOffset.size();
    if (record.offset.isEmpty()) {
        if (offsetRequired)
            message = s.emptyOffsetAtRow(row);
    } else if (!sameOffset) {
        if (ExcelDateText::isDateValid(record.offset))
            lastValidOffset = record.offset;
        else
            message = s.invalidOffsetAtRow(row);
    }
    if (record.date.isEmpty())
        message = s.emptyDateAtRow(row);
    else if (!ExcelDateText::isDateValid(record.date))
        message = s.invalidDateAtRow(row);
    if (!(record.price > 0))
        message = s.invalidPriceAtRow(row);
    return {message.isEmpty(), message};
}

// --- invoices ----------------------------------------------------------------------------------

std::vector<ExcelColumn> FactorExcelModel::plainColumns()
{
    const S &s = S::current();
    return {column(QStringLiteral("price"), s.factorPrice(), ExcelColumnType::doubleType, false, "مبلغ فاکتور",
                   "Invoice Amount"),
            column(QStringLiteral("date"), s.factorDate(), ExcelColumnType::textType, false, "تاریخ فاکتور",
                   "Invoice Date"),
            column(QStringLiteral("settlementDuration"), s.settelmentDuration(), ExcelColumnType::intType, false,
                   "مدت تسویه", "Settlement Duration"),
            column(QStringLiteral("settlementType"), s.settlementTypeColumn(), ExcelColumnType::textType, true,
                   "نوع تسویه", "Settlement type")};
}

std::vector<ExcelColumn> FactorExcelModel::excelColumns()
{
    std::vector<ExcelColumn> columns = plainColumns();
    appendGroupColumns(columns);
    return columns;
}

std::optional<SettlementPeriodEnum> FactorExcelModel::settlementTypeFromText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == u"-" || t == u"روز" || t == u"day" || t == u"days" || t == u"daily")
        return SettlementPeriodEnum::daily;
    if (t == u"ماه" || t == u"month" || t == u"months" || t == u"monthly")
        return SettlementPeriodEnum::monthly;
    return std::nullopt;
}

std::optional<FactorExcelModel> FactorExcelModel::fromJson(const ExcelValueMap &values)
{
    const double *price = valueOf<double>(values, QStringLiteral("price"));
    const qint64 *duration = valueOf<qint64>(values, QStringLiteral("settlementDuration"));
    if (!price || !duration)
        return std::nullopt;
    FactorExcelModel m{*price, QString(), *duration, SettlementPeriodEnum::daily, QString(), QString()};
    if (const QString *date = valueOf<QString>(values, QStringLiteral("date")))
        m.date = *date; // an empty one is named by the row check
    if (const QString *type = valueOf<QString>(values, QStringLiteral("settlementType"))) {
        const auto unit = settlementTypeFromText(*type);
        if (!unit)
            return std::nullopt; // a term unit we cannot tell is not guessed as days
        m.settlementType = *unit;
    }
    if (const QString *group = valueOf<QString>(values, QStringLiteral("group")))
        m.group = group->trimmed();
    if (const QString *description = valueOf<QString>(values, QStringLiteral("description")))
        m.description = *description;
    return m;
}

std::pair<bool, QString> FactorExcelModel::validate(const FactorExcelModel &record, int row)
{
    const S &s = S::current();
    QString message;
    if (record.date.isEmpty())
        message = s.emptyDateAtRow(row);
    else if (!ExcelDateText::isDateValid(record.date))
        message = s.invalidDateAtRow(row);
    if (!(record.price > 0))
        message = s.invalidPriceAtRow(row);
    return {message.isEmpty(), message};
}

// --- the groups sheet --------------------------------------------------------------------------

const QString ExcelGroupInfo::sheetName = QStringLiteral("KorvelGroups");

namespace {

ExcelColumn infoColumn(const char *key, ExcelColumnType type)
{
    const QString k = QString::fromLatin1(key);
    return ExcelColumn{k, k, type, false, {}};
}

std::vector<ExcelColumn> infoColumnsCommon()
{
    return {infoColumn("group", ExcelColumnType::textType),       infoColumn("name", ExcelColumnType::textType),
            infoColumn("payee", ExcelColumnType::textType),       infoColumn("description", ExcelColumnType::textType),
            infoColumn("colorId", ExcelColumnType::textType),     infoColumn("colorLabel", ExcelColumnType::textType)};
}

} // namespace

std::vector<ExcelColumn> ExcelGroupInfo::chequeColumns()
{
    std::vector<ExcelColumn> columns = infoColumnsCommon();
    columns.push_back(infoColumn("interestPercent", ExcelColumnType::doubleType));
    columns.push_back(infoColumn("isAdvanced", ExcelColumnType::intType));
    columns.push_back(infoColumn("offsetDate", ExcelColumnType::textType));
    return columns;
}

std::vector<ExcelColumn> ExcelGroupInfo::factorColumns()
{
    std::vector<ExcelColumn> columns = infoColumnsCommon();
    columns.push_back(infoColumn("discardWeight", ExcelColumnType::intType));
    return columns;
}

std::optional<ExcelGroupInfo> ExcelGroupInfo::fromJson(const ExcelValueMap &values)
{
    const QString *key = valueOf<QString>(values, QStringLiteral("group"));
    if (!key || key->trimmed().isEmpty())
        return std::nullopt;
    ExcelGroupInfo info;
    info.key = key->trimmed();
    auto text = [&](const char *name) {
        const QString *t = valueOf<QString>(values, QString::fromLatin1(name));
        return t ? *t : QString();
    };
    info.name = text("name");
    info.payee = text("payee");
    info.description = text("description");
    info.colorLabel = text("colorLabel");
    const QString color = text("colorId");
    if (!color.isEmpty()) {
        const auto tag = tryEnumByName<ColorTagType>(color);
        if (!tag)
            return std::nullopt;
        info.colorId = *tag;
    }
    if (const double *interest = valueOf<double>(values, QStringLiteral("interestPercent")))
        info.interestPercent = *interest;
    if (const qint64 *advanced = valueOf<qint64>(values, QStringLiteral("isAdvanced")))
        info.isAdvanced = *advanced != 0;
    info.offsetDate = text("offsetDate");
    if (const qint64 *discard = valueOf<qint64>(values, QStringLiteral("discardWeight")))
        info.discardWeight = *discard != 0;
    return info;
}

std::pair<bool, QString> ExcelGroupInfo::validate(const ExcelGroupInfo &info, int row)
{
    if (!info.offsetDate.isEmpty() && !ExcelDateText::isDateValid(info.offsetDate))
        return {false, S::current().invalidOffsetAtRow(row)};
    return {true, QString()};
}

// --- reading groups ----------------------------------------------------------------------------

namespace {

template <typename Row>
using InfoValidator = std::function<std::pair<bool, QString>(const Row &, int, const ExcelGroupInfo *)>;

template <typename Row>
Result<std::vector<ExcelGroup<Row>>> readGroups(const QByteArray &bytes, const std::vector<ExcelColumn> &infoLayout,
                                                const InfoValidator<Row> &validate)
{
    ExcelReader<Row> reader;
    const Result<XlsxWorkbookCells> workbook = reader.decode(bytes);
    if (workbook.isFailure())
        return workbook.failure();
    const auto isInfoSheet = [](const QString &name) { return name == ExcelGroupInfo::sheetName; };

    // The groups sheet first: its details are wanted while the rows are checked.
    std::vector<ExcelGroup<Row>> groups;
    QHash<QString, std::size_t> byKey;
    bool hasInfo = false;
    {
        const Result<std::vector<ExcelSheet<ExcelGroupInfo>>> infos = ExcelReader<ExcelGroupInfo>().readSheets(
            workbook.value(), infoLayout, ExcelGroupInfo::validate, ExcelGroupInfo::fromJson, isInfoSheet);
        if (infos.isFailure())
            return infos.failure();
        for (const ExcelSheet<ExcelGroupInfo> &sheet : infos.value()) {
            hasInfo = true;
            for (const ExcelGroupInfo &info : sheet.rows) {
                if (byKey.contains(info.key))
                    return FailureModel(ExcelConfig::readErrorText); // two groups of one key
                byKey.insert(info.key, groups.size());
                groups.push_back({info, true, {}});
            }
        }
    }

    const auto validator = [&](const Row &row, int number) {
        const auto it = row.group.isEmpty() ? byKey.constEnd() : byKey.constFind(row.group);
        return validate(row, number, it == byKey.constEnd() ? nullptr : &groups[*it].info);
    };
    const Result<std::vector<ExcelSheet<Row>>> sheets =
        reader.readSheets(workbook.value(), Row::excelColumns(), validator, Row::fromJson,
                          [&](const QString &name) { return !isInfoSheet(name); });
    if (sheets.isFailure())
        return sheets.failure();

    for (const ExcelSheet<Row> &sheet : sheets.value()) {
        // Rows without a group cell are their sheet's group, as is a sheet of no rows in a
        // workbook that does not list its groups.
        std::optional<std::size_t> own;
        const auto sheetGroup = [&]() -> std::size_t {
            if (!own) {
                ExcelGroupInfo info;
                info.name = sheet.name;
                own = groups.size();
                groups.push_back({info, false, {}});
            }
            return *own;
        };
        if (sheet.rows.empty() && !hasInfo)
            sheetGroup();
        for (const Row &row : sheet.rows) {
            std::size_t at = 0;
            if (row.group.isEmpty()) {
                at = sheetGroup();
            } else {
                const auto it = byKey.constFind(row.group);
                if (it != byKey.constEnd()) {
                    at = *it;
                } else {
                    // A group the workbook does not describe: named after its cell.
                    ExcelGroupInfo info;
                    info.key = row.group;
                    info.name = row.group;
                    at = groups.size();
                    byKey.insert(row.group, at);
                    groups.push_back({info, false, {}});
                }
            }
            groups[at].rows.push_back(row);
        }
    }
    return groups;
}

Result<QByteArray> workbookBytes(const QString &path)
{
    return ExcelReaderBase().readFileBytes(path);
}

} // namespace

Result<std::vector<ExcelGroup<ChequeExcelModel>>> ExcelGroupWorkbook::readCheques(const QByteArray &bytes)
{
    return readGroups<ChequeExcelModel>(bytes, ExcelGroupInfo::chequeColumns(),
                                        [](const ChequeExcelModel &row, int number, const ExcelGroupInfo *info) {
                                            // A group counting from its own start date needs no offset per cheque.
                                            return ChequeExcelModel::validateInGroup(row, number, !info || info->isAdvanced);
                                        });
}

Result<std::vector<ExcelGroup<FactorExcelModel>>> ExcelGroupWorkbook::readFactors(const QByteArray &bytes)
{
    return readGroups<FactorExcelModel>(bytes, ExcelGroupInfo::factorColumns(),
                                        [](const FactorExcelModel &row, int number, const ExcelGroupInfo *) {
                                            return FactorExcelModel::validate(row, number);
                                        });
}

Result<std::vector<ExcelGroup<ChequeExcelModel>>> ExcelGroupWorkbook::readCheques(const QString &path)
{
    const Result<QByteArray> bytes = workbookBytes(path);
    if (bytes.isFailure())
        return bytes.failure();
    return readCheques(bytes.value());
}

Result<std::vector<ExcelGroup<FactorExcelModel>>> ExcelGroupWorkbook::readFactors(const QString &path)
{
    const Result<QByteArray> bytes = workbookBytes(path);
    if (bytes.isFailure())
        return bytes.failure();
    return readFactors(bytes.value());
}

// --- import ------------------------------------------------------------------------------------

Result<std::vector<QString>> ExcelGroupImporter::storeChequeGroups(const std::vector<ExcelGroup<ChequeExcelModel>> &groups,
                                                                   double interestPercent)
{
    DayCache days;
    auto result = inOneTransaction([&] {
        std::vector<QString> uuids;
        for (const auto &source : groups) {
            const ExcelGroupInfo &info = source.info;
            CheckGroupsEntityCompanion group = CheckGroupsEntityCompanion::insert();
            group.uuid = UuidUtils::generate();
            group.name = info.name;
            group.createdAt = UtcTimestamp::nowMs();
            group.colorId = info.colorId;
            group.importedFrom = ImportFormType::excel;
            // A described group without an interest keeps none; a plain sheet takes the default.
            group.interestPercent = source.described ? info.interestPercent
                                                     : std::optional<double>(info.interestPercent.value_or(interestPercent));
            // A plain sheet: every cheque carries its own offset date.
            group.isAdvanced = !source.described || info.isAdvanced;
            if (source.described) {
                group.payee = info.payee;
                group.description = info.description;
                group.colorLabel = std::optional<QString>(info.colorLabel);
                if (!info.offsetDate.isEmpty())
                    group.offsetDate = std::optional<qint64>(days(info.offsetDate));
                else if (!info.isAdvanced)
                    group.offsetDate = std::optional<qint64>(); // a group without a start date
            }
            const Result<QString> added = ChequeGroupRepository::addChequeGroup(group);
            if (added.isFailure())
                throw StoreFailure(added.failure().message());
            std::vector<CheckDetailsEntityCompanion> cheques;
            cheques.reserve(source.rows.size());
            const std::vector<QString> rowUuids = ascendingUuids(source.rows.size());
            for (const ChequeExcelModel &row : source.rows) {
                CheckDetailsEntityCompanion c = CheckDetailsEntityCompanion::insert();
                c.uuid = rowUuids[cheques.size()];
                c.checkGroupId = added.value();
                c.price = row.price;
                c.date = days(row.date);
                c.offsetDate = row.offset.isEmpty() ? qint64(0) : days(row.offset);
                if (!row.description.isEmpty())
                    c.description = row.description;
                cheques.push_back(std::move(c));
            }
            if (!cheques.empty()) {
                const Result<void> rows = ChequeGroupRepository::addCheques(cheques);
                if (rows.isFailure())
                    throw StoreFailure(rows.failure().message());
            }
            uuids.push_back(added.value());
        }
        return uuids;
    });
    if (result.isOk()) {
        ZvLogger::event(QStringLiteral("cheque groups imported"), kCategory,
                        {{QStringLiteral("groups"), QString::number(result.value().size())}});
        ImportedGroupsRevision::instance().chequeGroupsImported();
    } else {
        ZvLogger::warning(QStringLiteral("cheque import not stored"), kCategory, result.failure().message());
    }
    return result;
}

Result<std::vector<QString>> ExcelGroupImporter::storeFactorGroups(const std::vector<ExcelGroup<FactorExcelModel>> &groups)
{
    DayCache days;
    auto result = inOneTransaction([&] {
        std::vector<QString> uuids;
        for (const auto &source : groups) {
            const ExcelGroupInfo &info = source.info;
            InvoiceGroupsEntityCompanion group = InvoiceGroupsEntityCompanion::insert();
            group.uuid = UuidUtils::generate();
            group.name = info.name;
            group.createdAt = UtcTimestamp::nowMs();
            group.colorId = info.colorId;
            group.discardWeight = source.described && info.discardWeight;
            group.importedFrom = ImportFormType::excel;
            if (source.described) {
                group.payee = info.payee;
                group.description = info.description;
                group.colorLabel = std::optional<QString>(info.colorLabel);
            }
            const Result<QString> added = FactorRepository::addFactorGroup(group);
            if (added.isFailure())
                throw StoreFailure(added.failure().message());
            std::vector<InvoiceDetailsEntityCompanion> factors;
            factors.reserve(source.rows.size());
            const std::vector<QString> rowUuids = ascendingUuids(source.rows.size());
            for (const FactorExcelModel &row : source.rows) {
                InvoiceDetailsEntityCompanion f = InvoiceDetailsEntityCompanion::insert();
                f.uuid = rowUuids[factors.size()];
                f.invoiceGroupId = added.value();
                f.price = row.price;
                f.date = days(row.date);
                f.settlementDuration = row.settlementDuration;
                f.settlementType = row.settlementType;
                f.isActive = true;
                f.createdAt = UtcTimestamp::nowMs();
                if (!row.description.isEmpty())
                    f.description = row.description;
                factors.push_back(std::move(f));
            }
            if (!factors.empty()) {
                const Result<void> rows = FactorRepository::addFactors(factors);
                if (rows.isFailure())
                    throw StoreFailure(rows.failure().message());
            }
            uuids.push_back(added.value());
        }
        return uuids;
    });
    if (result.isOk()) {
        ZvLogger::event(QStringLiteral("invoice groups imported"), kCategory,
                        {{QStringLiteral("groups"), QString::number(result.value().size())}});
        ImportedGroupsRevision::instance().factorGroupsImported();
    } else {
        ZvLogger::warning(QStringLiteral("invoice import not stored"), kCategory, result.failure().message());
    }
    return result;
}

namespace {

template <typename Row>
std::vector<ExcelGroup<Row>> sheetGroups(const std::vector<ExcelSheet<Row>> &sheets)
{
    std::vector<ExcelGroup<Row>> groups;
    groups.reserve(sheets.size());
    for (const ExcelSheet<Row> &sheet : sheets) {
        ExcelGroup<Row> g;
        g.info.name = sheet.name;
        g.rows = sheet.rows;
        groups.push_back(std::move(g));
    }
    return groups;
}

} // namespace

Result<std::vector<QString>> ExcelGroupImporter::storeChequeSheets(const std::vector<ExcelSheet<ChequeExcelModel>> &sheets,
                                                                   double interestPercent)
{
    return storeChequeGroups(sheetGroups(sheets), interestPercent);
}

Result<std::vector<QString>> ExcelGroupImporter::storeFactorSheets(const std::vector<ExcelSheet<FactorExcelModel>> &sheets)
{
    return storeFactorGroups(sheetGroups(sheets));
}

// --- export ------------------------------------------------------------------------------------

namespace {

// One group ready to write: its row of the groups sheet and its rows.
struct GroupOut {
    QString name;
    ExcelRow info;
    std::vector<ExcelRow> rows;
    qint64 bytes = 0; // what its cells weigh, uncompressed
};

// Keys unique within the export: the name, or the name and a number when names repeat.
class GroupKeys {
public:
    QString next(const QString &name)
    {
        const QString base = name.trimmed().isEmpty() || name.trimmed() == u"-" ? QStringLiteral("#") : name.trimmed();
        QString key = base;
        for (int n = 2; _used.contains(key); ++n)
            key = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        _used.insert(key);
        return key;
    }

private:
    QSet<QString> _used;
};

qint64 weight(const ExcelRow &row)
{
    // An upper bound of the row's part of the sheet's XML: its texts and the markup of each cell.
    qint64 bytes = 32;
    for (const ExcelCell &cell : row.cells) {
        bytes += 64;
        if (const QString *t = std::get_if<QString>(&cell.value))
            bytes += t->size() * 3;
    }
    return bytes;
}

// A row of these cells, each moved in: a row built from a brace list would copy every cell, and
// with it count one more reference on texts that many rows share.
template <typename... Cells>
ExcelRow rowOfCells(Cells &&...cells)
{
    ExcelRow row;
    row.cells.reserve(sizeof...(cells));
    (row.cells.push_back(std::forward<Cells>(cells)), ...);
    return row;
}

ExcelCell textOrNone(const QString &text)
{
    return ExcelCell::text(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

ExcelRow commonInfo(const QString &key, const QString &name, const QString &payee, const QString &description,
                    ColorTagType color, const std::optional<QString> &label)
{
    return {{ExcelCell::text(key), textOrNone(name), textOrNone(payee), textOrNone(description),
             color == ColorTagType::none ? ExcelCell::text(std::nullopt) : ExcelCell::text(enumName(color)),
             textOrNone(label.value_or(QString()))}};
}

// Packs the groups, whole and in the order they are added, into workbooks the reader takes back:
// at most maxRows rows and a share of the file size, cell and sheet limits per workbook. A group of
// more than maxRows rows gets a workbook of its own, its rows spread over several sheets. Each
// workbook goes to the writer as soon as the next group no longer fits in it, so that it is being
// written while the later groups are still being made.
class WorkbookPacker {
public:
    WorkbookPacker(ExcelWriter::Stream &stream, const std::vector<ExcelColumn> &rowLayout,
                   const std::vector<ExcelColumn> &infoLayout, const QString &title, const ExcelConfig &config)
        : _stream(stream), _rowLayout(rowLayout), _infoLayout(infoLayout), _title(title), _config(config),
          _maxRows(std::size_t(std::max(1, config.maxRows))),
          // Room left for the parts every workbook has (styles, workbook, the header rows).
          _byteBudget(config.maxFileBytes - 64 * 1024)
    {
    }

    // The next group; false (with the text to show in `failure`) for a group no workbook can hold,
    // or once the writer has failed (its failure comes with the stream's finish).
    bool add(GroupOut &&g, std::optional<FailureModel> &failure)
    {
        const qint64 rowCells = qint64(_rowLayout.size()), infoCells = qint64(_infoLayout.size());
        const qint64 cells = qint64(g.rows.size()) * rowCells + infoCells + rowCells + infoCells;
        const qint64 sheets = qint64((g.rows.size() + _maxRows - 1) / _maxRows) + 1;
        if (cells > _config.maxCells || g.bytes > _byteBudget || sheets > _config.maxSheets) {
            failure = FailureModel(S::current().excelGroupTooLarge(g.name));
            return false;
        }
        if (!_current.groups.empty()
            && (_current.rows + g.rows.size() > _maxRows || _current.cells + cells > _config.maxCells
                || _current.bytes + g.bytes > _byteBudget)) {
            if (!close())
                return false;
        }
        _totalRows += g.rows.size();
        _current.rows += g.rows.size();
        _current.cells += cells;
        _current.bytes += g.bytes;
        _current.groups.push_back(std::move(g));
        return true;
    }

    // The last workbook. Groups without a single row among them all: nothing worth a workbook.
    bool finish()
    {
        if (!_current.groups.empty() && !close())
            return false;
        if (_totalRows == 0)
            _held.clear();
        return true;
    }

private:
    struct Pack {
        std::vector<GroupOut> groups;
        std::size_t rows = 0;
        qint64 cells = 0;
        qint64 bytes = 0;
    };

    // The rows move into their sheets: each is written once and never copied.
    bool close()
    {
        ExcelWorkbookOut book;
        ExcelSheetOut info{ExcelGroupInfo::sheetName, _infoLayout, {}, true};
        info.rows.reserve(_current.groups.size());
        ExcelSheetOut *sheet = nullptr;
        for (GroupOut &g : _current.groups) {
            info.rows.push_back(std::move(g.info));
            for (ExcelRow &row : g.rows) {
                if (!sheet || sheet->rows.size() == _maxRows) {
                    sheet = &book.emplace_back(ExcelSheetOut{_title, _rowLayout, {}, false});
                    sheet->rows.reserve(std::min(_maxRows, _current.rows));
                }
                sheet->rows.push_back(std::move(row));
            }
        }
        if (book.empty()) // a pack of groups without rows: the header row alone
            book.push_back({_title, _rowLayout, {}, false});
        book.push_back(std::move(info));
        _current = {};
        // Workbooks are held until a row has been seen: an export of empty groups writes none.
        _held.push_back(std::move(book));
        if (_totalRows == 0)
            return true;
        for (ExcelWorkbookOut &held : _held)
            if (!_stream.add(std::move(held)))
                return false;
        _held.clear();
        return true;
    }

    ExcelWriter::Stream &_stream;
    const std::vector<ExcelColumn> &_rowLayout;
    const std::vector<ExcelColumn> &_infoLayout;
    const QString &_title;
    const ExcelConfig &_config;
    const std::size_t _maxRows;
    const qint64 _byteBudget;
    Pack _current;
    std::vector<ExcelWorkbookOut> _held;
    std::size_t _totalRows = 0;
};

} // namespace

QString ExcelGroupExporter::chequeBaseName(const QString &language, qint64 nowMs)
{
    return QStringLiteral("Export_Check")
           + DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromMsecsSinceEpoch(nowMs), language).remove(QLatin1Char('/'));
}

QString ExcelGroupExporter::factorBaseName(const QString &language, qint64 nowMs)
{
    return QStringLiteral("Export_Factor")
           + DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromMsecsSinceEpoch(nowMs), language).remove(QLatin1Char('/'));
}

namespace {

// The export's day texts by stored time: a ledger repeats its days (the cheques of a group share
// their offset, many fall due on the same days), and each text otherwise costs a local-time
// conversion and a calendar conversion.
class DayTexts {
public:
    explicit DayTexts(const QString &language) : _language(language) {}
    const QString &operator()(qint64 msecs)
    {
        auto it = _texts.find(msecs);
        if (it == _texts.end())
            it = _texts.insert(msecs, ExcelDateText::format(msecs, _language));
        return *it;
    }

private:
    QString _language;
    QHash<qint64, QString> _texts;
};

// Makes each group the query hands over (`each`, in its order) into its key, its row of the groups
// sheet (the common fields, then `details`) and its rows (`rowOf`), and packs it into the workbooks
// being written while the later groups still load.
template <typename Each, typename Rows, typename Details, typename RowOf>
Result<ExcelGroupExporter::Export> exportGroups(Each each, Rows rowsOf, Details details, RowOf rowOf,
                                                const QString &folder, const QString &baseName,
                                                const std::vector<ExcelColumn> &rowLayout,
                                                const std::vector<ExcelColumn> &infoLayout, const QString &title,
                                                const ExcelConfig &config)
{
    const ExcelWriter writer(baseName, folder, config);
    ExcelWriter::Stream stream(writer);
    WorkbookPacker packer(stream, rowLayout, infoLayout, title, config);
    std::optional<FailureModel> refused;
    std::size_t groups = 0;
    GroupKeys keys;
    const Result<bool> packed = catchToResult([&] {
        each([&](const auto &group) {
            ++groups;
            GroupOut g;
            g.name = group.name;
            const QString key = keys.next(group.name);
            g.info = commonInfo(key, group.name, group.payee, group.description, group.colorId, group.colorLabel);
            details(group, g.info.cells);
            g.bytes = weight(g.info);
            g.rows.reserve(std::size_t(rowsOf(group).size()));
            for (const auto &row : rowsOf(group)) {
                g.rows.push_back(rowOf(group, row, key));
                g.bytes += weight(g.rows.back());
            }
            return packer.add(std::move(g), refused);
        });
        return !refused && packer.finish();
    });
    // A failure leaves nothing behind: the stream, dropped unfinished, removes what it wrote.
    if (packed.isFailure())
        return packed.failure();
    if (refused)
        return *refused;
    if (groups == 0)
        return ExcelGroupExporter::Export{ExcelGroupExporter::Outcome::noGroups, {}};
    const Result<QString> file = stream.finish();
    if (file.isFailure())
        return file.failure();
    return ExcelGroupExporter::Export{ExcelGroupExporter::Outcome::written, file.value()};
}

} // namespace

Result<ExcelGroupExporter::Export> ExcelGroupExporter::exportAllCheques(const QString &folder, const QString &language,
                                                                        qint64 nowMs, const ExcelConfig &config)
{
    DayTexts days(language);
    static const QString noDay;
    const auto date = [&](qint64 ms) -> const QString & { return ms != 0 ? days(ms) : noDay; };
    return exportGroups(
        [](const auto &take) { CheckGroupDao().eachCheckGroupWithChecks([&](ChequeGroupListModel &&g) { return take(g); }); },
        [](const ChequeGroupListModel &group) -> const auto & { return group.cheques; },
        [&](const ChequeGroupListModel &group, std::vector<ExcelCell> &cells) {
            cells.push_back(group.interestPercent ? ExcelCell::number(*group.interestPercent) : ExcelCell::text(std::nullopt));
            cells.push_back(ExcelCell::integer(group.isAdvanced ? 1 : 0));
            cells.push_back(textOrNone(date(group.offsetDate.value_or(0))));
        },
        [&](const ChequeGroupListModel &group, const CheckDetailsModel &cheque, const QString &key) {
            // An advanced group counts each cheque from its own offset date, any other from the
            // group's.
            const qint64 offset = group.isAdvanced ? cheque.offsetDate : group.offsetDate.value_or(0);
            return rowOfCells(ExcelCell::number(cheque.price), ExcelCell::text(date(cheque.date)),
                              textOrNone(date(offset)), ExcelCell::text(key), textOrNone(cheque.description));
        },
        folder, chequeBaseName(language, nowMs), ChequeExcelModel::excelColumns(), ExcelGroupInfo::chequeColumns(),
        S::current().chequesList(), config);
}

Result<ExcelGroupExporter::Export> ExcelGroupExporter::exportAllFactors(const QString &folder, const QString &language,
                                                                        qint64 nowMs, const ExcelConfig &config)
{
    DayTexts days(language);
    return exportGroups(
        [](const auto &take) { InvoiceGroupDao().eachFactorGroupWithFactors([&](FactorGroupListModel &&g) { return take(g); }); },
        [](const FactorGroupListModel &group) -> const auto & { return group.invoices; },
        [](const FactorGroupListModel &group, std::vector<ExcelCell> &cells) {
            cells.push_back(ExcelCell::integer(group.discardWeight ? 1 : 0));
        },
        [&](const FactorGroupListModel &, const InvoiceDetailsModel &f, const QString &key) {
            return rowOfCells(ExcelCell::number(f.price), ExcelCell::text(days(f.date)),
                              ExcelCell::integer(f.settlementDuration),
                              ExcelCell::text(settlementPeriodPersianName(f.settlementType)), ExcelCell::text(key),
                              textOrNone(f.description));
        },
        folder, factorBaseName(language, nowMs), FactorExportExcelModel::excelColumns(), ExcelGroupInfo::factorColumns(),
        S::current().factorList(), config);
}

Result<QString> ExcelGroupExporter::writeChequeSample(const QString &folder, const QString &language, qint64 nowMs)
{
    // Cheques a month apart from today, each counted from today.
    const qint64 today = KorvelUtils::get12OfDay(nowMs);
    const QDate day = QDateTime::fromMSecsSinceEpoch(today).date();
    std::vector<ExcelRow> rows;
    const double prices[] = {15'000'000, 27'500'000, 8'000'000, 42'000'000};
    for (int i = 0; i < 4; ++i) {
        const qint64 due = day.addMonths(i + 1).startOfDay().toMSecsSinceEpoch();
        rows.push_back({{ExcelCell::number(prices[i]), ExcelCell::text(ExcelDateText::format(due, language)),
                         ExcelCell::text(ExcelDateText::format(today, language))}});
    }
    return ExcelWriter(QStringLiteral("Example_Check_Group"), folder)
        .exportRows(ChequeExcelModel::plainColumns(), rows, S::current().chequesList());
}

Result<QString> ExcelGroupExporter::writeFactorSample(const QString &folder, const QString &language, qint64 nowMs)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    std::vector<ExcelRow> rows;
    struct Sample {
        double price;
        int daysAgo;
        qint64 duration;
        SettlementPeriodEnum unit;
    };
    const Sample samples[] = {{12'000'000, 20, 30, SettlementPeriodEnum::daily},
                              {9'500'000, 12, 45, SettlementPeriodEnum::daily},
                              {30'000'000, 5, 2, SettlementPeriodEnum::monthly}};
    for (const Sample &s : samples) {
        const qint64 date = day.addDays(-s.daysAgo).startOfDay().toMSecsSinceEpoch();
        rows.push_back({{ExcelCell::number(s.price), ExcelCell::text(ExcelDateText::format(date, language)),
                         ExcelCell::integer(s.duration), ExcelCell::text(settlementPeriodPersianName(s.unit))}});
    }
    return ExcelWriter(QStringLiteral("Example_Invoice_Group"), folder)
        .exportRows(FactorExcelModel::plainColumns(), rows, S::current().factorList());
}

// --- revision ----------------------------------------------------------------------------------

ImportedGroupsRevision &ImportedGroupsRevision::instance()
{
    static ImportedGroupsRevision revision;
    return revision;
}

void ImportedGroupsRevision::chequeGroupsImported()
{
    emit chequeGroupsChanged(++_cheques);
}

void ImportedGroupsRevision::factorGroupsImported()
{
    emit factorGroupsChanged(++_factors);
}

} // namespace korvel
