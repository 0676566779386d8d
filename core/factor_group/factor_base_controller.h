#pragma once
// The state of the two-step add/edit flow of an invoice group, shared by the rows screen and the
// group information screen: the rows being edited with their totals, selection and sort, and the
// group's fields. Nothing is written until modify(); AddFactorController and EditFactorController
// differ in how they start, how they save and what counts as unsaved work. No widgets.
#include "factor_group/factor_repository.h"
#include "group_kind/group_edit_state.h"
#include "model/color_tag_type.h"
#include "model/list_report_model.h"
#include "model/list_sort_type.h"
#include "model/settlement_period_enum.h"
#include "shared/api_status.h"

#include <QDateTime>
#include <QList>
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
    static double amount(const Row &r) { return r.amount; }
    static std::optional<qint64> date(const Row &r)
    {
        return r.date ? std::optional<qint64>(r.date->toMSecsSinceEpoch()) : std::nullopt;
    }
    static bool editing(const Row &r) { return r.editing; }
    static bool selected(const Row &r) { return r.selected; }
    static bool complete(const Row &r) { return r.isComplete(); }
    static void setEditing(Row &r, bool on) { r.editing = on; }
    static void close(Row &r)
    {
        r.editing = false;
        r.selected = false;
    }
    static std::optional<QString> storedId(const Row &r) { return r.id; }
    static bool sameProps(const Row &a, const Row &b) { return a == b; }
};

class FactorBaseController : public QObject {
    Q_OBJECT
public:
    explicit FactorBaseController(QObject *parent = nullptr, group_edit::Clock clock = group_edit::systemClock());

    // Rows.
    const QList<FactorDto> &factors() const { return _factors; }
    FactorDto &factorAt(int i) { return _factors[i]; }
    void setFactors(QList<FactorDto> factors);
    void appendFactor(const FactorDto &factor);
    void removeFactorAt(int i);
    // Tells the screens a row's fields changed in place.
    void notifyFactorsChanged() { emit factorsChanged(); }
    // A new empty row dated now with the default settlement period, in edit mode.
    FactorDto newFactor() const;
    // Appends newFactor() after the other rows, which leave edit mode and the selection; refused
    // ("invalidInformation"), changing nothing, while any row is incomplete.
    bool addNewFactor();
    // The row editor's Cancel: refused on the only row ("oneFactorRequired"); an incomplete row
    // goes, a complete one leaves edit mode.
    bool cancelFactor(int index);
    // Going on to the information step: the message key that refuses it, or none.
    std::optional<QString> continueError() const;

    double priceSum() const { return _priceSum; }
    int factorsCount() const { return _factorsCount; }
    void calculatePriceSumAndCount();
    void calculatedFactorsCount();
    void copyFactor(int index);

    std::optional<ListSortType> sortType() const { return _sortType; }
    void setSortType(std::optional<ListSortType> type) { _sortType = type; }
    bool isAscending() const { return _isAscending; }
    void setAscending(bool ascending) { _isAscending = ascending; }
    void sortFactors();

    const std::optional<ListReportModel> &listReport() const { return _listReport; }
    void factorsReport();

    // Selection of the rows screen.
    bool isSelectMode() const { return _isSelectMode; }
    bool isAllSelected() const { return _isAllSelected; }
    int selectedCount() const { return _selectedCount; }
    void setSelectMode(bool on);
    void setRowSelected(int index, bool selected);
    void selectAllRows(bool selected);

    // Group fields of the information step.
    QString name;
    QString payee;
    QString description;
    QString colorLabel;
    bool discardWeight = false;
    ColorTagType colorId = ColorTagType::none;
    // The picked image file; none when there is no image.
    std::optional<QString> image;

    const ApiStatus<QString> &modifyStatus() const { return _modifyStatus; }
    virtual void modify() = 0;
    // Whether leaving now would lose work, and the question to ask then.
    virtual bool needsLeaveConfirmation() const = 0;
    virtual QString leaveConfirmationText() const = 0;
    virtual bool isEdit() const = 0;
    // The loaded group when editing.
    virtual const FactorGroupListModel *loadedGroup() const { return nullptr; }

    // The clock the flow dates and stamps with; tests give their own.
    group_edit::Clock clock;
    qint64 now() const { return clock(); }

signals:
    void factorsChanged();
    void totalsChanged();
    void selectionChanged();
    void listReportChanged();
    void modifyStatusChanged();
    void groupFieldsChanged();

protected:
    void setModifyStatus(ApiStatus<QString> status);

    QList<FactorDto> _factors;

private:
    void recountSelected();

    double _priceSum = 0;
    int _factorsCount = 0;
    std::optional<ListSortType> _sortType;
    bool _isAscending = true;
    std::optional<ListReportModel> _listReport;
    bool _isSelectMode = false;
    bool _isAllSelected = false;
    int _selectedCount = 0;
    ApiStatus<QString> _modifyStatus;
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
    // Rows entered and closed on screen (no stored id, not in edit mode).
    int unsavedCount() const;

private:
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
    QString _factorGroupId;
    ApiStatus<FactorGroupListModel> _factorGroupStatus;
    std::optional<QString> _loadedImage;
    std::optional<FactorGroupListModel> _loaded;
};

} // namespace korvel
