#pragma once
// Tells listeners that the application wrote to a workspace database. Writes made in the
// operation log's unlogged scope (received sync data) raise nothing: they are not local changes.
#include <QObject>

#include "database/app_database.h"

namespace korvel {


class DatabaseChangeNotifier : public QObject {
    Q_OBJECT
public:
    static DatabaseChangeNotifier *instance();
    // Called by AppDatabase after a successful write statement.
    static void notifyWrite(const AppDatabase *db);

signals:
    void tablesChanged(const korvel::AppDatabase *db);
};

} // namespace korvel
