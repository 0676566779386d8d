#pragma once
// The two list queries of the search results page, through the cheque and invoice group list
// repositories: every live group whose texts contain the search text, in the store's order.
#include "cheque_group/cheque_group_list/cheque_group_list_repository.h"
#include "factor_group/factor_group_list_repository.h"

namespace korvel {

class DesktopSearchResultRepository : public ChequeGroupListRepository, public FactorGroupListRepository {};

} // namespace korvel
