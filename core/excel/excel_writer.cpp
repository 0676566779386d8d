#include "excel/excel_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtGlobal>
#include <QThread>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <xlsxwriter.h>
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif
#include <zip.h>

#include "cache/file_cache_manager.h"
#include "generated/l10n.h"
#include "logger/zv_logger.h"

namespace korvel {

namespace {

const QString kCategory = QStringLiteral("Excel");

QString cellText(const ExcelCell &cell)
{
    if (const auto *t = std::get_if<QString>(&cell.value))
        return t->isEmpty() ? QStringLiteral("-") : *t;
    if (const auto *d = std::get_if<double>(&cell.value))
        return QString::number(*d, 'f', 0);
    if (const auto *n = std::get_if<qint64>(&cell.value))
        return QString::number(*n);
    return QStringLiteral("-");
}

// The length of cellText(cell) without making the text: the digits of a whole number, the size
// of a text. Anything else (fractions, huge or odd numbers) is measured on its text.
qsizetype cellTextLength(const ExcelCell &cell)
{
    const auto digits = [](quint64 n) {
        qsizetype count = 1;
        for (; n >= 10; n /= 10)
            ++count;
        return count;
    };
    if (const auto *t = std::get_if<QString>(&cell.value))
        return t->isEmpty() ? 1 : t->size();
    if (const auto *n = std::get_if<qint64>(&cell.value))
        return *n < 0 ? 1 + digits(0 - quint64(*n)) : digits(quint64(*n));
    if (const auto *d = std::get_if<double>(&cell.value)) {
        const double v = *d;
        if (std::abs(v) < 1e15 && v == std::trunc(v) && !(v == 0 && std::signbit(v)))
            return v < 0 ? 1 + digits(quint64(-v)) : digits(quint64(v));
    }
    return cellText(cell).size();
}

// The text a text cell shows, without copying the cell's text: a copy would count references on
// texts that many rows share (a day's text, a group's name) from every writing thread at once.
// Numbers written as text are made into `scratch`.
QStringView cellTextView(const ExcelCell &cell, QString &scratch)
{
    if (const auto *t = std::get_if<QString>(&cell.value); t && !t->isEmpty())
        return *t;
    if (std::holds_alternative<std::monostate>(cell.value) || std::holds_alternative<QString>(cell.value))
        return u"-";
    scratch = cellText(cell);
    return scratch;
}

// The null-ended UTF-8 of `text` in `buffer`, which is kept from cell to cell: a text of ASCII
// characters only (day texts, keys) is copied byte by byte into its room, any other is converted
// as QString::toUtf8 converts it.
const char *utf8(QStringView text, QByteArray &buffer)
{
    buffer.resize(text.size());
    char *out = buffer.data();
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            buffer = text.toUtf8();
            return buffer.constData();
        }
        *out++ = char(c.unicode());
    }
    return buffer.constData();
}

// The workbooks' writers give way to the thread that reads the ledger and makes their rows (and to
// the window's): with as many writers as processors, an even share would leave the reading, which
// every workbook waits for, a fraction of a processor. They still take whatever is left idle.
void lowerThisThreadsPriority()
{
#ifdef Q_OS_LINUX
    // On Linux a thread's nice value is its own: this leaves the rest of the process as it is.
    constexpr int nice = 10;
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        setpriority(PRIO_PROCESS, 0, std::min(current + nice, 19));
#endif
}

void check(lxw_error error, const char *what)
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(std::string(what) + ": " + lxw_strerror(error));
}

} // namespace

ExcelWriter::ExcelWriter(const QString &fileName, const FileCacheManager &cache, ExcelConfig config)
    : ExcelWriter(fileName, cache.folder(), config)
{
}

ExcelWriter::ExcelWriter(const QString &fileName, QString folder, ExcelConfig config)
    : _config(config), _baseName(QString(fileName).remove(QStringLiteral(".xlsx"))), _folder(std::move(folder))
{
}

double ExcelWriter::fittedWidth(const ExcelColumn &column, const std::vector<ExcelRow> &rows, std::size_t first,
                                std::size_t last, std::size_t index)
{
    // The library has no automatic width: count characters, with room for the bold header.
    qsizetype widest = qsizetype(double(column.title.size()) * 1.15);
    for (std::size_t r = first; r < last; ++r)
        if (index < rows[r].cells.size())
            widest = std::max(widest, cellTextLength(rows[r].cells[index]));
    return std::clamp(double(widest) * 1.1 + 4.0, 10.0, 80.0);
}

QString ExcelWriter::writeWorkbook(const QString &target, const ExcelWorkbookOut &sheets, time_t created) const
{
    // A free temporary name beside the target, hidden from a file manager's usual view.
    QTemporaryFile reserved(QFileInfo(target).dir().filePath(QStringLiteral(".") + QFileInfo(target).fileName()
                                                               + QStringLiteral(".XXXXXX.part")));
    if (!reserved.open())
        throw std::runtime_error("cannot create the workbook: " + reserved.errorString().toStdString());
    const QString partial = reserved.fileName();
    reserved.close();
    struct Remover {
        QString path;
        ~Remover()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } remover{partial};
    reserved.setAutoRemove(false);

    const QByteArray pathUtf8 = partial.toUtf8();
    // Texts go into the workbook's shared table, not written in each cell (the library's constant
    // memory way): the export would gain little, and reading an export back (the import) takes
    // several times as long over texts written in their cells.
    lxw_workbook *workbook = workbook_new(pathUtf8.constData());
    if (!workbook)
        throw std::runtime_error("cannot create the workbook");
    struct Closer {
        lxw_workbook *w;
        bool closed = false;
        ~Closer()
        {
            if (!closed)
                workbook_close(w);
        }
    } closer{workbook};
    lxw_doc_properties properties{};
    properties.created = created;
    check(workbook_set_properties(workbook, &properties), "properties");

    lxw_format *header = workbook_add_format(workbook);
    format_set_font_size(header, 13);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *body = workbook_add_format(workbook);
    format_set_font_size(body, 12);
    format_set_align(body, LXW_ALIGN_CENTER);
    format_set_align(body, LXW_ALIGN_VERTICAL_CENTER);

    QStringList usedNames;
    for (const ExcelSheetOut &out : sheets) {
        // A sheet name cannot hold []:*?/\, is at most 31 characters and is unique in its workbook
        // (regardless of case).
        QString sheetName = out.title;
        for (const QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
            sheetName.replace(bad, u' ');
        sheetName = sheetName.left(31).trimmed();
        if (sheetName.isEmpty())
            sheetName = QStringLiteral("Sheet");
        const QString stem = sheetName;
        for (int n = 2; usedNames.contains(sheetName, Qt::CaseInsensitive); ++n) {
            const QString suffix = QStringLiteral(" ") + QString::number(n);
            sheetName = stem.left(31 - suffix.size()).trimmed() + suffix;
        }
        usedNames << sheetName;
        const QByteArray sheetUtf8 = sheetName.toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetUtf8.constData());
        if (!sheet)
            throw std::runtime_error("cannot add the sheet");
        worksheet_right_to_left(sheet);
        if (out.hidden)
            worksheet_hide(sheet);

        const std::vector<ExcelColumn> &layout = out.layout;
        const std::vector<ExcelRow> &rows = out.rows;
        for (std::size_t c = 0; c < layout.size(); ++c) {
            const QByteArray t = layout[c].title.toUtf8();
            check(worksheet_write_string(sheet, 0, lxw_col_t(c), t.constData(), header), "header");
            check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), fittedWidth(layout[c], rows, 0, rows.size(), c),
                                       nullptr),
                  "column width");
        }
        QByteArray utf8Buffer;
        QString scratch;
        lxw_row_t r = 1;
        for (std::size_t i = 0; i < rows.size(); ++i, ++r) {
            const std::vector<ExcelCell> &cells = rows[i].cells;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const ExcelCell &cell = cells[c];
                const auto col = lxw_col_t(c);
                switch (cell.type) {
                case ExcelCellType::doubleType:
                case ExcelCellType::intType:
                    if (const auto *d = std::get_if<double>(&cell.value)) {
                        check(worksheet_write_number(sheet, r, col, *d, body), "number");
                        break;
                    }
                    if (const auto *n = std::get_if<qint64>(&cell.value)) {
                        check(worksheet_write_number(sheet, r, col, double(*n), body), "number");
                        break;
                    }
                    [[fallthrough]];
                case ExcelCellType::textType: {
                    check(worksheet_write_string(sheet, r, col, utf8(cellTextView(cell, scratch), utf8Buffer), body),
                          "text");
                    break;
                }
                }
            }
        }
    }
    closer.closed = true;
    check(workbook_close(workbook), "save");
    remover.path.clear();
    return partial;
}

QString ExcelWriter::workbookPath(std::size_t index, std::size_t count) const
{
    return QDir(_folder).filePath(count == 1 ? _baseName + QStringLiteral(".xlsx")
                                             : _baseName + QString::number(index + 1) + QStringLiteral(".xlsx"));
}

void ExcelWriter::zipFiles(const QString &zipPath, const QStringList &files) const
{
    // libzip writes the archive under a temporary name and renames it into place when it closes.
    QFile::remove(zipPath);
    int error = 0;
    zip_t *archive = zip_open(zipPath.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create the zip");
    for (const QString &file : files) {
        zip_source_t *source = zip_source_file(archive, file.toUtf8().constData(), 0, -1);
        const zip_int64_t index = source ? zip_file_add(archive, QFileInfo(file).fileName().toUtf8().constData(), source,
                                                        ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                                         : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add a workbook to the zip");
        }
        // A workbook is itself a compressed package: compressing it again costs a deflate of every
        // byte for about a seventh of its size, so it is stored as it is.
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot add a workbook to the zip");
        }
    }
    if (zip_close(archive) != 0) {
        const std::string why = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("cannot write the zip: " + why);
    }
    // The entries are read when the zip closes, so the workbooks go only now.
    for (const QString &file : files)
        QFile::remove(file);
}

Result<QString> ExcelWriter::exportRows(const std::vector<ExcelColumn> &layout, const std::vector<ExcelRow> &rows,
                                        const QString &title) const
{
    // Consecutive chunks of at most maxRows rows, one workbook each.
    const std::size_t chunk = std::size_t(std::max(1, _config.maxRows));
    Stream stream(*this);
    for (std::size_t first = 0; first < rows.size(); first += chunk) {
        const std::size_t last = std::min(rows.size(), first + chunk);
        if (!stream.add({ExcelSheetOut{title, layout,
                                       std::vector<ExcelRow>(rows.begin() + qsizetype(first), rows.begin() + qsizetype(last)),
                                       false}}))
            break;
    }
    return stream.finish();
}

Result<QString> ExcelWriter::exportWorkbooks(std::vector<ExcelWorkbookOut> workbooks) const
{
    Stream stream(*this);
    for (ExcelWorkbookOut &workbook : workbooks)
        if (!stream.add(std::move(workbook)))
            break;
    return stream.finish();
}

// --- stream ------------------------------------------------------------------------------------

struct ExcelWriter::Stream::State {
    // One creation time for every workbook, so that the library's formatting of it (through the C
    // library's one static broken-down time) writes the same value whichever thread does so.
    const time_t created = std::time(nullptr);
    // The workbooks are independent files, and each costs mostly the library's encoding and
    // compressing: as many are written at once as there are processors (eight at most), each
    // whole by one thread of the stream's own, while the caller's thread makes the next.
    std::size_t maxHelpers = std::size_t(std::clamp(QThread::idealThreadCount(), 1, 8));
    bool folderReady = false;

    std::mutex mutex;
    std::condition_variable wake;
    // Under the mutex:
    std::deque<std::pair<std::size_t, ExcelWorkbookOut>> queue; // added, not yet taken
    std::vector<QString> written;                               // by index: its file once written
    std::vector<QString> placed;                                // files put under their own names
    // Written, their rows not yet freed: they go on the thread that adds, which made them. Freed
    // there, their memory is reused for the next rows instead of going back to the system from the
    // writers' threads and being asked for again, and the texts their cells share are let go by the
    // thread that holds them rather than from every writer at once.
    std::vector<ExcelWorkbookOut> spent;
    std::size_t added = 0;
    std::size_t rows = 0; // of the visible sheets
    bool closed = false;  // nothing more will be added
    bool failed = false;  // the others stop after the workbook they are writing
    std::exception_ptr failure;
    std::size_t failedIndex = 0;

    std::vector<std::thread> helpers; // the caller's thread only
    bool finished = false;
};

ExcelWriter::Stream::Stream(const ExcelWriter &writer) : _writer(writer), _state(std::make_unique<State>()) {}

ExcelWriter::Stream::~Stream()
{
    if (_state->finished)
        return;
    {
        const std::lock_guard lock(_state->mutex);
        _state->failed = true;
        _state->closed = true;
    }
    _state->wake.notify_all();
    for (std::thread &helper : _state->helpers)
        helper.join();
    discard();
}

bool ExcelWriter::Stream::add(ExcelWorkbookOut workbook)
{
    State &s = *_state;
    std::size_t rows = 0;
    for (const ExcelSheetOut &sheet : workbook)
        if (!sheet.hidden)
            rows += sheet.rows.size();
    std::vector<ExcelWorkbookOut> spent; // freed on leaving, outside the lock
    {
        const std::lock_guard lock(s.mutex);
        spent.swap(s.spent);
        if (s.failed)
            return false;
        if (!s.folderReady) {
            if (!QDir().mkpath(_writer._folder)) {
                s.failed = true;
                s.failure = std::make_exception_ptr(std::runtime_error("cannot create the export folder"));
                return false;
            }
            s.folderReady = true;
        }
        s.queue.emplace_back(s.added++, std::move(workbook));
        s.written.emplace_back();
        s.rows += rows;
    }
    s.wake.notify_one();
    if (s.helpers.size() < s.maxHelpers) {
        try {
            s.helpers.emplace_back([this] {
                lowerThisThreadsPriority();
                work();
            });
        } catch (const std::system_error &) {
            s.maxHelpers = s.helpers.size(); // no more threads to be had: those started write them all
        }
    }
    return true;
}

void ExcelWriter::Stream::work()
{
    State &s = *_state;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return s.failed || s.closed || !s.queue.empty(); });
        if (s.failed || s.queue.empty())
            return;
        std::pair<std::size_t, ExcelWorkbookOut> next = std::move(s.queue.front());
        s.queue.pop_front();
        lock.unlock();
        const std::size_t index = next.first;
        QString file;
        std::exception_ptr failure;
        try {
            // Named after its place among several; renamed when finished, once their number is known.
            file = _writer.writeWorkbook(_writer.workbookPath(index, 0), next.second, s.created);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        s.spent.push_back(std::move(next.second));
        s.written[index] = file;
        if (failure && (!s.failure || index < s.failedIndex)) {
            s.failure = failure;
            s.failedIndex = index;
        }
        if (failure && !s.failed) {
            s.failed = true;
            s.wake.notify_all();
        }
    }
}

void ExcelWriter::Stream::discard()
{
    const std::lock_guard lock(_state->mutex);
    for (const QString &file : _state->written)
        if (!file.isEmpty())
            QFile::remove(file);
    for (const QString &file : _state->placed)
        QFile::remove(file);
    _state->written.clear();
    _state->placed.clear();
}

QString ExcelWriter::Stream::finishOrThrow()
{
    State &s = *_state;
    if (s.failure)
        std::rethrow_exception(s.failure);
    const std::size_t count = s.added;
    // Complete: only now do the workbooks appear under their names (replacing older ones).
    QStringList files;
    for (std::size_t i = 0; i < count; ++i) {
        const QString path = _writer.workbookPath(i, count);
        if (std::rename(s.written[i].toUtf8().constData(), path.toUtf8().constData()) != 0)
            throw std::runtime_error("cannot put the workbook in place");
        s.written[i].clear();
        s.placed.push_back(path);
        files << path;
    }
    if (count == 1) {
        ZvLogger::event(QStringLiteral("export done"), kCategory,
                        {{QStringLiteral("file"), files.front()}, {QStringLiteral("rows"), QString::number(s.rows)}});
        return files.front();
    }
    const QString zipPath = QDir(_writer._folder).filePath(_writer._baseName + QStringLiteral(".zip"));
    _writer.zipFiles(zipPath, files);
    s.placed.clear(); // zipped, then removed
    ZvLogger::event(QStringLiteral("export zipped"), kCategory,
                    {{QStringLiteral("file"), zipPath}, {QStringLiteral("parts"), QString::number(files.size())}});
    return zipPath;
}

Result<QString> ExcelWriter::Stream::finish()
{
    State &s = *_state;
    {
        const std::lock_guard lock(s.mutex);
        s.closed = true;
    }
    s.wake.notify_all();
    if (s.helpers.empty())
        work(); // no thread could be started: the caller writes them
    for (std::thread &helper : s.helpers)
        helper.join();
    s.helpers.clear();
    s.spent.clear();
    s.finished = true;
    if (s.added == 0 && !s.failure) {
        ZvLogger::warning(QStringLiteral("export produced no file"), kCategory, std::nullopt,
                          {{QStringLiteral("name"), _writer._baseName}});
        return FailureModel(S::current().somethingWentWrong());
    }
    try {
        return finishOrThrow();
    } catch (const std::exception &e) {
        // Nothing of a failed export stays behind: the workbooks it wrote or put in place go too.
        discard();
        ZvLogger::error(QStringLiteral("export failed"), kCategory, QString::fromUtf8(e.what()), std::nullopt,
                        {{QStringLiteral("name"), _writer._baseName}});
        return FailureModel(QString::fromUtf8(e.what()));
    }
}

} // namespace korvel
