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

FactorBaseController::FactorBaseController(QObject *parent, group_edit::Clock clock)
    : GroupEditController<FactorRowKind>(parent, std::move(clock))
{
}

FactorDto FactorBaseController::newFactor() const
{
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

std::optional<QString> FactorBaseController::continueError() const
{
    const auto refusal = continueRefusal();
    if (!refusal)
        return std::nullopt;
    return *refusal == group_edit::ContinueRefusal::noRows ? S::current().oneFactorRequired()
                                                           : S::current().invalidInformation();
}

namespace {

qint64 dayOf(const FactorDto &f) { return f.date ? f.date->toMSecsSinceEpoch() : 0; }

} // namespace

// --- AddFactorController ---

AddFactorController::AddFactorController(QObject *parent, group_edit::Clock clock)
    : FactorBaseController(parent, std::move(clock)), _groupUuid(group_rows::newUuid())
{
    name = groupDefaultName(QDateTime::fromMSecsSinceEpoch(now()).date());
    setRows({newFactor()});
}

QString AddFactorController::groupDefaultName(const QDate &today)
{
    const JalaliDate j = JalaliDate::fromGregorian(today);
    return QStringLiteral("گروه فاکتور ") + QString::number(j.day()) + QLatin1Char(' ') + JalaliDate::monthName(j.month());
}

QString AddFactorController::leaveConfirmationText() const { return S::current().unsavedFactors(unsavedCount()); }

void AddFactorController::modify()
{
    runSave([this] { return save(); });
}

Result<QString> AddFactorController::save() const
{
    auto group = InvoiceGroupsEntityCompanion::insert();
    group.uuid = _groupUuid;
    group.name = name;
    group.payee = payee;
    group.discardWeight = discardWeight;
    group.colorId = colorId;
    group.colorLabel = std::optional<QString>(colorLabel);
    group.description = description;
    group.importedFrom = ImportFormType::none;
    const qint64 t = now();
    group.createdAt = t;
    group.mediaId = std::optional<QString>(QString()); // the picked image is attached with the group
    if (image)
        group.imageUrl = QFileInfo(*image).fileName();

    std::vector<InvoiceDetailsEntityCompanion> rows;
    for (const FactorDto &f : factors()) {
        auto c = InvoiceDetailsEntityCompanion::insert();
        c.uuid = group_rows::newUuid();
        c.invoiceGroupId = _groupUuid;
        c.price = f.amount;
        c.date = KorvelUtils::get12OfDay(dayOf(f));
        c.settlementDuration = f.settlementDuration;
        c.settlementType = f.settlementType.value_or(SettlementPeriodEnum::daily);
        c.createdAt = t;
        c.description = f.description.value_or(QString());
        rows.push_back(c);
    }
    return FactorRepository::addFactorGroupWithFactors(group, rows, image.value_or(QString()));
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
    setFactors(rowsOf(g));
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
    emit fieldsChanged();
    emit factorGroupStatusChanged();
}

const FactorGroupListModel *EditFactorController::loadedGroup() const { return _loaded ? &*_loaded : nullptr; }

bool EditFactorController::needsLeaveConfirmation() const
{
    const std::optional<FactorGroupListModel> &g = _loaded;
    if (!g)
        return false;
    return !sameAsLoaded(rowsOf(*g));
}

std::vector<FactorDto> EditFactorController::rowsOf(const FactorGroupListModel &g)
{
    std::vector<FactorDto> rows;
    for (const InvoiceDetailsModel &r : g.invoices)
        rows.push_back(dtoFromModel(r));
    return rows;
}

QString EditFactorController::leaveConfirmationText() const { return S::current().changesNotSubmitted(); }

void EditFactorController::modify()
{
    runSave([this] { return save(); });
}

Result<QString> EditFactorController::save() const
{
    if (!_factorGroupStatus.isSuccess()) {
        // The stored creation time, order and origin are needed; without the loaded group the
        // save would overwrite them.
        return FailureModel(S::current().somethingWentWrong());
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
    std::vector<FactorRepository::FactorEdit> rows;
    for (const FactorDto &f : factors()) {
        FactorRepository::FactorEdit r;
        r.id = f.id;
        r.price = f.amount;
        r.date = dayOf(f);
        r.settlementDuration = f.settlementDuration;
        r.settlementType = f.settlementType.value_or(SettlementPeriodEnum::daily);
        r.description = f.description.value_or(QString());
        rows.push_back(r);
    }
    QStringList loadedIds;
    for (const InvoiceDetailsModel &r : _loaded->invoices)
        loadedIds << r.uuid;
    const Result<void> saved = FactorRepository::editFactorGroupWithFactors(edit, rows, removedIds(loadedIds), now());
    if (saved.isFailure())
        return saved.failure();
    return _factorGroupId;
}

} // namespace korvel
