/*
 * Drives the add and edit forms of a cheque group. The base class keeps the editable rows in
 * cheques, each with a key handed out by newRow. After every change it recomputes the totals or
 * the selection and emits the matching signal so the views refresh. A series ("mosalsal") is
 * staged in mosalsalCheques and joins cheques only through saveMosalsal. AddChequeController
 * builds a new group with its rows and saves them through the repository in one call.
 * EditChequeController first loads a group with getChequeById, then sends the edited fields, rows
 * and removed row ids.
 */
#include "cheque_group/add_or_edit/cheque_base_controller.h"

#include "database/dao/group_rows.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "media_store/media_paths.h"
#include "utils/jalali_date.h"
#include "utils/korvel_utils.h"

#include <QDateTime>
#include <algorithm>
#include <limits>

namespace korvel {

// ---------------------------------------------------------------- base

ChequeBaseController::ChequeBaseController(QObject *parent) : QObject(parent)
{
    // Only the starting value: the edit controller overwrites it with the stored percent when a
    // group loads.
    interestPercent = KorvelGlobal::instance()->defaultInterest();
}

qint64 ChequeBaseController::now() const { return clock(); }

void ChequeBaseController::setImage(const QString &path)
{
    // An unchanged path returns early, so imageChanged stays false and a save keeps the stored
    // image.
    if (path == image)
        return;
    image = path;
    imageChanged = true;
    emit fieldsChanged();
}

AddChequeItemDto ChequeBaseController::newRow() const
{
    AddChequeItemDto row;
    // Keys only grow, so a removed row's key is never handed out again while the controller lives.
    // This is why indexOfKey can stop at the first match.
    row.key = _nextKey++;
    return row;
}

int ChequeBaseController::indexOfKey(quint64 key) const
{
    // A linear scan returns the first match, or -1 when the key is absent. Every key-based action
    // treats -1 as doing nothing.
    for (size_t i = 0; i < cheques.size(); ++i)
        if (cheques[i].key == key)
            return int(i);
    return -1;
}

AddChequeItemDto *ChequeBaseController::rowByKey(quint64 key)
{
    const int i = indexOfKey(key);
    return i < 0 ? nullptr : &cheques[size_t(i)];
}

void ChequeBaseController::calculatePriceSumAndCount()
{
    // Sums first, then counts; the count step emits totalsChanged once for both.
    _priceSum = group_edit::priceSumOf<ChequeRowKind>(cheques);
    calculatedChequesCount();
}

void ChequeBaseController::calculatedChequesCount()
{
    _chequesCount = group_edit::countedRows<ChequeRowKind>(cheques);
    emit totalsChanged();
}

bool ChequeBaseController::addNewCheque()
{
    AddChequeItemDto row = newRow();
    // Rows of an advanced group carry their own offset, which starts at the current instant.
    if (isAdvanced)
        row.offsetDate = now();
    row.isEditing = true;
    // When the shared helper refuses the row, no signal is emitted and the list is left as it was.
    if (!group_edit::appendNewRow<ChequeRowKind>(cheques, row))
        return false;
    recountSelection();
    emit rowsChanged();
    return true;
}

void ChequeBaseController::copyCheque(quint64 key)
{
    const int i = indexOfKey(key);
    if (i < 0)
        return;
    // The copy takes price, dates and description but not id. It is therefore saved as a new row,
    // and it gets a fresh key and default editing and selection flags.
    AddChequeItemDto copy = newRow();
    const AddChequeItemDto &src = cheques[size_t(i)];
    copy.price = src.price;
    copy.date = src.date;
    copy.offsetDate = src.offsetDate;
    copy.description = src.description;
    cheques.push_back(copy);
    calculatePriceSumAndCount();
    emit rowsChanged();
}

void ChequeBaseController::removeCheque(quint64 key)
{
    const int i = indexOfKey(key);
    if (i < 0)
        return;
    // The index is safe here because indexOfKey just found the row and nothing has changed the
    // list since.
    cheques.erase(cheques.begin() + i);
    calculatePriceSumAndCount();
    recountSelection();
    emit rowsChanged();
}

void ChequeBaseController::removeSelected()
{
    std::erase_if(cheques, [](const auto &c) { return c.isSelected; });
    calculatePriceSumAndCount();
    // Closing the mode also clears the flags on the rows that remain and recounts the selection,
    // so the count drops to zero.
    closeSelectionMode();
    emit rowsChanged();
}

bool ChequeBaseController::cancelRow(quint64 key)
{
    // The index may be -1 for an unknown key; the helper decides, and a false result leaves totals
    // and signals untouched.
    if (!group_edit::cancelRowAt<ChequeRowKind>(cheques, indexOfKey(key)))
        return false;
    calculatePriceSumAndCount();
    recountSelection();
    emit rowsChanged();
    return true;
}

void ChequeBaseController::saveRow(quint64 key, double price, const QString &description)
{
    auto *row = rowByKey(key);
    if (!row)
        return;
    row->price = price;
    row->description = description;
    row->isEditing = false;
    calculatePriceSumAndCount();
    emit rowsChanged();
}

std::optional<QString> ChequeBaseController::continueError() const
{
    const auto refusal = group_edit::continueRefusal<ChequeRowKind>(cheques);
    if (!refusal)
        return std::nullopt;
    // An empty list asks for one cheque; every other refusal gives the general invalid-information
    // text.
    return *refusal == group_edit::ContinueRefusal::noRows ? S::current().oneChequeIsRequired()
                                                           : S::current().invalidInformation();
}

void ChequeBaseController::chequesReport()
{
    _report = group_edit::report<ChequeRowKind>(cheques);
    emit reportChanged();
}

void ChequeBaseController::sortCheques(std::optional<ListSortType> type)
{
    if (!type)
        return;
    group_edit::sortRows<ChequeRowKind>(cheques, *type, isAscending);
    emit rowsChanged();
}

void ChequeBaseController::toggleChequesOffset()
{
    const qint64 t = now();
    // Every row gets the same instant t, or loses its offset, depending on the current isAdvanced.
    for (auto &c : cheques)
        c.offsetDate = isAdvanced ? std::optional<qint64>(t) : std::nullopt;
    emit rowsChanged();
}

void ChequeBaseController::recountSelection()
{
    const group_edit::Selection selection = group_edit::selectionOf<ChequeRowKind>(cheques);
    _selectedCount = selection.count;
    _isAllSelected = selection.all;
    emit selectionChanged();
}

void ChequeBaseController::selectRow(quint64 key)
{
    _isSelectionMode = true;
    setRowSelected(key, true);
}

void ChequeBaseController::setRowSelected(quint64 key, bool selected)
{
    if (auto *row = rowByKey(key))
        row->isSelected = selected;
    recountSelection();
    emit rowsChanged();
}

void ChequeBaseController::closeSelectionMode()
{
    _isSelectionMode = false;
    for (auto &c : cheques)
        c.isSelected = false;
    recountSelection();
    emit rowsChanged();
}

std::optional<int> ChequeBaseController::parseWholeNumber(const QString &text)
{
    QString digits;
    // Accepts only digits after trimming: ASCII, Persian and Arabic-Indic digits are mapped to
    // ASCII. Any sign, separator or inner space rejects the whole text.
    for (const QChar ch : text.trimmed()) {
        const char16_t u = ch.unicode();
        if (u >= u'0' && u <= u'9')
            digits += ch;
        else if (u >= 0x06F0 && u <= 0x06F9) // Persian digits
            digits += QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669) // Arabic-Indic digits
            digits += QChar(u'0' + (u - 0x0660));
        else
            return std::nullopt;
    }
    // More than nine digits, leading zeros included, gives INT_MAX instead of an overflowing
    // toInt. For example "0000000001" has ten characters, so it yields INT_MAX, and the caller
    // reports the count as too large. Nine digits (at most 999999999) always fit an int.
    if (digits.isEmpty() || digits.size() > 9)
        return digits.isEmpty() ? std::nullopt : std::optional<int>(std::numeric_limits<int>::max());
    return digits.toInt();
}

std::optional<QString> ChequeBaseController::generateMosalsal(const QString &countText)
{
    // The staged series is cleared first, so an error or an empty entry leaves it empty.
    mosalsalCheques.clear();
    std::optional<QString> error;
    int count = 0;
    // Blank text means a count of zero with no error.
    if (!countText.trimmed().isEmpty()) {
        const auto parsed = parseWholeNumber(countText);
        if (!parsed)
            error = S::current().mosalsalCountInvalid();
        else if (*parsed > maxMosalsalCount)
            error = S::current().mosalsalCountTooLarge(maxMosalsalCount);
        else
            count = *parsed;
    }
    const int t = selectedMosalsalSimple ? indexOfKey(*selectedMosalsalSimple) : -1;
    for (int i = 0; i < count; ++i) {
        AddChequeItemDto row = newRow();
        // When a template row is selected and still present, its price and offset are copied but
        // not its date. saveMosalsal refuses undated rows, so each staged row must be given a date
        // before it can be saved.
        if (t >= 0) {
            row.price = cheques[size_t(t)].price;
            row.offsetDate = cheques[size_t(t)].offsetDate;
        }
        mosalsalCheques.push_back(row);
    }
    emit mosalsalChanged();
    return error;
}

void ChequeBaseController::setMosalsalPrice(double price)
{
    // The template row follows the series price as well.
    if (selectedMosalsalSimple)
        if (auto *t = rowByKey(*selectedMosalsalSimple))
            t->price = price;
    for (auto &c : mosalsalCheques)
        c.price = price;
    emit mosalsalChanged();
}

void ChequeBaseController::setMosalsalOffset(qint64 offsetMs)
{
    if (selectedMosalsalSimple)
        if (auto *t = rowByKey(*selectedMosalsalSimple))
            t->offsetDate = offsetMs;
    for (auto &c : mosalsalCheques)
        c.offsetDate = offsetMs;
    emit mosalsalChanged();
}

bool ChequeBaseController::saveMosalsal()
{
    // All or nothing: a single undated staged row blocks the whole series, and nothing is merged.
    if (std::any_of(mosalsalCheques.begin(), mosalsalCheques.end(), [](const auto &c) { return !c.date; }))
        return false;
    cheques.insert(cheques.end(), mosalsalCheques.begin(), mosalsalCheques.end());
    mosalsalCheques.clear();
    calculatePriceSumAndCount();
    emit mosalsalChanged();
    emit rowsChanged();
    return true;
}

void ChequeBaseController::cancelMosalsal()
{
    mosalsalCheques.clear();
    // Totals are recomputed although cheques itself is unchanged here.
    calculatePriceSumAndCount();
    emit mosalsalChanged();
    emit rowsChanged();
}

QString ChequeBaseController::defaultGroupName(qint64 nowMs)
{
    const JalaliDate d = JalaliDate::fromMsecsSinceEpoch(nowMs);
    // A fixed prefix, then the Jalali day number, a space and the month name of nowMs.
    return QStringLiteral("گروه چک ") + QString::number(d.day()) + QLatin1Char(' ') + JalaliDate::monthName(d.month());
}

void ChequeBaseController::setSubmitStatus(ApiStatus<QString> status)
{
    _submitStatus = std::move(status);
    emit submitStatusChanged();
}

void ChequeBaseController::setChequeGroupStatus(ApiStatus<ChequeGroupListModel> status)
{
    _chequeGroupStatus = std::move(status);
    emit chequeGroupStatusChanged();
}

// ---------------------------------------------------------------- add

AddChequeController::AddChequeController(QObject *parent)
    : ChequeBaseController(parent), _pendingGroupId(group_rows::newUuid())
{
}

void AddChequeController::onInit()
{
    // A new form starts with the group offset and one row in editing mode, both set to the same
    // instant.
    const qint64 t = now();
    name = defaultGroupName(t);
    offsetDate = t;
    AddChequeItemDto row = newRow();
    row.date = t;
    row.isEditing = true;
    cheques.push_back(row);
    emit fieldsChanged();
    emit rowsChanged();
}

std::optional<QString> AddChequeController::exitConfirmation() const
{
    const int n = group_edit::unsavedCount<ChequeRowKind>(cheques);
    if (n == 0)
        return std::nullopt;
    return S::current().unsavedChequesWithCount(qint64(n));
}

void AddChequeController::modifyChequeGroup()
{
    // While a save is loading, a second tap does nothing, so one form cannot submit twice.
    if (submitStatus().isLoading())
        return;
    setSubmitStatus(ApiStatus<QString>::loading());
    // A new group's picture is attached inside the group's own transaction.
    const QString picked = imageChanged ? image : QString();
    const qint64 t = now();
    auto g = CheckGroupsEntityCompanion::insert();
    // The same uuid is used on every attempt from this controller, so a retry after a failure
    // inserts under the id chosen first.
    g.uuid = _pendingGroupId;
    g.name = name;
    g.payee = payee;
    g.description = description;
    g.colorLabel = std::optional<QString>(colorLabel);
    g.colorId = colorTag;
    g.isAdvanced = isAdvanced;
    g.interestPercent = std::optional<double>(interestPercent);
    // Only a non-advanced group stores a group-wide offset; an advanced group keeps offsets on its
    // rows.
    if (!isAdvanced && offsetDate)
        g.offsetDate = std::optional<qint64>(KorvelUtils::get12OfDay(*offsetDate));
    g.createdAt = t;
    g.importedFrom = ImportFormType::none;
    g.mediaId = std::optional<QString>(QString());
    std::vector<CheckDetailsEntityCompanion> rows;
    for (const auto &c : cheques) {
        auto r = CheckDetailsEntityCompanion::insert();
        r.uuid = group_rows::newUuid();
        r.price = c.price;
        // A row without a date takes the submission instant; each stored date goes through
        // get12OfDay.
        r.date = KorvelUtils::get12OfDay(c.date.value_or(t));
        if (c.offsetDate)
            r.offsetDate = KorvelUtils::get12OfDay(*c.offsetDate);
        r.description = c.description;
        r.createdAt = t;
        r.isActive = true;
        rows.push_back(r);
    }
    const Result<QString> saved = ChequeGroupRepository::addChequeGroupWithCheques(g, rows, picked);
    if (saved.isFailure())
        setSubmitStatus(ApiStatus<QString>::failure(saved.failure()));
    else
        setSubmitStatus(ApiStatus<QString>::success(saved.value()));
}

// ---------------------------------------------------------------- edit

EditChequeController::EditChequeController(QString chequeGroupId, QObject *parent)
    : ChequeBaseController(parent), _chequeGroupId(std::move(chequeGroupId))
{
}

void EditChequeController::getChequeById(const QString &uuid)
{
    setChequeGroupStatus(ApiStatus<ChequeGroupListModel>::loading());
    const auto loaded = ChequeGroupRepository::getChequeById(uuid);
    if (loaded.isFailure()) {
        setChequeGroupStatus(ApiStatus<ChequeGroupListModel>::failure(loaded.failure()));
        return;
    }
    const ChequeGroupListModel &g = loaded.value();
    cheques.clear();
    for (const auto &c : g.cheques) {
        AddChequeItemDto row = newRow();
        row.id = c.uuid;
        row.price = c.price;
        row.date = c.date;
        // A stored offset of 0 means none, mirrored on save, where an absent offset is written as
        // 0.
        if (c.offsetDate != 0)
            row.offsetDate = c.offsetDate;
        row.description = c.description;
        cheques.push_back(row);
    }
    calculatePriceSumAndCount();
    name = g.name;
    offsetDate = (g.offsetDate && *g.offsetDate != 0) ? g.offsetDate : std::nullopt;
    colorTag = g.colorId;
    image = g.media ? MediaPaths::resolve(g.media->filePath).value_or(QString()) : QString();
    // A fresh load counts as unchanged, so saving without picking keeps the stored picture.
    imageChanged = false;
    isAdvanced = g.isAdvanced;
    interestPercent = g.interestPercent.value_or(0);
    payee = g.payee;
    description = g.description;
    colorLabel = g.colorLabel.value_or(QString());
    // The status is set before fieldsChanged and rowsChanged, so listeners already see the loaded
    // group when the fields refresh.
    setChequeGroupStatus(ApiStatus<ChequeGroupListModel>::success(g));
    emit fieldsChanged();
    emit rowsChanged();
}

std::vector<AddChequeItemDto> EditChequeController::loadedRows() const
{
    // Must map rows exactly as getChequeById does, or exitConfirmation would report changes right
    // after a load. Keys are left at their default here.
    std::vector<AddChequeItemDto> rows;
    if (const auto g = chequeGroupStatus().valueOrNull())
        for (const auto &c : g->cheques) {
            AddChequeItemDto row;
            row.id = c.uuid;
            row.price = c.price;
            row.date = c.date;
            if (c.offsetDate != 0)
                row.offsetDate = c.offsetDate;
            row.description = c.description;
            rows.push_back(row);
        }
    return rows;
}

std::optional<QString> EditChequeController::exitConfirmation() const
{
    // Before a successful load there is nothing to lose, so no prompt is shown.
    if (!chequeGroupStatus().isSuccess())
        return std::nullopt;
    if (group_edit::sameAsLoaded<ChequeRowKind>(cheques, loadedRows()))
        return std::nullopt;
    return S::current().changesNotSubmitted();
}

QString EditChequeController::storedLabelFor(ColorTagType color) const
{
    // The stored label is offered only for the color the loaded group already has.
    if (const auto g = chequeGroupStatus().valueOrNull())
        if (g->colorId == color)
            return g->colorLabel.value_or(QString());
    return {};
}

void EditChequeController::modifyChequeGroup()
{
    if (submitStatus().isLoading())
        return;
    setSubmitStatus(ApiStatus<QString>::loading());
    const qint64 t = now();
    ChequeGroupEdit edit;
    edit.name = name;
    edit.payee = payee;
    edit.description = description;
    edit.colorLabel = colorLabel;
    edit.colorId = colorTag;
    edit.isAdvanced = isAdvanced;
    edit.interestPercent = interestPercent;
    // An absent offset is sent as 0, matching the load side that reads 0 as none.
    edit.offsetDate = offsetDate ? KorvelUtils::get12OfDay(*offsetDate) : 0;
    // The stored image stays unless another was picked (attached inside the edit's
    // transaction) or it was removed.
    if (imageChanged && image.isEmpty())
        edit.mediaId = QString();
    else if (imageChanged)
        edit.pickedImage = image;
    for (const auto &c : cheques) {
        ChequeGroupEdit::Cheque e;
        // A row never saved has no id and is sent with an empty one.
        e.id = c.id.value_or(QString());
        e.price = c.price;
        e.date = KorvelUtils::get12OfDay(c.date.value_or(t));
        e.offsetDate = c.offsetDate ? KorvelUtils::get12OfDay(*c.offsetDate) : 0;
        e.description = c.description;
        edit.cheques.push_back(e);
    }
    QStringList loadedIds;
    if (const auto g = chequeGroupStatus().valueOrNull())
        for (const auto &c : g->cheques)
            loadedIds << c.uuid;
    // Ids loaded but no longer present among the rows are sent for removal.
    edit.removedChequeIds = group_edit::removedIds<ChequeRowKind>(loadedIds, cheques);
    const Result<void> saved = ChequeGroupRepository::editChequeGroupWithCheques(_chequeGroupId, edit, t);
    if (saved.isFailure())
        setSubmitStatus(ApiStatus<QString>::failure(saved.failure()));
    else
        setSubmitStatus(ApiStatus<QString>::success(_chequeGroupId));
}

} // namespace korvel
