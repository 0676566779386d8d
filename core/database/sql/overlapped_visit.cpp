#include "database/sql/overlapped_visit.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <utility>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvel {

namespace {

constexpr int kChunkRows = 1024;
constexpr std::size_t kMaxWaiting = 16; // chunks read and not yet visited

// A run of rows copied out of one statement (`rows` rows of `columns` cells each) for `visit`, or
// a task.
struct Chunk {
    const SqlRowVisitor *visit = nullptr;
    std::function<void()> task;
    int columns = 0;
    int rows = 0;
    std::vector<CopiedCell> cells;
    std::string bytes;
};

} // namespace

// The chunks between the reading thread and the visiting one, and the chunks visited, kept for
// reuse so that a long result does not allocate a buffer per chunk.
class OverlappedVisits::Worker {
public:
    Worker() : _thread([this] { work(); }) {}

    ~Worker()
    {
        _cancelled.store(true, std::memory_order_relaxed);
        join();
    }

    // False once a visit has failed: the rest of the rows are not wanted.
    bool wanted() const { return !_failed.load(std::memory_order_relaxed); }

    void copy(const SqlRowVisitor &visit, const SqlCursor &row)
    {
        if (_filling && _filling->visit != &visit)
            push();
        if (!_filling) {
            _filling = takeFree();
            _filling->visit = &visit;
            _filling->columns = row.columnCount();
        }
        Chunk &c = *_filling;
        row.copyCells(c.columns, c.cells, c.bytes);
        if (++c.rows == kChunkRows)
            push();
    }

    // The rows copied so far go to the worker.
    void flush()
    {
        if (_filling && _filling->rows > 0)
            push();
    }

    void then(std::function<void()> task)
    {
        flush();
        _filling = takeFree();
        _filling->task = std::move(task);
        push();
    }

    // Waits for everything handed over and throws what a visit or a task threw.
    void finish()
    {
        flush();
        join();
        if (_failure)
            std::rethrow_exception(std::exchange(_failure, nullptr));
    }

private:
    void join()
    {
        if (!_thread.joinable())
            return;
        {
            const std::lock_guard lock(_mutex);
            _done = true;
        }
        _ready.notify_one();
        _thread.join();
    }

    std::unique_ptr<Chunk> takeFree()
    {
        std::unique_ptr<Chunk> c;
        {
            const std::lock_guard lock(_mutex);
            if (!_free.empty()) {
                c = std::move(_free.back());
                _free.pop_back();
            }
        }
        if (!c) {
            c = std::make_unique<Chunk>();
            c->cells.reserve(std::size_t(kChunkRows) * 16);
            c->bytes.reserve(std::size_t(kChunkRows) * 128);
        }
        c->visit = nullptr;
        c->task = {};
        c->rows = 0;
        c->cells.clear();
        c->bytes.clear();
        return c;
    }

    // Hands the filled chunk over; waits while the worker is many chunks behind, so that a very
    // long result read faster than it is visited is not held in memory whole.
    void push()
    {
        {
            std::unique_lock lock(_mutex);
            _taken.wait(lock, [this] { return _full.size() < kMaxWaiting; });
            _full.push_back(std::move(_filling));
        }
        _ready.notify_one();
    }

    void work()
    {
        for (;;) {
            std::unique_ptr<Chunk> c;
            {
                std::unique_lock lock(_mutex);
                _ready.wait(lock, [this] { return !_full.empty() || _done; });
                if (_full.empty())
                    return;
                c = std::move(_full.front());
                _full.pop_front();
            }
            _taken.notify_one();
            if (!_failure && !_cancelled.load(std::memory_order_relaxed)) {
                try {
                    if (c->task)
                        c->task();
                    for (int r = 0; r < c->rows; ++r)
                        (*c->visit)(SqlCursor(c->cells.data() + std::size_t(r) * std::size_t(c->columns), c->columns,
                                              c->bytes.data()));
                } catch (...) {
                    _failure = std::current_exception();
                    _failed.store(true, std::memory_order_relaxed);
                }
            }
            const std::lock_guard lock(_mutex);
            _free.push_back(std::move(c));
        }
    }

    std::mutex _mutex;
    std::condition_variable _ready; // a chunk waits for the worker, or the end
    std::condition_variable _taken; // the worker has taken a chunk
    std::deque<std::unique_ptr<Chunk>> _full; // in the order handed over
    std::vector<std::unique_ptr<Chunk>> _free;
    std::unique_ptr<Chunk> _filling; // the reading thread's
    bool _done = false;
    std::exception_ptr _failure; // the worker's until it is joined
    std::atomic<bool> _failed{false};
    std::atomic<bool> _cancelled{false};
    std::thread _thread; // last: it starts once everything above is made
};

OverlappedVisits::OverlappedVisits(bool overlap) : _overlap(overlap && std::thread::hardware_concurrency() >= 2) {}

OverlappedVisits::~OverlappedVisits() = default; // a worker left running drops its rows and stops

qint64 OverlappedVisits::select(const std::function<qint64(const SqlRowVisitor &)> &select, const SqlRowVisitor &visit)
{
    // The worker visits through a copy of its own, which lives as long as this object.
    const SqlRowVisitor *held = nullptr;
    const qint64 count = select([&](const SqlCursor &row) {
        if (_worker) {
            if (!held)
                held = &_visitors.emplace_back(visit);
            if (_worker->wanted())
                _worker->copy(*held, row);
            return;
        }
        visit(row);
        if (_overlap && ++_seen == inlineRows)
            _worker = std::make_unique<Worker>();
    });
    if (_worker)
        _worker->flush();
    return count;
}

void OverlappedVisits::then(std::function<void()> task)
{
    if (_worker)
        _worker->then(std::move(task));
    else
        task();
}

void OverlappedVisits::finish()
{
    if (!_worker)
        return;
    // Whatever comes after is visited in place: the worker is gone.
    const std::unique_ptr<Worker> worker = std::move(_worker);
    worker->finish();
}

} // namespace korvel
