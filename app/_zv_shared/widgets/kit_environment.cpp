/*
 * Keeps each shell hook in a function-local static that stays empty until set, and supplies the
 * fallbacks used while one is missing.
 */
#include "_zv_shared/widgets/kit_environment.h"

#include "global/korvel_global.h"
#include "_zv_shared/widgets/modal_route.h"
#include "model/currency_enum.h"

namespace korvel {

KitEnvironment::HotKeyLookup &KitEnvironment::hotKeys()
{
    static HotKeyLookup h;
    return h;
}

KitEnvironment::CurrencyName &KitEnvironment::currency()
{
    static CurrencyName c;
    return c;
}

KitEnvironment::CanPop &KitEnvironment::canPopHook()
{
    static CanPop c;
    return c;
}

KitEnvironment::Pop &KitEnvironment::popHook()
{
    static Pop p;
    return p;
}

KitEnvironment::BuildGuard &KitEnvironment::buildGuard()
{
    static BuildGuard g;
    return g;
}

QString KitEnvironment::currencyName()
{
    if (currency())
        return currency()();
    // The global state's default currency id is cast to CurrencyEnum and localised.
    return currencyLocalizedName(static_cast<CurrencyEnum>(KorvelGlobal::instance()->defaultCurrency()));
}

void KitEnvironment::closeCurrentRoute(QWidget *context)
{
    // A surrounding modal route wins over the page navigator and is closed with an empty QVariant
    // as its result.
    if (ModalRoute *route = ModalRoute::of(context)) {
        route->close(QVariant());
        return;
    }
    pop(context);
}

} // namespace korvel
