#include "factor_group/factor_base_controller.h"

#include "database/dao/group_rows.h"
#include "utils/exact_decimal.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "media_store/media_paths.h"
#include "utils/jalali_date.h"
#include "utils/korvel_utils.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace korvel {

FactorBaseController::FactorBaseController(QObject *parent) : QObject(parent) {}

FactorDto FactorBaseController::newFactor()
{
    const SettlementPeriodModel period = KorvelGlobal::instance()->defaultSettlementPeriod();
    FactorDto f;
    f.date = QDateTime::currentDateTime();
    f.amount = 0;
    f.settlementDuration = period.period;
    f.settlementType = period.type;
    f.editing = true;
    f.description = QString();
    return f;
}

void FactorBaseController::setFactors(QList<FactorDto> factors)
{
    _factors = std::move(factors);
    recountSelected();
    calculatePriceSumAndCount();
    emit factorsChanged();
}

void FactorBaseController::appendFactor(const FactorDto &factor)
{
    _factors.append(factor);
    calculatePriceSumAndCount();
    recountSelected();
    emit factorsChanged();
}

void FactorBaseController::removeFactorAt(int i)
{
    if (i < 0 || i >= _factors.size())
        return;
    _factors.removeAt(i);
    calculatePriceSumAndCount();
    recountSelected();
    emit factorsChanged();
}

void FactorBaseController::calculatePriceSumAndCount()
{
    _priceSum = exact::exactSumOf(_factors, [](const FactorDto &f) { return f.amount; });
    calculatedFactorsCount();
}

void FactorBaseController::calculatedFactorsCount()
{
    int count = 0;
    for (const FactorDto &f : std::as_const(_factors))
        count += (f.amount != 0 && f.date) ? 1 : 0;
    _factorsCount = count;
    emit totalsChanged();
}

void FactorBaseController::copyFactor(int index)
{
    if (index < 0 || index >= _factors.size())
        return;
    const FactorDto &src = _factors.at(index);
    FactorDto copy;
    copy.amount = src.amount;
    copy.date = src.date;
    copy.settlementType = src.settlementType;
    copy.settlementDuration = src.settlementDuration;
    copy.description = QString();
    appendFactor(copy);
}

void FactorBaseController::sortFactors()
{
    if (!_sortType)
        return;
    const bool byDate = *_sortType == ListSortType::date;
    const bool asc = _isAscending;
    std::stable_sort(_factors.begin(), _factors.end(), [&](const FactorDto &a, const FactorDto &b) {
        if (byDate) {
            const qint64 x = a.date ? a.date->toMSecsSinceEpoch() : 0;
            const qint64 y = b.date ? b.date->toMSecsSinceEpoch() : 0;
            return asc ? x < y : y < x;
        }
        return asc ? a.amount < b.amount : b.amount < a.amount;
    });
    emit factorsChanged();
}

void FactorBaseController::factorsReport()
{
    const bool allEditing = std::all_of(_factors.cbegin(), _factors.cend(), [](const FactorDto &f) { return f.editing; });
    if (_factors.isEmpty() || allEditing) {
        _listReport.reset();
        emit listReportChanged();
        return;
    }
    double lowest = _factors.first().amount;
    double highest = 0;
    qint64 earliest = _factors.first().date ? _factors.first().date->toMSecsSinceEpoch() : 0;
    qint64 latest = 0;
    for (const FactorDto &f : std::as_const(_factors)) {
        lowest = std::min(lowest, f.amount);
        highest = std::max(highest, f.amount);
        const qint64 d = f.date ? f.date->toMSecsSinceEpoch() : 0;
        latest = std::max(latest, d);
        earliest = std::min(earliest, d);
    }
    auto whole = [](double v) { return QString::number(qint64(std::trunc(v))); };
    _listReport = ListReportModel{whole(lowest), whole(highest), QDateTime::fromMSecsSinceEpoch(latest),
                                  QDateTime::fromMSecsSinceEpoch(earliest)};
    emit listReportChanged();
}

void FactorBaseController::recountSelected()
{
    int count = 0;
    for (const FactorDto &f : std::as_const(_factors))
        count += f.selected ? 1 : 0;
    _selectedCount = count;
    _isAllSelected = !_factors.isEmpty() && count == _factors.size();
    emit selectionChanged();
}

void FactorBaseController::setSelectMode(bool on)
{
    _isSelectMode = on;
    if (!on)
        for (FactorDto &f : _factors)
            f.selected = false;
    recountSelected();
    emit factorsChanged();
}

void FactorBaseController::setRowSelected(int index, bool selected)
{
    if (index < 0 || index >= _factors.size())
        return;
    _factors[index].selected = selected;
    recountSelected();
    emit factorsChanged();
}

void FactorBaseController::selectAllRows(bool selected)
{
    for (FactorDto &f : _factors)
        f.selected = selected;
    recountSelected();
    emit factorsChanged();
}

void FactorBaseController::setModifyStatus(ApiStatus<QString> status)
{
    _modifyStatus = std::move(status);
    emit modifyStatusChanged();
}

namespace {

qint64 dayOf(const FactorDto &f) { return f.date ? f.date->toMSecsSinceEpoch() : 0; }

} // namespace

// --- AddFactorController ---

AddFactorController::AddFactorController(QObject *parent) : FactorBaseController(parent), _groupUuid(group_rows::newUuid())
{
    name = groupDefaultName();
    _factors.append(newFactor());
    calculatePriceSumAndCount();
}

QString AddFactorController::groupDefaultName(const QDate &today)
{
    const JalaliDate j = JalaliDate::fromGregorian(today);
    return QStringLiteral("گروه فاکتور ") + QString::number(j.day()) + QLatin1Char(' ') + JalaliDate::monthName(j.month());
}

int AddFactorController::unsavedCount() const
{
    int n = 0;
    for (const FactorDto &f : _factors)
        n += (!f.id && !f.editing) ? 1 : 0;
    return n;
}

QString AddFactorController::leaveConfirmationText() const { return S::current().unsavedFactors(unsavedCount()); }

void AddFactorController::modify()
{
    if (modifyStatus().isLoading())
        return;
    setModifyStatus(ApiStatus<QString>::loading());

    auto group = InvoiceGroupsEntityCompanion::insert();
    group.uuid = _groupUuid;
    group.name = name;
    group.payee = payee;
    group.discardWeight = discardWeight;
    group.colorId = colorId;
    group.colorLabel = std::optional<QString>(colorLabel);
    group.description = description;
    group.importedFrom = ImportFormType::none;
    group.createdAt = QDateTime::currentMSecsSinceEpoch();
    group.mediaId = std::optional<QString>(QString()); // the picked image is attached with the group
    if (image)
        group.imageUrl = QFileInfo(*image).fileName();

    std::vector<InvoiceDetailsEntityCompanion> rows;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const FactorDto &f : std::as_const(_factors)) {
        auto c = InvoiceDetailsEntityCompanion::insert();
        c.uuid = group_rows::newUuid();
        c.invoiceGroupId = _groupUuid;
        c.price = f.amount;
        c.date = KorvelUtils::get12OfDay(dayOf(f));
        c.settlementDuration = f.settlementDuration;
        c.settlementType = f.settlementType.value_or(SettlementPeriodEnum::daily);
        c.createdAt = now;
        c.description = f.description.value_or(QString());
        rows.push_back(c);
    }
    const Result<QString> saved = FactorRepository::addFactorGroupWithFactors(group, rows, image.value_or(QString()));
    if (saved.isFailure())
        setModifyStatus(ApiStatus<QString>::failure(saved.failure()));
    else
        setModifyStatus(ApiStatus<QString>::success(saved.value()));
}

// --- EditFactorController ---

EditFactorController::EditFactorController(QString factorGroupId, QObject *parent)
    : FactorBaseController(parent), _factorGroupId(std::move(factorGroupId))
{
}

FactorDto EditFactorController::dtoFromModel(const InvoiceDetailsModel &model)
{
    FactorDto f;
    f.amount = model.price;
    f.date = QDateTime::fromMSecsSinceEpoch(model.date);
    f.settlementDuration = model.settlementDuration;
    f.settlementType = model.settlementType;
    f.description = model.description;
    f.id = model.uuid;
    return f;
}

void EditFactorController::getFactorById(const QString &uuid)
{
    _factorGroupStatus = ApiStatus<FactorGroupListModel>::loading();
    emit factorGroupStatusChanged();
    const Result<FactorGroupListModel> loaded = FactorRepository::getFactorGroupById(uuid);
    if (loaded.isFailure()) {
        _factorGroupStatus = ApiStatus<FactorGroupListModel>::failure(loaded.failure());
        emit factorGroupStatusChanged();
        return;
    }
    const FactorGroupListModel &g = loaded.value();
    QList<FactorDto> rows;
    for (const InvoiceDetailsModel &r : g.invoices)
        rows << dtoFromModel(r);
    setFactors(rows);
    name = g.name;
    colorId = g.colorId;
    image.reset();
    if (g.media)
        image = MediaPaths::resolve(g.media->filePath);
    _loadedImage = image;
    payee = g.payee;
    description = g.description;
    colorLabel = g.colorLabel.value_or(QString());
    discardWeight = g.discardWeight;
    _loaded = g;
    _factorGroupStatus = ApiStatus<FactorGroupListModel>::success(g);
    emit groupFieldsChanged();
    emit factorGroupStatusChanged();
}

const FactorGroupListModel *EditFactorController::loadedGroup() const { return _loaded ? &*_loaded : nullptr; }

bool EditFactorController::needsLeaveConfirmation() const
{
    const std::optional<FactorGroupListModel> &g = _loaded;
    if (!g)
        return false;
    if (g->invoices.size() != _factors.size())
        return true;
    for (int i = 0; i < _factors.size(); ++i)
        if (!(_factors.at(i) == dtoFromModel(g->invoices.at(i))))
            return true;
    return false;
}

QString EditFactorController::leaveConfirmationText() const { return S::current().changesNotSubmitted(); }

void EditFactorController::modify()
{
    if (modifyStatus().isLoading())
        return;
    if (!_factorGroupStatus.isSuccess()) {
        // The stored creation time, order and origin are needed; without the loaded group the
        // save would overwrite them.
        setModifyStatus(ApiStatus<QString>::failure(FailureModel(S::current().somethingWentWrong())));
        return;
    }
    FactorRepository::GroupEdit edit;
    edit.uuid = _factorGroupId;
    edit.name = name;
    edit.payee = payee;
    edit.description = description;
    edit.colorLabel = colorLabel;
    edit.colorId = colorId;
    edit.discardWeight = discardWeight;
    // The image is attached again (inside the edit's transaction) only when another one was
    // picked, or cleared when it was removed.
    if (image != _loadedImage) {
        if (image)
            edit.pickedImage = *image;
        else
            edit.mediaId = QString();
        edit.imageUrl = image ? QFileInfo(*image).fileName() : QString();
    }
    setModifyStatus(ApiStatus<QString>::loading());
    std::vector<FactorRepository::FactorEdit> rows;
    for (const FactorDto &f : std::as_const(_factors)) {
        FactorRepository::FactorEdit r;
        r.id = f.id;
        r.price = f.amount;
        r.date = dayOf(f);
        r.settlementDuration = f.settlementDuration;
        r.settlementType = f.settlementType.value_or(SettlementPeriodEnum::daily);
        r.description = f.description.value_or(QString());
        rows.push_back(r);
    }
    const Result<void> saved = FactorRepository::editFactorGroupWithFactors(edit, rows);
    if (saved.isFailure()) {
        setModifyStatus(ApiStatus<QString>::failure(saved.failure()));
        return;
    }
    setModifyStatus(ApiStatus<QString>::success(_factorGroupId));
}

} // namespace korvel
