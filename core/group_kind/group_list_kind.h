#pragma once
// What the cheque group list and the invoice group list differ in, one struct per kind. The list
// logic (group_list_state.h) and the list repository (group_list_repository_base.h) are written
// once over these traits; everything else they do is the same for both kinds.
//
// A trait names the kind's list model, its data-access object, how a group's id and detail rows
// are read, where the pinned ids are kept, and the few places where the two lists behave
// differently on purpose (the hooks at the end of each struct, each with its reason).
#include "calculators/cheque_raas_calculator.h"
#include "calculators/factor_raas_calculator.h"
#include "database/dao/check_group_dao.h"
#include "global/raas_settings.h"
#include "database/dao/invoice_group_dao.h"
#include "model/records/cheque_group_list_model.h"
#include "model/records/factor_group_list_model.h"
#include "global/korvel_global.h"

#include <QStringList>

namespace korvel {

struct ChequeListKind {
    using Model = ChequeGroupListModel;
    using Dao = CheckGroupDao;
    using GridSort = GridChequeGroupSortType;

    static const QString &id(const Model &g) { return g.chequeGroupId; }
    static const QList<CheckDetailsModel> &details(const Model &g) { return g.cheques; }

    static QStringList pinnedIds() { return KorvelGlobal::pinnedChequeGroups(); }
    static void setPinnedIds(const QStringList &ids) { KorvelGlobal::setPinnedChequeGroups(ids); }

    static std::optional<QString> copyWithRows(Dao &dao, const QString &id) { return dao.copyWithCheques(id); }
    static void deleteWithRows(Dao &dao, const QStringList &ids) { dao.deleteWithCheques(ids); }
    static Model loadById(Dao &dao, const QString &id) { return dao.getCheckGroupsWithChecksById(id); }

    // The raas date the list sorts and filters by: the user's rounding, as the page shows it.
    static Dao::RaasDateOf raasDates()
    {
        const RoundType round = RaasSettings::chequeRoundType();
        return [round](const Model &g) { return ChequeRaasCalculator(g, round).headDate(); };
    }

    // The sort a grid load shows in the header: the one asked for (none: the store's order).
    static std::optional<GridSort> shownSort(std::optional<GridSort> asked) { return asked; }

    // A failed copy is told to the user (an error toast) on the cheque list; the invoice list
    // shows nothing and changes nothing.
    static constexpr bool reportsCopyFailure = true;
    // A row tap in selection mode that unticks the last ticked group ends selection mode here;
    // the invoice list stays in selection mode until it is closed.
    static constexpr bool rowTapKeepsSelectionMode = false;
};

struct FactorListKind {
    using Model = FactorGroupListModel;
    using Dao = InvoiceGroupDao;
    using GridSort = FactorGroupGridSortType;

    static const QString &id(const Model &g) { return g.factorGroupId; }
    static const QList<InvoiceDetailsModel> &details(const Model &g) { return g.invoices; }

    static QStringList pinnedIds() { return KorvelGlobal::pinnedFactorGroups(); }
    static void setPinnedIds(const QStringList &ids) { KorvelGlobal::setPinnedFactorGroups(ids); }

    static std::optional<QString> copyWithRows(Dao &dao, const QString &id) { return dao.copyWithFactors(id); }
    static void deleteWithRows(Dao &dao, const QStringList &ids) { dao.deleteWithFactors(ids); }
    static Model loadById(Dao &dao, const QString &id) { return dao.getFactorGroupsWithFactorsById(id); }

    // The raas date the list sorts and filters by: the user's rounding and month length.
    static Dao::RaasDateOf raasDates()
    {
        const FactorRaasOptions options = RaasSettings::factorOptions();
        return [options](const Model &g) { return FactorRaasCalculator::fromInvoiceGroup(g, options).headDate(); };
    }

    // A grid load without a sort orders by creation date, which no column shows.
    static std::optional<GridSort> shownSort(std::optional<GridSort> asked)
    {
        return asked == FactorGroupGridSortType::createdDate ? std::nullopt : asked;
    }

    static constexpr bool reportsCopyFailure = false;
    static constexpr bool rowTapKeepsSelectionMode = true;
};

} // namespace korvel
