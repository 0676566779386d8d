#include "excel/excel_group_exchange.h"

#include <QDateTime>
#include <algorithm>
#include <QHash>
#include <stdexcept>

#include "cheque_group/cheque_group_repository.h"
#include "database/app_database.h"
#include "database/dao/check_group_dao.h"
#include "database/dao/invoice_group_dao.h"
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
    return DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromMsecsSinceEpoch(msecs), language);
}

// --- cheques -----------------------------------------------------------------------------------

std::vector<ExcelColumn> ChequeExcelModel::excelColumns()
{
    const S &s = S::current();
    return {column(QStringLiteral("price"), s.chequePrice(), ExcelColumnType::doubleType, false, "مبلغ چک",
                   "Cheque Amount"),
            column(QStringLiteral("date"), s.chequeDate(), ExcelColumnType::textType, false, "تاریخ چک", "Cheque Date"),
            column(QStringLiteral("offset"), s.chequeOffsetDateColumn(), ExcelColumnType::textType, false,
                   "تاریخ مبدأ چک", "Cheque offset date")};
}

std::optional<ChequeExcelModel> ChequeExcelModel::fromJson(const ExcelValueMap &values)
{
    // One walk over the few entries rather than a lookup per field: this runs once per row.
    const double *price = nullptr;
    const QString *date = nullptr, *offset = nullptr;
    // Compared in place, length first: the three keys differ in length, and a call into the
    // library per compare costs more than the compare.
    static constexpr QStringView priceKey = u"price", dateKey = u"date", offsetKey = u"offset";
    auto is = [](const QString &key, QStringView name) {
        return key.size() == name.size()
               && std::char_traits<char16_t>::compare(reinterpret_cast<const char16_t *>(key.constData()), name.utf16(),
                                                      std::size_t(name.size()))
                      == 0;
    };
    for (const auto &[key, value] : values) {
        if (is(key, priceKey))
            price = std::get_if<double>(&value);
        else if (is(key, dateKey))
            date = std::get_if<QString>(&value);
        else if (is(key, offsetKey))
            offset = std::get_if<QString>(&value);
    }
    if (!price || !date || !offset)
        return std::nullopt;
    return ChequeExcelModel{*price, *date, *offset};
}

std::pair<bool, QString> ChequeExcelModel::validate(const ChequeExcelModel &record, int row)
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
    if (!sameOffset) {
        if (ExcelDateText::isDateValid(record.offset))
            lastValidOffset = record.offset;
        else
            message = s.invalidOffsetAtRow(row);
    }
    if (!ExcelDateText::isDateValid(record.date))
        message = s.invalidDateAtRow(row);
    if (!(record.price > 0))
        message = s.invalidPriceAtRow(row);
    return {message.isEmpty(), message};
}

// --- invoices ----------------------------------------------------------------------------------

std::vector<ExcelColumn> FactorExcelModel::excelColumns()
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
    const QString *date = valueOf<QString>(values, QStringLiteral("date"));
    const qint64 *duration = valueOf<qint64>(values, QStringLiteral("settlementDuration"));
    if (!price || !date || !duration)
        return std::nullopt;
    FactorExcelModel m{*price, *date, *duration, SettlementPeriodEnum::daily};
    if (const QString *type = valueOf<QString>(values, QStringLiteral("settlementType"))) {
        const auto unit = settlementTypeFromText(*type);
        if (!unit)
            return std::nullopt; // a term unit we cannot tell is not guessed as days
        m.settlementType = *unit;
    }
    return m;
}

std::pair<bool, QString> FactorExcelModel::validate(const FactorExcelModel &record, int row)
{
    const S &s = S::current();
    QString message;
    if (!ExcelDateText::isDateValid(record.date))
        message = s.invalidDateAtRow(row);
    if (!(record.price > 0))
        message = s.invalidPriceAtRow(row);
    return {message.isEmpty(), message};
}

// --- import ------------------------------------------------------------------------------------

Result<std::vector<QString>> ExcelGroupImporter::storeChequeSheets(
    const std::vector<ExcelSheet<ChequeExcelModel>> &sheets, double interestPercent)
{
    DayCache days;
    auto result = inOneTransaction([&] {
        std::vector<QString> uuids;
        for (const auto &sheet : sheets) {
            CheckGroupsEntityCompanion group = CheckGroupsEntityCompanion::insert();
            group.uuid = UuidUtils::generate();
            group.name = sheet.name;
            group.createdAt = UtcTimestamp::nowMs();
            group.colorId = ColorTagType::none;
            group.importedFrom = ImportFormType::excel;
            group.interestPercent = std::optional<double>(interestPercent);
            group.isAdvanced = true; // every cheque carries its own offset date
            const Result<QString> added = ChequeGroupRepository::addChequeGroup(group);
            if (added.isFailure())
                throw StoreFailure(added.failure().message());
            std::vector<CheckDetailsEntityCompanion> cheques;
            cheques.reserve(sheet.rows.size());
            const std::vector<QString> rowUuids = ascendingUuids(sheet.rows.size());
            for (const ChequeExcelModel &row : sheet.rows) {
                CheckDetailsEntityCompanion c = CheckDetailsEntityCompanion::insert();
                c.uuid = rowUuids[cheques.size()];
                c.checkGroupId = added.value();
                c.price = row.price;
                c.date = days(row.date);
                c.offsetDate = days(row.offset);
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

Result<std::vector<QString>> ExcelGroupImporter::storeFactorSheets(const std::vector<ExcelSheet<FactorExcelModel>> &sheets)
{
    DayCache days;
    auto result = inOneTransaction([&] {
        std::vector<QString> uuids;
        for (const auto &sheet : sheets) {
            InvoiceGroupsEntityCompanion group = InvoiceGroupsEntityCompanion::insert();
            group.uuid = UuidUtils::generate();
            group.name = sheet.name;
            group.createdAt = UtcTimestamp::nowMs();
            group.colorId = ColorTagType::none;
            group.discardWeight = false;
            group.importedFrom = ImportFormType::excel;
            const Result<QString> added = FactorRepository::addFactorGroup(group);
            if (added.isFailure())
                throw StoreFailure(added.failure().message());
            std::vector<InvoiceDetailsEntityCompanion> factors;
            factors.reserve(sheet.rows.size());
            const std::vector<QString> rowUuids = ascendingUuids(sheet.rows.size());
            for (const FactorExcelModel &row : sheet.rows) {
                InvoiceDetailsEntityCompanion f = InvoiceDetailsEntityCompanion::insert();
                f.uuid = rowUuids[factors.size()];
                f.invoiceGroupId = added.value();
                f.price = row.price;
                f.date = days(row.date);
                f.settlementDuration = row.settlementDuration;
                f.settlementType = row.settlementType;
                f.isActive = true;
                f.createdAt = UtcTimestamp::nowMs();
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

// --- export ------------------------------------------------------------------------------------

std::optional<std::vector<ExcelRow>> ExcelGroupExporter::chequeRows(const QString &language)
{
    const std::vector<ChequeGroupListModel> groups = CheckGroupDao().getCheckGroupsWithChecks(std::nullopt, std::nullopt, true);
    if (groups.empty())
        return std::nullopt;
    std::vector<ExcelRow> rows;
    for (const ChequeGroupListModel &group : groups) {
        for (const CheckDetailsModel &cheque : group.cheques) {
            // An advanced group counts each cheque from its own offset date, any other from the
            // group's.
            const qint64 offset = group.isAdvanced ? cheque.offsetDate : group.offsetDate.value_or(0);
            std::optional<QString> offsetText;
            if (offset != 0) // none stored: the cell says "-"
                offsetText = ExcelDateText::format(offset, language);
            rows.push_back({{ExcelCell::number(cheque.price), ExcelCell::text(ExcelDateText::format(cheque.date, language)),
                             ExcelCell::text(offsetText)}});
        }
    }
    return rows;
}

std::optional<std::vector<ExcelRow>> ExcelGroupExporter::factorRows(const QString &language)
{
    const std::vector<FactorGroupListModel> groups =
        InvoiceGroupDao().getFactorGroupsWithFactors(std::nullopt, std::nullopt, true);
    if (groups.empty())
        return std::nullopt;
    std::vector<ExcelRow> rows;
    for (const FactorGroupListModel &group : groups)
        for (const InvoiceDetailsModel &f : group.invoices)
            rows.push_back({{ExcelCell::number(f.price), ExcelCell::text(ExcelDateText::format(f.date, language)),
                             ExcelCell::integer(f.settlementDuration),
                             ExcelCell::text(settlementPeriodPersianName(f.settlementType))}});
    return rows;
}

QString ExcelGroupExporter::chequeBaseName(const QString &language, qint64 nowMs)
{
    return QStringLiteral("Export_Check") + ExcelDateText::format(nowMs, language).remove(QLatin1Char('/'));
}

QString ExcelGroupExporter::factorBaseName(const QString &language, qint64 nowMs)
{
    return QStringLiteral("Export_Factor") + ExcelDateText::format(nowMs, language).remove(QLatin1Char('/'));
}

Result<ExcelGroupExporter::Export> ExcelGroupExporter::exportAllCheques(const QString &folder, const QString &language,
                                                                        qint64 nowMs)
{
    const Result<std::optional<std::vector<ExcelRow>>> rows = catchToResult([&] { return chequeRows(language); });
    if (rows.isFailure())
        return rows.failure();
    if (!rows.value())
        return Export{Outcome::noGroups, {}};
    const Result<QString> file = ExcelWriter(chequeBaseName(language, nowMs), folder)
                                     .exportRows(ChequeExcelModel::excelColumns(), *rows.value(), S::current().chequesList());
    if (file.isFailure())
        return file.failure();
    return Export{Outcome::written, file.value()};
}

Result<ExcelGroupExporter::Export> ExcelGroupExporter::exportAllFactors(const QString &folder, const QString &language,
                                                                        qint64 nowMs)
{
    const Result<std::optional<std::vector<ExcelRow>>> rows = catchToResult([&] { return factorRows(language); });
    if (rows.isFailure())
        return rows.failure();
    if (!rows.value())
        return Export{Outcome::noGroups, {}};
    const Result<QString> file = ExcelWriter(factorBaseName(language, nowMs), folder)
                                     .exportRows(FactorExportExcelModel::excelColumns(), *rows.value(), S::current().factorList());
    if (file.isFailure())
        return file.failure();
    return Export{Outcome::written, file.value()};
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
        .exportRows(ChequeExcelModel::excelColumns(), rows, S::current().chequesList());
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
        .exportRows(FactorExportExcelModel::excelColumns(), rows, S::current().factorList());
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
