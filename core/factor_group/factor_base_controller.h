#pragma once
// The state of the two-step add/edit flow of an invoice group, shared by the rows screen and the
// group information screen: the rows being edited with their totals, selection and sort, and the
// group's fields. Nothing is written until modify(); AddFactorController and EditFactorController
// differ in how they start, how they save and what counts as unsaved work. No widgets.
#include "factor_group/factor_repository.h"
#include "group_kind/group_edit_controller.h"
#include "model/color_tag_type.h"
#include "model/list_report_model.h"
#include "model/list_sort_type.h"
#include "model/settlement_period_enum.h"
#include "shared/api_status.h"

#include <QDateTime>
#include <QObject>
#include <optional>

namespace korvel {

// One invoice row while it is edited.
struct FactorDto {
    double amount = 0;
    std::optional<QString> id; // the stored row it came from
    std::optional<QDateTime> date;
    bool editing = false;
    std::optional<SettlementPeriodEnum> settlementType;
    qint64 settlementDuration = 0;
    bool selected = false;
    std::optional<QString> description;
    // A stable handle for the views (rows move when sorted or deleted); never stored.
    quint64 key = 0;

    // Same amount, date, settlement term and description (none counting as ""); the id and the
    // screen flags take no part.
    bool operator==(const FactorDto &o) const
    {
        return amount == o.amount && date == o.date && settlementType == o.settlementType &&
               settlementDuration == o.settlementDuration &&
               description.value_or(QString()) == o.description.value_or(QString());
    }
    bool isComplete() const { return amount > 0 && date.has_value(); }
};

// How the flow's shared row algorithms read an invoice row.
struct FactorRowKind {
    using Row = FactorDto;
    static quint64 &key(Row &r) { return r.key; }
    static quint64 key(const Row &r) { return r.key; }
    static double amount(const Row &r) { return r.amount; }
    static std::optional<qint64> date(const Row &r)
    {
        return r.date ? std::optional<qint64>(r.date->toMSecsSinceEpoch()) : std::nullopt;
    }
    static bool editing(const Row &r) { return r.editing; }
    static bool selected(const Row &r) { return r.selected; }
    static bool complete(const Row &r) { return r.isComplete(); }
    static void setEditing(Row &r, bool on) { r.editing = on; }
    static void setSelected(Row &r, bool on) { r.selected = on; }
    static void close(Row &r)
    {
        r.editing = false;
        r.selected = false;
    }
    static std::optional<QString> storedId(const Row &r) { return r.id; }
    static bool sameProps(const Row &a, const Row &b) { return a == b; }
    // A copy keeps the amount, the date and the settlement term; its description starts empty
    // (the cheque flow's copy keeps the description).
    static Row copyOf(const Row &src)
    {
        Row copy;
        copy.amount = src.amount;
        copy.date = src.date;
        copy.settlementType = src.settlementType;
        copy.settlementDuration = src.settlementDuration;
        copy.description = QString();
        return copy;
    }
};

class FactorBaseController : public GroupEditController<FactorRowKind> {
    Q_OBJECT
public:
    explicit FactorBaseController(QObject *parent = nullptr, group_edit::Clock clock = group_edit::systemClock());

    // Rows, in screen order; a row is named by its key.
    const std::vector<FactorDto> &factors() const { return rows(); }
    void setFactors(std::vector<FactorDto> factors) { setRows(std::move(factors)); }
    quint64 appendFactor(const FactorDto &factor) { return appendRow(factor); }
    void removeFactor(quint64 key) { removeRow(key); }
    // A new empty row dated now with the default settlement period, in edit mode.
    FactorDto newFactor() const;
    // Appends newFactor() after the other rows, which leave edit mode and the selection; refused
    // ("invalidInformation"), changing nothing, while any row is incomplete.
    bool addNewFactor() { return appendNewRow(newFactor()); }
    // The row editor's Cancel: refused on the only row ("oneFactorRequired"); an incomplete row
    // goes, a complete one leaves edit mode.
    bool cancelFactor(quint64 key) { return cancelRow(key); }
    // Going on to the information step: the message key that refuses it, or none.
    std::optional<QString> continueError() const;

    int factorsCount() const { return countedRows(); }
    void calculatePriceSumAndCount() { recalculateTotals(); }
    void calculatedFactorsCount() { recount(); }
    void copyFactor(quint64 key) { copyRow(key); }

    std::optional<ListSortType> sortType() const { return _sortType; }
    void setSortType(std::optional<ListSortType> type) { _sortType = type; }
    bool isAscending() const { return _isAscending; }
    void setAscending(bool ascending) { _isAscending = ascending; }
    void sortFactors() { sortRowsBy(_sortType, _isAscending); }

    const std::optional<ListReportModel> &listReport() const { return rowsReport(); }
    void factorsReport() { makeReport(); }

    // Selection of the rows screen.
    bool isSelectMode() const { return isSelecting(); }
    void setSelectMode(bool on) { setSelectionMode(on); }
    void selectAllRows(bool selected) { selectAll(selected); }

    // Group fields of the information step.
    QString name;
    QString payee;
    QString description;
    QString colorLabel;
    bool discardWeight = false;
    ColorTagType colorId = ColorTagType::none;
    // The picked image file; none when there is no image.
    std::optional<QString> image;

    const ApiStatus<QString> &modifyStatus() const { return submitStatus(); }
    virtual void modify() = 0;
    // Whether leaving now would lose work, and the question to ask then.
    virtual bool needsLeaveConfirmation() const = 0;
    virtual QString leaveConfirmationText() const = 0;
    virtual bool isEdit() const = 0;
    // The loaded group when editing.
    virtual const FactorGroupListModel *loadedGroup() const { return nullptr; }

private:
    std::optional<ListSortType> _sortType;
    bool _isAscending = true;
};

class AddFactorController final : public FactorBaseController {
    Q_OBJECT
public:
    explicit AddFactorController(QObject *parent = nullptr, group_edit::Clock clock = group_edit::systemClock());

    // "گروه فاکتور " + today's Jalali day + " " + its Jalali month name, in either UI language.
    static QString groupDefaultName(const QDate &today);
    // The uuid the new group is stored under; fixed for the life of the flow.
    const QString &groupUuid() const { return _groupUuid; }

    void modify() override;
    bool needsLeaveConfirmation() const override { return unsavedCount() > 0; }
    QString leaveConfirmationText() const override;
    bool isEdit() const override { return false; }

private:
    Result<QString> save() const;
    QString _groupUuid;
};

class EditFactorController final : public FactorBaseController {
    Q_OBJECT
public:
    explicit EditFactorController(QString factorGroupId, QObject *parent = nullptr,
                                  group_edit::Clock clock = group_edit::systemClock());

    const QString &factorGroupId() const { return _factorGroupId; }
    const ApiStatus<FactorGroupListModel> &factorGroupStatus() const { return _factorGroupStatus; }
    void getFactorById(const QString &uuid);

    void modify() override;
    bool needsLeaveConfirmation() const override;
    QString leaveConfirmationText() const override;
    bool isEdit() const override { return true; }
    const FactorGroupListModel *loadedGroup() const override;

    static FactorDto dtoFromModel(const InvoiceDetailsModel &model);

signals:
    void factorGroupStatusChanged();

private:
    Result<QString> save() const;
    static std::vector<FactorDto> rowsOf(const FactorGroupListModel &g);
    QString _factorGroupId;
    ApiStatus<FactorGroupListModel> _factorGroupStatus;
    std::optional<QString> _loadedImage;
    std::optional<FactorGroupListModel> _loaded;
};

} // namespace korvel
