#include "datastore/datastore_models.h"

#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "datastore/data_store.h"
#include "datastore/json_event_reader.h"
#include "utils/short_text.h"

namespace korvel {

using Json = nlohmann::ordered_json;

QString syncPhaseName(SyncPhase phase)
{
    switch (phase) {
    case SyncPhase::sendingRequest:
        return QStringLiteral("sendingRequest");
    case SyncPhase::receivingResponse:
        return QStringLiteral("receivingResponse");
    case SyncPhase::updatingTable:
        return QStringLiteral("updatingTable");
    }
    return QString();
}

QString syncPhaseText(SyncPhase phase) { return QStringLiteral("SyncPhase.") + syncPhaseName(phase); }

qint64 SyncResult::totalSent() const
{
    qint64 n = 0;
    for (const auto &t : tables)
        n += t.sent;
    return n;
}
qint64 SyncResult::totalReceived() const
{
    qint64 n = 0;
    for (const auto &t : tables)
        n += t.received;
    return n;
}
qint64 SyncResult::totalResolved() const
{
    qint64 n = 0;
    for (const auto &t : tables)
        n += t.resolved;
    return n;
}
qint64 SyncResult::totalDeleted() const
{
    qint64 n = 0;
    for (const auto &t : tables)
        n += t.deleted;
    return n;
}

SyncResult SyncResult::skippedResult(const QString &error)
{
    SyncResult r;
    r.success = false;
    r.errors << (error.isEmpty() ? QStringLiteral("A sync is already in progress.") : error);
    r.skipped = true;
    return r;
}

namespace {

QString text(const Json &v) { return QString::fromStdString(v.get<std::string>()); }

// The integer part of a number.
qint64 integerPart(const Json &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    return qint64(std::trunc(v.get<double>()));
}

// The members of an object that a reader asks for, found in one pass over it (the document's
// builder already merged a repeated key into one member): each by its place in `keys`, null when
// absent. Lengths are compared before bytes, so most keys are passed over at once.
template <std::size_t N>
class Members {
public:
    Members(const Json &object, const std::array<std::string_view, N> &keys) : _keys(keys)
    {
        for (const auto &[key, value] : object.template get_ref<const Json::object_t &>()) {
            for (std::size_t i = 0; i < N; ++i)
                if (key.size() == keys[i].size() && !_found[i] && std::string_view(key) == keys[i]) {
                    _found[i] = &value;
                    break;
                }
        }
    }
    const Json *find(std::size_t i) const { return _found[i]; }
    const Json &required(std::size_t i) const
    {
        if (!_found[i])
            throw std::runtime_error("missing required key \"" + std::string(_keys[i]) + "\"");
        return *_found[i];
    }
    qint64 requiredNumber(std::size_t i) const
    {
        const Json &v = required(i);
        if (!v.is_number())
            throw std::runtime_error("\"" + std::string(_keys[i]) + "\" is not a number");
        return integerPart(v);
    }
    qint64 optionalNumber(std::size_t i, qint64 fallback) const
    {
        const Json *v = _found[i];
        if (!v || v->is_null())
            return fallback;
        if (!v->is_number())
            throw std::runtime_error("\"" + std::string(_keys[i]) + "\" is not a number");
        return integerPart(*v);
    }
    void requiredArray(std::size_t i) const
    {
        if (!required(i).is_array())
            throw std::runtime_error("\"" + std::string(_keys[i]) + "\" is not an array");
    }

private:
    const std::array<std::string_view, N> &_keys;
    std::array<const Json *, N> _found{};
};

// The row arrays of a table, by the position of the table in "tables".
using TableRowSets = std::array<SyncRowSet, 3>;
constexpr const char *kRowArrays[3] = {"new_to_client", "new_to_server", "deleted"};

SyncTableResponse tableFromJson(const Json &t, TableRowSets *rowSets)
{
    if (!t.is_object())
        throw std::runtime_error("a table of the answer is not an object");
    enum { status, error, name, serverDate, clientDate, newToClient, newToServer, deleted, warnings, checksum, duration };
    static constexpr std::array<std::string_view, 11> keys{"status",        "error",         "name",    "sync_server_date",
                                                           "sync_client_date", "new_to_client", "new_to_server", "deleted",
                                                           "warnings",      "checksum",      "duration_ms"};
    const Members<11> m(t, keys);
    SyncTableResponse r;
    r.status = int(m.requiredNumber(status));
    if (const Json *e = m.find(error))
        r.error = SyncResponse::normalizeError(*e);
    const Json &tableName = m.required(name);
    if (!tableName.is_string())
        throw std::runtime_error("\"name\" is not text");
    r.name = text(tableName);
    r.syncServerDate = m.requiredNumber(serverDate);
    r.syncClientDate = m.requiredNumber(clientDate);
    m.requiredArray(newToClient);
    m.requiredArray(newToServer);
    m.requiredArray(deleted);
    if (rowSets) {
        r.newToClient = std::move((*rowSets)[0]);
        r.newToServer = std::move((*rowSets)[1]);
        r.deleted = std::move((*rowSets)[2]);
    }
    for (const SyncRowSet::Row &ack : r.newToServer.rows)
        if (ack.shape < 0)
            throw std::runtime_error("an element of \"new_to_server\" is not an object");
    if (const Json *w = m.find(warnings); w && !w->is_null()) {
        if (!w->is_array())
            throw std::runtime_error("\"warnings\" is not an array");
        for (const Json &item : *w) {
            if (!item.is_string())
                throw std::runtime_error("a warning is not text");
            r.warnings << text(item);
        }
    }
    const Json &sum = m.required(checksum);
    if (!sum.is_string())
        throw std::runtime_error("\"checksum\" is not text");
    r.checksum = text(sum);
    m.requiredNumber(duration);
    return r;
}

} // namespace

std::optional<QString> SyncResponse::normalizeError(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string()) {
        const QString t = text(value).trimmed();
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    }
    if (value.is_object() || value.is_array()) {
        if (value.empty())
            return std::nullopt;
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    return QString::fromStdString(value.dump());
}

const SqlValue *SyncRowSet::value(const Row &row, const QString &column) const
{
    if (row.shape < 0)
        return nullptr;
    const qsizetype at = shapes[std::size_t(row.shape)].indexOf(column);
    return at < 0 ? nullptr : &row.values[std::size_t(at)];
}

namespace {

// Builds JSON values from parse events, as the library's own DOM parser does (a repeated key
// keeps its first place and its last value).
class DomBuilder {
public:
    Json root;
    bool complete() const { return _stack.empty() && _started; }

    void value(Json v)
    {
        Json *slot = place();
        *slot = std::move(v);
    }
    void startObject()
    {
        _stack.push_back(place());
        *_stack.back() = Json::object();
        // Room for the members up front: the ordered object is a vector whose growth copies
        // every member (keys are const), nested documents included.
        _stack.back()->get_ref<Json::object_t &>().reserve(16);
    }
    void startArray() { _stack.push_back(place()), *_stack.back() = Json::array(); }
    void key(const std::string &k) { _key = &(*_stack.back())[k]; }
    void end() { _stack.pop_back(); }

private:
    Json *place()
    {
        _started = true;
        if (_stack.empty())
            return &root;
        Json *top = _stack.back();
        if (top->is_array()) {
            top->push_back(nullptr);
            return &top->back();
        }
        return _key;
    }
    std::vector<Json *> _stack;
    Json *_key = nullptr;
    bool _started = false;
};

// The answer in one pass: everything but the row arrays of the tables becomes a JSON document;
// each row array becomes a row set, its cells converted as they are read.
class ResponseReader final : public nlohmann::json_sax<Json> {
public:
    DomBuilder dom;
    std::vector<TableRowSets> rowSets; // by table position in "tables"

    bool null() override { return scalar(Json(nullptr), std::monostate{}); }
    bool boolean(bool v) override { return scalar(Json(v), qint64(v ? 1 : 0)); }
    bool number_integer(number_integer_t v) override { return scalar(Json(v), qint64(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v), qint64(v)); }
    bool number_float(number_float_t v, const string_t &) override { return scalar(Json(v), double(v)); }
    bool string(string_t &v) override
    {
        if (inRow()) {
            QString text = textOfCell(v);
            if (_member == _uuidColumn)
                _row.uuid = text;
            cell(std::move(text), true);
            return true;
        }
        return scalar(Json(std::move(v)), std::monostate{});
    }
    bool binary(binary_t &) override { return false; }

    bool start_object(std::size_t) override
    {
        if (_rows) {
            ++_rowDepth;
            if (inRow()) {
                _row = {};
                _rowColumns.clear();
                ++_rowSerial;
                if (_lastShape >= 0)
                    _row.values.reserve(_shapeColumns[std::size_t(_lastShape)].size());
                return true;
            }
            nested().startObject();
            return true;
        }
        beginElement();
        dom.startObject();
        _path.push_back({true, {}});
        return true;
    }
    bool key(string_t &k) override
    {
        if (inRow())
            _member = column(k);
        else if (_rows)
            _nested->key(k);
        else {
            dom.key(k);
            _path.back().key = k;
        }
        return true;
    }
    bool end_object() override
    {
        if (_rows) {
            const bool row = inRow();
            --_rowDepth;
            if (row)
                finishRow();
            else
                nestedEnd();
            return true;
        }
        dom.end();
        _path.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (_rows) {
            ++_rowDepth;
            nested().startArray();
            return true;
        }
        if (const int which = rowArrayAt(); which >= 0) {
            // The document keeps an empty array in its place; the rows go to the row set.
            dom.value(Json::array());
            beginRows(rowSets[std::size_t(_path[1].index)][std::size_t(which)]);
            return true;
        }
        if (_path.size() == 1 && _path[0].key == "tables")
            rowSets.clear(); // a repeated "tables" replaces the first
        beginElement();
        dom.startArray();
        _path.push_back({false, {}});
        return true;
    }
    bool end_array() override
    {
        if (_rows) {
            if (_rowDepth == 0) {
                _rows = nullptr; // the end of the row array itself
                return true;
            }
            --_rowDepth;
            nestedEnd();
            return true;
        }
        dom.end();
        _path.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &e) override
    {
        throw std::runtime_error(e.what());
    }

    // The elements that follow go to `set`, as those of a row array do.
    void beginRows(SyncRowSet &set)
    {
        _rows = &set;
        *_rows = {};
        _rowDepth = 0;
        _columnIds.clear();
        _lastText.clear();
        _columnNames.clear();
        _columnKeys.clear();
        _shapeColumns.clear();
        _lastShape = -1;
        _uuidColumn = -2;
    }
    // Between two elements of a row array.
    bool betweenRows() const { return _rows && !_nested && _rowDepth == 0; }
    // Rows read elsewhere from the elements that follow, appended in order: their shapes are
    // found among this row set's or added, as reading them here would have.
    void appendRows(SyncRowSet &&piece)
    {
        std::vector<int> shapeOf(piece.shapes.size(), -1);
        for (std::size_t i = 0; i < piece.shapes.size(); ++i) {
            const auto found = std::find(_rows->shapes.begin(), _rows->shapes.end(), piece.shapes[i]);
            if (found != _rows->shapes.end()) {
                shapeOf[i] = int(found - _rows->shapes.begin());
                continue;
            }
            std::vector<int> ids;
            for (const QString &name : piece.shapes[i])
                ids.push_back(column(name.toStdString()));
            _shapeColumns.push_back(std::move(ids));
            _rows->shapes.push_back(piece.shapes[i]);
            shapeOf[i] = int(_rows->shapes.size()) - 1;
        }
        _lastShape = -1;
        _rows->rows.reserve(_rows->rows.size() + piece.rows.size());
        for (SyncRowSet::Row &row : piece.rows) {
            if (row.shape >= 0)
                row.shape = shapeOf[std::size_t(row.shape)];
            _rows->rows.push_back(std::move(row));
        }
    }

private:
    struct Frame {
        bool isObject;
        std::string key;
        int index = -1; // arrays: the position of the element being read
    };

    // Directly inside an object element of a row array.
    bool inRow() const { return _rows && !_nested && _rowDepth == 1; }

    // 0..2 when the array starting now is one of the row arrays of a table in "tables".
    int rowArrayAt() const
    {
        if (_path.size() != 3 || !_path[0].isObject || _path[0].key != "tables" || _path[1].isObject || !_path[2].isObject)
            return -1;
        for (int i = 0; i < 3; ++i)
            if (_path[2].key == kRowArrays[i])
                return i;
        return -1;
    }
    // A value of the document starts: arrays count their elements, so the row sets know their table.
    void beginElement()
    {
        if (_path.empty() || _path.back().isObject)
            return;
        const std::size_t index = std::size_t(++_path.back().index);
        if (_path.size() == 2 && _path[0].key == "tables" && rowSets.size() <= index)
            rowSets.resize(index + 1);
    }

    bool scalar(Json json, SqlValue value)
    {
        if (!_rows) {
            beginElement();
            dom.value(std::move(json));
        } else if (_nested) {
            _nested->value(std::move(json));
            nestedDone();
        } else if (_rowDepth == 0) {
            _rows->rows.push_back({}); // an element that is not an object
        } else {
            cell(std::move(value), false);
        }
        return true;
    }

    // A value nested in a row, or an element of a row array that is not an object, is built as
    // a document; in a row it is stored as its JSON text.
    DomBuilder &nested()
    {
        if (!_nested)
            _nested = std::make_unique<DomBuilder>();
        return *_nested;
    }
    void nestedEnd()
    {
        _nested->end();
        nestedDone();
    }
    void nestedDone()
    {
        if (!_nested->complete())
            return;
        const Json value = std::move(_nested->root);
        _nested.reset();
        if (_rowDepth == 0)
            _rows->rows.push_back({}); // an element that is not an object
        else
            cell(DataStore::fromJsonValue(value), false);
    }

    int column(const std::string &name)
    {
        // The previous row's shape predicts the key at this position.
        if (_lastShape >= 0) {
            const std::vector<int> &expected = _shapeColumns[std::size_t(_lastShape)];
            const std::size_t at = _rowColumns.size();
            if (at < expected.size() && sameShortText(_columnKeys[std::size_t(expected[at])], name))
                return expected[at];
        }
        auto it = _columnIds.find(name);
        if (it != _columnIds.end())
            return it->second;
        const int id = int(_columnNames.size());
        _columnNames << QString::fromStdString(name);
        _columnKeys.push_back(name);
        _columnIds.emplace(name, id);
        if (name == "uuid")
            _uuidColumn = id;
        return id;
    }
    void cell(SqlValue value, bool isText)
    {
        if (_member == _uuidColumn && !isText)
            _row.uuid.reset();
        // Where each column stands in the row being read, marked with the row's serial number, so
        // a repeated key is found without a search.
        if (std::size_t(_member) >= _placeInRow.size())
            _placeInRow.resize(std::size_t(_member) + 1, {-1, 0});
        auto &[place, serial] = _placeInRow[std::size_t(_member)];
        if (serial == _rowSerial) {
            _row.values[std::size_t(place)] = std::move(value); // a repeated key: its last value in its first place
            return;
        }
        place = int(_rowColumns.size());
        serial = _rowSerial;
        _rowColumns.push_back(_member);
        _row.values.push_back(std::move(value));
    }
    // A text cell as a QString. A column often holds the same text row after row (a group's id in
    // its cheques, a payee, an import source): the previous row's string is then shared rather
    // than made again.
    QString textOfCell(const std::string &utf8)
    {
        if (std::size_t(_member) >= _lastText.size())
            _lastText.resize(std::size_t(_member) + 1);
        auto &[bytes, text] = _lastText[std::size_t(_member)];
        if (!text.isNull() && sameShortText(bytes, utf8))
            return text;
        bytes = utf8;
        text = QString::fromStdString(utf8);
        return text;
    }
    void finishRow()
    {
        // Rows of one answer nearly always share their keys: the previous row's shape is tried first.
        if (_lastShape < 0 || _shapeColumns[std::size_t(_lastShape)] != _rowColumns) {
            _lastShape = -1;
            for (std::size_t i = 0; i < _shapeColumns.size() && _lastShape < 0; ++i)
                if (_shapeColumns[i] == _rowColumns)
                    _lastShape = int(i);
            if (_lastShape < 0) {
                QStringList names;
                for (const int id : _rowColumns)
                    names << _columnNames.at(id);
                _rows->shapes.push_back(names);
                _shapeColumns.push_back(_rowColumns);
                _lastShape = int(_shapeColumns.size()) - 1;
            }
        }
        _row.shape = _lastShape;
        _rows->rows.push_back(std::move(_row));
        _row = {};
    }

    std::vector<Frame> _path;    // the document's open objects and arrays
    SyncRowSet *_rows = nullptr; // the row array being read
    int _rowDepth = 0;           // 0 directly inside the row array, 1 inside a row, more in a nested value
    std::unique_ptr<DomBuilder> _nested;
    SyncRowSet::Row _row;
    std::vector<int> _rowColumns; // column ids of the row being read
    std::vector<std::pair<int, quint64>> _placeInRow; // per column id: its place and the row it was placed in
    quint64 _rowSerial = 0;
    std::vector<std::pair<std::string, QString>> _lastText; // per column id: its last text cell
    int _member = -1;
    int _uuidColumn = -2;
    std::unordered_map<std::string, int> _columnIds;
    QStringList _columnNames;
    std::vector<std::string> _columnKeys;
    std::vector<std::vector<int>> _shapeColumns; // column ids of each shape of the row set
    int _lastShape = -1;
};

// The fast reader's events, handed to the reader above.
class ReaderEvents final : public JsonEventSink {
public:
    explicit ReaderEvents(ResponseReader &reader) : _r(reader) {}
    void onNull() override { _r.null(); }
    void onBoolean(bool v) override { _r.boolean(v); }
    void onInteger(long long v) override { _r.number_integer(Json::number_integer_t(v)); }
    void onUnsigned(unsigned long long v) override { _r.number_unsigned(Json::number_unsigned_t(v)); }
    void onFloat(double v) override
    {
        static const std::string none;
        _r.number_float(v, none);
    }
    void onString(std::string &v) override { _r.string(v); }
    void onStartObject() override { _r.start_object(std::size_t(-1)); }
    void onKey(std::string &k) override { _r.key(k); }
    void onEndObject() override { _r.end_object(); }
    void onStartArray() override { _r.start_array(std::size_t(-1)); }
    void onEndArray() override { _r.end_array(); }

private:
    ResponseReader &_r;
};

} // namespace

namespace {

// Row arrays of a large answer are read in pieces on worker threads while the answer is read from
// its start. The pieces start at guessed element starts: the first "{" after a "},{" past each
// even share of the text. A piece reads elements up to the next piece's start (or to its array's
// end) into a row set of its own. Only where the reading from the start arrives at exactly that
// place, between two rows of a row array, are the piece's rows taken; a guess that fell inside a
// text, or a piece that failed, is read there as usual. The result is the same as reading
// everything in one pass, errors included.
class PieceReader final : public JsonSplitHandler {
public:
    struct Piece {
        const char *start = nullptr;
        const char *stopAt = nullptr; // the next piece's start
        SyncRowSet rows;
        JsonElementsStop stop;
        bool ok = false;
        std::thread worker;
    };

    PieceReader(const char *begin, const char *end, int pieces) : _begin(begin), _end(end)
    {
        const std::string_view text(begin, std::size_t(end - begin));
        for (int k = 1; k < pieces; ++k) {
            const std::size_t from = text.size() / std::size_t(pieces) * std::size_t(k);
            const std::size_t at = text.find("},{", from);
            if (at == std::string_view::npos)
                break;
            const char *start = begin + at + 2;
            if (_starts.empty() || start > _starts.back())
                _starts.push_back(start);
        }
        _pieces.resize(_starts.size());
        for (std::size_t k = 0; k < _starts.size(); ++k) {
            Piece &piece = _pieces[k];
            piece.start = _starts[k];
            piece.stopAt = k + 1 < _starts.size() ? _starts[k + 1] : nullptr;
            try {
                piece.worker = std::thread([this, &piece] { readPiece(piece); });
            } catch (const std::system_error &) {
                // No thread to be had: this piece (ok stays false) is read from the start's side.
            }
        }
    }
    ~PieceReader() override { joinAll(); }

    const std::vector<const char *> &starts() const { return _starts; }
    void attach(ResponseReader &reader) { _reader = &reader; }
    void joinAll()
    {
        for (Piece &piece : _pieces)
            if (piece.worker.joinable())
                piece.worker.join();
    }

    JsonElementsStop atSplit(const char *at) override
    {
        const auto found = std::lower_bound(_starts.begin(), _starts.end(), at);
        if (found == _starts.end() || *found != at || !_reader->betweenRows())
            return {at, false};
        Piece &piece = _pieces[std::size_t(found - _starts.begin())];
        if (piece.worker.joinable())
            piece.worker.join();
        if (!piece.ok)
            return {at, false};
        _reader->appendRows(std::move(piece.rows));
        return piece.stop;
    }

private:
    void readPiece(Piece &piece)
    {
        try {
            ResponseReader reader;
            reader.beginRows(piece.rows);
            ReaderEvents events(reader);
            piece.stop = readJsonArrayElements(_begin, piece.start, _end, piece.stopAt, events);
            piece.ok = true;
        } catch (...) {
            piece.ok = false; // read again from the start's side, which reports the error
        }
    }

    const char *_begin;
    const char *_end;
    std::vector<const char *> _starts;
    std::vector<Piece> _pieces;
    ResponseReader *_reader = nullptr;
};

} // namespace

SyncResponse SyncResponse::parse(const char *begin, const char *end) { return parse(begin, end, ParseOptions()); }

SyncResponse SyncResponse::parse(const char *begin, const char *end, const ParseOptions &options)
{
    ResponseReader reader;
    ReaderEvents events(reader);
    const bool large = end - begin >= options.piecesFrom;
    const int threads = !large ? 1 : options.threads > 0 ? options.threads : std::min(8, QThread::idealThreadCount());
    if (large && threads > 1) {
        PieceReader pieces(begin, end, threads);
        pieces.attach(reader);
        readJsonEvents(begin, end, events, pieces.starts(), pieces);
    } else {
        readJsonEvents(begin, end, events);
    }
    const Json &json = reader.dom.root;
    if (!json.is_object())
        throw std::runtime_error("the answer is not a JSON object");
    enum { status, tables, error, errorLocalized, duration, serverTime };
    static constexpr std::array<std::string_view, 6> keys{"status", "tables", "error", "error_localized", "duration_ms", "server_time"};
    const Members<6> m(json, keys);
    SyncResponse r;
    if (const Json *s = m.find(status); s && !s->is_null()) {
        if (!s->is_number())
            throw std::runtime_error("\"status\" is not a number");
        r.status = int(integerPart(*s));
    }
    if (const Json *t = m.find(tables); t && !t->is_null()) {
        if (!t->is_array())
            throw std::runtime_error("\"tables\" is not an array");
        r.tables.reserve(t->size());
        for (std::size_t i = 0; i < t->size(); ++i)
            r.tables.push_back(tableFromJson((*t)[i], i < reader.rowSets.size() ? &reader.rowSets[i] : nullptr));
    }
    if (const Json *e = m.find(error))
        r.error = normalizeError(*e);
    if (const Json *e = m.find(errorLocalized))
        r.errorLocalized = normalizeError(*e);
    r.durationMs = m.optionalNumber(duration, 0);
    r.serverTime = m.optionalNumber(serverTime, 0);
    return r;
}

// ---- error texts ----

QString DatastoreSyncError::messageForException(ExceptionKind kind)
{
    switch (kind) {
    case ExceptionKind::timeout:
        return QStringLiteral("The sync timed out. Please check your connection and try again.");
    case ExceptionKind::connection:
        return QStringLiteral("Couldn't reach the sync server. Please check your internet connection.");
    case ExceptionKind::other:
        break;
    }
    return QStringLiteral("Sync failed. Please try again.");
}

QString DatastoreSyncError::messageForHttp(int statusCode)
{
    if (statusCode == 401 || statusCode == 403)
        return QStringLiteral("Your session is no longer valid. Please sign in again.");
    if (statusCode == 429)
        return QStringLiteral("Too many sync attempts. Please wait a moment and try again.");
    if (statusCode < 500)
        return QStringLiteral("Sync failed (HTTP %1). Please try again.").arg(statusCode);
    return QStringLiteral("The sync server is temporarily unavailable. Please try again later.");
}

namespace {
std::optional<QString> clean(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    const QString lower = t.toLower();
    if (t.isEmpty() || lower == QLatin1String("{}") || lower == QLatin1String("[]") || lower == QLatin1String("null")
        || lower == QLatin1String("[object object]"))
        return std::nullopt;
    return t;
}
} // namespace

QString DatastoreSyncError::messageFor(const std::optional<QString> &error, const std::optional<QString> &errorLocalized,
                                       int status)
{
    const auto e = clean(error);
    const auto l = clean(errorLocalized);
    if (status == -368 || status == -500) {
        if (e && l && *e != *l)
            return *l + QStringLiteral(" (") + *e + QStringLiteral(")");
        if (l)
            return *l;
        if (e)
            return *e;
    }
    switch (status) {
    case -2:
        return QStringLiteral("The sync request was rejected as invalid. Please update the app and try again.");
    case -9:
        return QStringLiteral("A server database error occurred during sync. Please try again later.");
    case -11:
        return QStringLiteral("Your session is invalid. Please sign in again.");
    case -314:
        return QStringLiteral("Your membership is not active. Please ask the license owner to activate it.");
    case -365:
        return QStringLiteral("Another device is already syncing. Please try again in a moment.");
    case -366:
        return QStringLiteral("Your data is being moved on the server. Please try again in a few minutes.");
    case -367:
        return QStringLiteral("Sync storage isn't ready yet. Please try again later.");
    case -368:
    case -500:
        return QStringLiteral("The server couldn't complete the sync. Please try again later.");
    default:
        break;
    }
    if (l)
        return *l;
    if (e)
        return *e;
    if (status != 0)
        return QStringLiteral("Sync failed (code %1).").arg(status);
    return QStringLiteral("Sync failed. Please try again.");
}

} // namespace korvel
