#pragma once
// What every SQLite connection of the process gets as it opens, whoever opens it: the
// two-argument fts3_tokenizer() is switched off (with it a query could register a tokenizer at an
// address of its choosing; Debian's SQLite has it on). Installed when the engine loads; calling
// it again does nothing.
namespace korvel {

void installSqliteConnectionDefaults();

} // namespace korvel
