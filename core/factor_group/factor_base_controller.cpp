/*
 * Holds the rows and group fields of the invoice-group add/edit flow in memory and writes them
 * only through modify(). Each row-changing method mutates _factors, refreshes the cached price
 * sum, counted rows and selection, then emits factorsChanged; the recounts emit totalsChanged and
 * selectionChanged themselves. Row rules such as appending, cancelling, counting, sorting, reports
 * and unsaved checks are delegated to the group_edit templates through FactorRowKind.
 * AddFactorController starts with one new row and a fresh group uuid and inserts everything, while
 * EditFactorController must load a group with getFactorById before its modify() saves rows, edited
 * fields and removed ids.
 */
#include "factor_group/factor_base_controller.h"

#include "database/dao/group_rows.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "media_store/media_paths.h"
#include "utils/jalali_date.h"
#include "utils/korvel_utils.h"

#include <QFileInfo>
#include <algorithm>

namespace korvel {

// Every date and createdAt stamp in the flow goes through now(), so this stored clock is their
// single source.
FactorBaseController::FactorBaseController(QObject *parent, group_edit::Clock clock)
    : QObject(parent), clock(std::move(clock))
{
}

FactorDto FactorBaseController::newFactor() const
{
    // Read from the global on each call, so rows created after the default changes pick up the new
    // period.
    const SettlementPeriodModel period = KorvelGlobal::instance()->defaultSettlementPeriod();
    FactorDto f;
    f.date = QDateTime::fromMSecsSinceEpoch(now());
    f.amount = 0;
    f.settlementDuration = period.period;
    f.settlementType = period.type;
    f.editing = true;
    f.description = QString();
    return f;
}

bool FactorBaseController::addNewFactor()
{
    // On refusal nothing is recounted and no signal fires; the false return is the caller's cue to
    // show the message.
    if (!group_edit::appendNewRow<FactorRowKind>(_factors, newFactor()))
        return false;
    // Both recounts run because the append can change other rows' editing and selected flags as
    // well as the totals.
    recountSelected();
    calculatePriceSumAndCount();
    emit factorsChanged();
    return true;
}

bool FactorBaseController::cancelFactor(int index)
{
    if (!group_edit::cancelRowAt<FactorRowKind>(_factors, index))
        return false;
    calculatePriceSumAndCount();
    recountSelected();
    emit factorsChanged();
    return true;
}

std::optional<QString> FactorBaseController::continueError() const
{
    // noRows maps to oneFactorRequired; every other refusal maps to invalidInformation.
    const auto refusal = group_edit::continueRefusal<FactorRowKind>(_factors);
    if (!refusal)
        return std::nullopt;
    return *refusal == group_edit::ContinueRefusal::noRows ? S::current().oneFactorRequired()
                                                           : S::current().invalidInformation();
}

// Replaces all rows at once, as after loading, so totals and selection are rebuilt from scratch.
void FactorBaseController::setFactors(QList<FactorDto> factors)
{
    _factors = std::move(factors);
    recountSelected();
    calculatePriceSumAndCount();
    emit factorsChanged();
}

// Unlike addNewFactor there is no completeness check; copies go in exactly as given.
void FactorBaseController::appendFactor(const FactorDto &factor)
{
    _factors.append(factor);
    calculatePriceSumAndCount();
    recountSelected();
    emit factorsChanged();
}

void FactorBaseController::removeFactorAt(int i)
{
    // Out-of-range indices are ignored with no signal.
    if (i < 0 || i >= _factors.size())
        return;
    _factors.removeAt(i);
    calculatePriceSumAndCount();
    recountSelected();
    emit factorsChanged();
}

void FactorBaseController::calculatePriceSumAndCount()
{
    // _priceSum and _factorsCount are caches: edits made through factorAt leave them stale until
    // this runs.
    _priceSum = group_edit::priceSumOf<FactorRowKind>(_factors);
    calculatedFactorsCount();
}

void FactorBaseController::calculatedFactorsCount()
{
    // The single totalsChanged here covers both the sum and the count, since
    // calculatePriceSumAndCount ends by calling this.
    _factorsCount = group_edit::countedRows<FactorRowKind>(_factors);
    emit totalsChanged();
}

void FactorBaseController::copyFactor(int index)
{
    if (index < 0 || index >= _factors.size())
        return;
    const FactorDto &src = _factors.at(index);
    // The copy has no id, is neither editing nor selected, and gets an empty description; only
    // amount, date and settlement term carry over.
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
    // setSortType and setAscending only store values; nothing is reordered until this runs, and
    // with no sort type it does nothing.
    if (!_sortType)
        return;
    group_edit::sortRows<FactorRowKind>(_factors, *_sortType, _isAscending);
    emit factorsChanged();
}

void FactorBaseController::factorsReport()
{
    _listReport = group_edit::report<FactorRowKind>(_factors);
    emit listReportChanged();
}

void FactorBaseController::recountSelected()
{
    // The count and the all-selected flag come from one pass, so they always agree.
    const group_edit::Selection selection = group_edit::selectionOf<FactorRowKind>(_factors);
    _selectedCount = selection.count;
    _isAllSelected = selection.all;
    emit selectionChanged();
}

void FactorBaseController::setSelectMode(bool on)
{
    _isSelectMode = on;
    // Leaving select mode clears every flag so the next entry starts with nothing selected.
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

// A row with no date yields 0 (the epoch) rather than a refusal; the value is in milliseconds, not
// a day number.
qint64 dayOf(const FactorDto &f) { return f.date ? f.date->toMSecsSinceEpoch() : 0; }

} // namespace

// --- AddFactorController ---

AddFactorController::AddFactorController(QObject *parent, group_edit::Clock clock)
    : FactorBaseController(parent, std::move(clock)), _groupUuid(group_rows::newUuid())
{
    // Named from the injected clock's date, so tests get a predictable default name.
    name = groupDefaultName(QDateTime::fromMSecsSinceEpoch(now()).date());
    // Starts with one editable row and computes totals at once, so the screen shows a sum of 0 and
    // a valid count before any edit.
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
    return group_edit::unsavedCount<FactorRowKind>(_factors);
}

QString AddFactorController::leaveConfirmationText() const { return S::current().unsavedFactors(unsavedCount()); }

void AddFactorController::modify()
{
    // A second call while saving returns early, so the same _groupUuid is not inserted twice.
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
    // One timestamp t stamps the group and every row, giving them the same createdAt.
    const qint64 t = now();
    group.createdAt = t;
    group.mediaId = std::optional<QString>(QString()); // the picked image is attached with the group
    // Only the file name is stored on the group; the full path goes to the repository as the third
    // argument.
    if (image)
        group.imageUrl = QFileInfo(*image).fileName();

    std::vector<InvoiceDetailsEntityCompanion> rows;
    for (const FactorDto &f : std::as_const(_factors)) {
        auto c = InvoiceDetailsEntityCompanion::insert();
        c.uuid = group_rows::newUuid();
        c.invoiceGroupId = _groupUuid;
        c.price = f.amount;
        // Insert rows pass the date through get12OfDay, whereas the edit path stores dayOf
        // unchanged.
        c.date = KorvelUtils::get12OfDay(dayOf(f));
        c.settlementDuration = f.settlementDuration;
        // A missing settlement type is saved as daily and a missing description as an empty
        // string.
        c.settlementType = f.settlementType.value_or(SettlementPeriodEnum::daily);
        c.createdAt = t;
        c.description = f.description.value_or(QString());
        rows.push_back(c);
    }
    // On success the repository's returned string becomes the status value.
    const Result<QString> saved = FactorRepository::addFactorGroupWithFactors(group, rows, image.value_or(QString()));
    if (saved.isFailure())
        setModifyStatus(ApiStatus<QString>::failure(saved.failure()));
    else
        setModifyStatus(ApiStatus<QString>::success(saved.value()));
}

// --- EditFactorController ---

EditFactorController::EditFactorController(QString factorGroupId, QObject *parent, group_edit::Clock clock)
    : FactorBaseController(parent, std::move(clock)), _factorGroupId(std::move(factorGroupId))
{
}

FactorDto EditFactorController::dtoFromModel(const InvoiceDetailsModel &model)
{
    FactorDto f;
    f.amount = model.price;
    // model.date is in milliseconds, the unit dayOf returns, so an untouched loaded row saves with
    // the same date.
    f.date = QDateTime::fromMSecsSinceEpoch(model.date);
    f.settlementDuration = model.settlementDuration;
    f.settlementType = model.settlementType;
    f.description = model.description;
    // The stored uuid lets storedId tell loaded rows from new ones and feeds removedIds.
    f.id = model.uuid;
    return f;
}

void EditFactorController::getFactorById(const QString &uuid)
{
    // Loading is announced before the synchronous repository call so screens can show progress.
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
    // This snapshot lets modify tell whether an image was picked or removed since loading.
    _loadedImage = image;
    payee = g.payee;
    description = g.description;
    colorLabel = g.colorLabel.value_or(QString());
    discardWeight = g.discardWeight;
    // _loaded backs needsLeaveConfirmation, loadedGroup and the removed-id list in modify.
    _loaded = g;
    _factorGroupStatus = ApiStatus<FactorGroupListModel>::success(g);
    emit groupFieldsChanged();
    emit factorGroupStatusChanged();
}

const FactorGroupListModel *EditFactorController::loadedGroup() const { return _loaded ? &*_loaded : nullptr; }

bool EditFactorController::needsLeaveConfirmation() const
{
    // Only rows are compared; edits to the name, payee or other group fields do not trigger the
    // prompt.
    const std::optional<FactorGroupListModel> &g = _loaded;
    if (!g)
        return false;
    QList<FactorDto> loaded;
    for (const InvoiceDetailsModel &r : g->invoices)
        loaded << dtoFromModel(r);
    return !group_edit::sameAsLoaded<FactorRowKind>(_factors, loaded);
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
        // A newly picked image is sent as a path, while a removed one clears mediaId; imageUrl
        // follows either way.
        if (image)
            edit.pickedImage = *image;
        else
            edit.mediaId = QString();
        edit.imageUrl = image ? QFileInfo(*image).fileName() : QString();
    }
    // Loading is set only after the guards, so a refused save goes straight to failure.
    setModifyStatus(ApiStatus<QString>::loading());
    std::vector<FactorRepository::FactorEdit> rows;
    for (const FactorDto &f : std::as_const(_factors)) {
        FactorRepository::FactorEdit r;
        r.id = f.id;
        r.price = f.amount;
        // Stored as dayOf unchanged, unlike the add path.
        r.date = dayOf(f);
        r.settlementDuration = f.settlementDuration;
        r.settlementType = f.settlementType.value_or(SettlementPeriodEnum::daily);
        r.description = f.description.value_or(QString());
        rows.push_back(r);
    }
    // Ids come from the loaded snapshot; removedIds keeps those no longer found among the current
    // rows.
    QStringList loadedIds;
    for (const InvoiceDetailsModel &r : _loaded->invoices)
        loadedIds << r.uuid;
    const Result<void> saved = FactorRepository::editFactorGroupWithFactors(
        edit, rows, group_edit::removedIds<FactorRowKind>(loadedIds, _factors), now());
    if (saved.isFailure()) {
        setModifyStatus(ApiStatus<QString>::failure(saved.failure()));
        return;
    }
    // Success carries the group id, since the edit result has no value of its own.
    setModifyStatus(ApiStatus<QString>::success(_factorGroupId));
}

} // namespace korvel
