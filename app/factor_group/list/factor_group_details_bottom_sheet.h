#pragma once
// The details of one invoice group (name, raas day and its distance, total, payee, weighing,
// invoice count, image, description) with its edit, print, delete and share actions; and the
// confirmation that deletes one group. Both hold the group's uuid: what they act on is the group
// they were opened for, wherever it stands in the list by then.
#include <QWidget>
#include <functional>

#include "calculators/factor_raas_calculator.h"
#include "group_list/group_details_sheet_base.h"
#include "model/records/factor_group_list_model.h"

namespace korvel {

class AppButton;
class FactorGroupListController;

class FactorGroupDetailsBottomSheet : public GroupDetailsSheetBase {
    Q_OBJECT
public:
    FactorGroupDetailsBottomSheet(FactorGroupListModel group, FactorRaasCalculator calc, std::function<void()> onDelete,
                                  std::function<void()> onEdit, std::function<void()> onPrint, QWidget *parent = nullptr);
    // "1403/01/05 - (3 Previous Day)"
    static QString raasLine(const FactorRaasCalculator &calc, qint64 nowMs);
    const FactorGroupListModel &group() const { return _group; }

private:
    FactorGroupListModel _group;
    FactorRaasCalculator _calc;
};

class DeleteFactorGroupDialog : public QWidget {
    Q_OBJECT
public:
    DeleteFactorGroupDialog(FactorGroupListController *controller, QString uuid, const QString &name,
                            QWidget *parent = nullptr);
    AppButton *deleteButton() const { return _delete; }
    void submit();

private:
    FactorGroupListController *_c;
    QString _uuid;
    AppButton *_delete = nullptr;
    bool _running = false;
};

} // namespace korvel
