#pragma once
// Visits the rows of long results on a second thread while the calling thread steps the
// statements: the rows are copied out of the statement in chunks (each cell's storage class and
// number or bytes) and the visitors read the copies, in order, through a SqlCursor over them. A
// list load spends about as long in SQLite as in building its records from the rows; side by side
// the two take little more than the longer of them.
#include "database/sql/sql_cursor.h"

#include <deque>
#include <functional>
#include <memory>

namespace korvel {

// Every row of the statements run through select(), and every task handed to then(), is visited
// (run) in the order handed over, one at a time, each seeing everything the ones before it did.
// The first rows are visited in place on the calling thread; once there are many, the rest (and
// the tasks after them) run on a worker thread while the calling thread reads on. finish() returns
// once all is done, so that nothing the visitors change is touched by two threads at once.
//
// Visitors and tasks must not touch the database or anything of the calling thread's (widgets,
// timers), and everything they use must outlive finish() (or this object, whose destruction drops
// what is not yet visited and waits for the worker): declare it after what they use.
class OverlappedVisits {
public:
    // `overlap` false: everything is visited in place, as a plain selectEach would.
    explicit OverlappedVisits(bool overlap = true);
    ~OverlappedVisits();
    OverlappedVisits(const OverlappedVisits &) = delete;
    OverlappedVisits &operator=(const OverlappedVisits &) = delete;

    // Runs `select` (a selectEach of one statement) on the calling thread and hands each row to
    // `visit`. Returns what `select` returns (its row count) once the statement is done; rows
    // may still be waiting for their visit. An exception from `select`, or from a visit made in
    // place, is thrown here.
    qint64 select(const std::function<qint64(const SqlRowVisitor &)> &select, const SqlRowVisitor &visit);
    // Runs `task` after every visit handed over before it.
    void then(std::function<void()> task);
    // Waits for every visit and task; throws what one of them threw on the worker (after which
    // none of the later ones ran).
    void finish();

    // The rows visited in place before the worker takes over: below this a thread costs more
    // than it saves.
    static constexpr qint64 inlineRows = 256;

private:
    class Worker;
    std::deque<SqlRowVisitor> _visitors;  // the worker's copies of the visitors, one per statement
    std::unique_ptr<Worker> _worker;      // none until the rows are many; gone before _visitors
    bool _overlap;
    qint64 _seen = 0;
};

} // namespace korvel
