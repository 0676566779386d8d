/*
 * Registers, once per process and during static initialization, an auto-extension that SQLite runs
 * on each connection it opens.
 */
#include "database/sql/sqlite_defaults.h"

#include <mutex>
#include <sqlite3.h>

namespace korvel {

namespace {

// Returning SQLITE_OK lets each connection's open go on.
int applyConnectionDefaults(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, static_cast<int *>(nullptr));
    return SQLITE_OK;
}

// Before the first connection of anything in the engine.
[[maybe_unused]] const bool installedAtLoad = (installSqliteConnectionDefaults(), true);

} // namespace

void installSqliteConnectionDefaults()
{
    // call_once registers it only once, whether it is called from the load-time initializer or
    // again later.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&applyConnectionDefaults)); });
}

} // namespace korvel
