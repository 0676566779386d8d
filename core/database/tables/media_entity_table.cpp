/*
 * Expands the shared table-method macro for the media table.
 */
#include "database/tables/media_entity_table.h"

namespace korvel {

KORVEL_DEFINE_TABLE_METHODS(MediaEntityTable, MediaModel, MediaEntityCompanion)

} // namespace korvel
