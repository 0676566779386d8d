#pragma once
// The state of the add/edit flow of a cheque group, shared by the cheques screen, the series
// screen and the group information screen: the editable cheque rows, their totals, selection,
// sort and report, the group's own fields, and the save. Nothing reaches the database before
// modifyChequeGroup, which writes the group and its cheques in one transaction.
#include "cheque_group/cheque_group_repository.h"
#include "group_kind/group_edit_state.h"
#include "model/list_report_model.h"
#include "model/list_sort_type.h"
#include "shared/api_status.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace korvel {

// One editable cheque row.
struct AddChequeItemDto {
    double price = 0;
    std::optional<QString> id; // the stored cheque (edit only)
    std::optional<qint64> date;
    std::optional<qint64> offsetDate;
    bool isEditing = false;
    bool isSelected = false;
    QString description;
    // A stable handle for the views (rows move when sorted or deleted); never stored.
    quint64 key = 0;

    // Complete rows have an amount above zero and a due date.
    bool isComplete() const { return price > 0 && date.has_value(); }
    // Equality of what the user can change: amount, due date, start date, description.
    bool sameProps(const AddChequeItemDto &o) const
    {
        return price == o.price && date == o.date && offsetDate == o.offsetDate && description == o.description;
    }
};

// How the flow's shared row algorithms read a cheque row.
struct ChequeRowKind {
    using Row = AddChequeItemDto;
    static double amount(const Row &r) { return r.price; }
    static std::optional<qint64> date(const Row &r) { return r.date; }
    static bool editing(const Row &r) { return r.isEditing; }
    static bool selected(const Row &r) { return r.isSelected; }
    static bool complete(const Row &r) { return r.isComplete(); }
    static void setEditing(Row &r, bool on) { r.isEditing = on; }
    static void close(Row &r)
    {
        r.isEditing = false;
        r.isSelected = false;
    }
    static std::optional<QString> storedId(const Row &r) { return r.id; }
    static bool sameProps(const Row &a, const Row &b) { return a.sameProps(b); }
};

class ChequeBaseController : public QObject {
    Q_OBJECT
public:
    // The most cheques one series may generate at once.
    static constexpr int maxMosalsalCount = 120;

    explicit ChequeBaseController(QObject *parent = nullptr);

    std::vector<AddChequeItemDto> cheques;
    std::vector<AddChequeItemDto> mosalsalCheques;
    std::optional<quint64> selectedMosalsalSimple; // key of the series' template row

    // Group fields.
    QString name;
    QString payee;
    QString description;
    QString colorLabel;
    ColorTagType colorTag = ColorTagType::none;
    double interestPercent = 0;
    bool isAdvanced = false;
    std::optional<qint64> offsetDate;
    // The image file picked for the group; imageChanged tells a new pick (or a removal) from the
    // image the stored group already had.
    QString image;
    bool imageChanged = false;
    void setImage(const QString &path);

    double priceSum() const { return _priceSum; }
    int chequesCount() const { return _chequesCount; }
    bool isSelectionMode() const { return _isSelectionMode; }
    int selectedCount() const { return _selectedCount; }
    bool isAllSelected() const { return _isAllSelected; }
    std::optional<ListSortType> sortType;
    bool isAscending = true;
    const std::optional<ListReportModel> &report() const { return _report; }
    const ApiStatus<QString> &submitStatus() const { return _submitStatus; }
    const ApiStatus<ChequeGroupListModel> &chequeGroupStatus() const { return _chequeGroupStatus; }

    virtual bool isEdit() const = 0;
    // The uuid of the edited group; empty while adding.
    virtual QString chequeGroupId() const { return {}; }

    int indexOfKey(quint64 key) const;
    AddChequeItemDto *rowByKey(quint64 key);

    void calculatePriceSumAndCount();
    void calculatedChequesCount();
    // A new empty row in its editor; refused ("invalidInformation") while any row is incomplete.
    bool addNewCheque();
    void copyCheque(quint64 key);
    void removeCheque(quint64 key);
    void removeSelected();
    // The row editor's Cancel: refused on the only row ("oneChequeIsRequired").
    bool cancelRow(quint64 key);
    void saveRow(quint64 key, double price, const QString &description);
    // Continue: the message key that refuses it, or none.
    std::optional<QString> continueError() const;
    void chequesReport();
    void sortCheques(std::optional<ListSortType> type);
    void toggleChequesOffset();

    // Selection of rows.
    void selectRow(quint64 key);
    void setRowSelected(quint64 key, bool selected);
    void closeSelectionMode();

    // Series: (re)generates the rows from the count text. Returns the message to show under the
    // count field when the text is not a whole number in 0..maxMosalsalCount (Persian and Arabic
    // digits read as digits); no rows then.
    std::optional<QString> generateMosalsal(const QString &countText);
    void setMosalsalPrice(double price);
    void setMosalsalOffset(qint64 offsetMs);
    // Appends the generated rows (each needs a due date); false, changing nothing, otherwise.
    bool saveMosalsal();
    void cancelMosalsal();
    static std::optional<int> parseWholeNumber(const QString &text);

    // Leaving the cheques screen: the text to confirm with, or none to leave at once.
    virtual std::optional<QString> exitConfirmation() const = 0;

    // Saves the group with its cheques; the result lands in submitStatus. A failure leaves the
    // stored data as it was and the save can run again.
    virtual void modifyChequeGroup() = 0;

    // The default name of a new group for the given day: "گروه چک " + Jalali day + month name.
    static QString defaultGroupName(qint64 nowMs);

    // The clock the flow stamps with; tests replace it.
    group_edit::Clock clock = group_edit::systemClock();

signals:
    void rowsChanged();
    void totalsChanged();
    void selectionChanged();
    void reportChanged();
    void mosalsalChanged();
    void submitStatusChanged();
    void chequeGroupStatusChanged();
    void fieldsChanged();

protected:
    AddChequeItemDto newRow() const;
    qint64 now() const;
    void setSubmitStatus(ApiStatus<QString> status);
    void setChequeGroupStatus(ApiStatus<ChequeGroupListModel> status);
    void recountSelection();

    mutable quint64 _nextKey = 1;

private:
    double _priceSum = 0;
    int _chequesCount = 0;
    bool _isSelectionMode = false;
    int _selectedCount = 0;
    bool _isAllSelected = false;
    std::optional<ListReportModel> _report;
    ApiStatus<QString> _submitStatus;
    ApiStatus<ChequeGroupListModel> _chequeGroupStatus;
};

class AddChequeController final : public ChequeBaseController {
    Q_OBJECT
public:
    explicit AddChequeController(QObject *parent = nullptr);
    // Default name, start date now, one empty row in its editor.
    void onInit();
    bool isEdit() const override { return false; }
    std::optional<QString> exitConfirmation() const override;
    void modifyChequeGroup() override;
    // The uuid the new group is stored under; the same for every retry of the save.
    const QString &pendingGroupId() const { return _pendingGroupId; }

private:
    QString _pendingGroupId;
};

class EditChequeController final : public ChequeBaseController {
    Q_OBJECT
public:
    EditChequeController(QString chequeGroupId, QObject *parent = nullptr);
    void onInit() { getChequeById(_chequeGroupId); }
    void getChequeById(const QString &uuid);
    bool isEdit() const override { return true; }
    QString chequeGroupId() const override { return _chequeGroupId; }
    std::optional<QString> exitConfirmation() const override;
    void modifyChequeGroup() override;
    // The label stored with the colour when the group was loaded (empty otherwise).
    QString storedLabelFor(ColorTagType color) const;

private:
    std::vector<AddChequeItemDto> loadedRows() const;
    QString _chequeGroupId;
};

} // namespace korvel
