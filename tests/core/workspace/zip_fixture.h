/*
 * Builds ZIP archives with libzip for the restore tests. writeZip adds each named entry from
 * memory and throws on any libzip failure, and zipBytes writes the archive to a scratch file and
 * returns its bytes.
 */
#pragma once
// Writes small ZIP archives for the restore tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>
#include <zip.h>

namespace korvel::test {

using ZipEntries = std::vector<std::pair<QString, QByteArray>>;

inline void writeZip(const QString &path, const ZipEntries &entries)
{
    int error = 0;
    zip_t *zip = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        throw std::runtime_error("cannot create zip");
    // libzip reads the buffers only at close, so they live until then.
    std::vector<std::unique_ptr<QByteArray>> buffers;
    for (const auto &[name, data] : entries) {
        buffers.push_back(std::make_unique<QByteArray>(data));
        const QByteArray *copy = buffers.back().get();
        // A final argument of 0 tells libzip not to free the data; the copy held in buffers owns
        // it until zip_close.
        zip_source_t *source = zip_source_buffer(zip, copy->constData(), zip_uint64_t(copy->size()), 0);
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error("cannot add zip entry");
    }
    if (zip_close(zip) != 0)
        throw std::runtime_error("cannot write zip");
}

// The scratch file is overwritten, since writeZip truncates, and it stays on disk afterwards.
inline QByteArray zipBytes(const QString &scratchPath, const ZipEntries &entries)
{
    writeZip(scratchPath, entries);
    QFile f(scratchPath);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace korvel::test
