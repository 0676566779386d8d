/*
 * Builds small spreadsheet packages in memory for tests. workbookParts maps part names to XML,
 * creating one worksheet per given sheetData body plus the relationship and workbook parts that
 * point to them. Tests may edit that map, by replacing, erasing or adding parts, before zipParts
 * writes it into an in-memory zip through libzip. inlineCell and numberCell produce the cell XML
 * placed inside those sheet bodies.
 */
#pragma once
// Hand-made workbooks for the reader's tests: a zip of the given parts, with the usual package
// skeleton around a sheet's XML unless a test replaces it.
#include <QByteArray>
#include <QString>
#include <map>
#include <stdexcept>
#include <zip.h>

namespace korvel::test {

using WorkbookParts = std::map<QString, QByteArray>;

// The map is ordered by name, so parts enter the zip in sorted name order. With store set, every
// part is stored uncompressed.
inline QByteArray zipParts(const WorkbookParts &parts, bool store = false)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!z)
        throw std::runtime_error("zip");
    // zip_close frees the source it was opened from; the extra reference keeps the buffer alive so
    // the finished archive can be read back.
    zip_source_keep(buffer);
    for (const auto &[name, data] : parts) {
        // With freep 0 the buffer source does not take the data, which is read at zip_close; the
        // const map is alive until then.
        zip_source_t *s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t i = zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        if (store)
            zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    if (zip_close(z) != 0)
        throw std::runtime_error("zip close");
    // After close the buffer holds the whole archive. Seeking to the end measures it, and the read
    // copies it out from the start.
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    zip_source_read(buffer, out.data(), zip_uint64_t(size));
    zip_source_close(buffer);
    // Drops the reference taken by zip_source_keep.
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// A package with one sheet per given sheet XML body (the <sheetData> content), named Sheet1...
inline WorkbookParts workbookParts(const std::vector<QByteArray> &sheetData, const QByteArray &sharedStrings = {},
                                   const QByteArray &styles = {}, const QByteArray &workbookPr = {})
{
    WorkbookParts p;
    p["[Content_Types].xml"] = R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
    p["_rels/.rels"] = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    QByteArray sheets, rels;
    // Sheet i (from 0) is named Sheet(i+1), with sheetId and relationship id rId(i+1) targeting
    // worksheets/sheet(i+1).xml. An empty body yields an empty sheetData element.
    for (std::size_t i = 0; i < sheetData.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        sheets += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n
                + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet"
                + n + ".xml\"/>";
        p["xl/worksheets/sheet" + QString::number(i + 1) + ".xml"] =
            R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
            + sheetData[i] + "</sheetData></worksheet>";
    }
    // Shared strings and styles are added only when given. Their relationship ids rSS and rSt
    // cannot clash with the rIdN ids of the sheets.
    if (!sharedStrings.isEmpty()) {
        rels += R"(<Relationship Id="rSS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
        p["xl/sharedStrings.xml"] = sharedStrings;
    }
    if (!styles.isEmpty()) {
        rels += R"(<Relationship Id="rSt" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
        p["xl/styles.xml"] = styles;
    }
    p["xl/_rels/workbook.xml.rels"] = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                      + rels + "</Relationships>";
    // workbookPr is placed verbatim before the sheets element, and the r: prefix used by each
    // sheet's id is bound on the workbook element.
    p["xl/workbook.xml"] = R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                           + workbookPr + "<sheets>" + sheets + "</sheets></workbook>";
    return p;
}

// t="inlineStr" tells the reader to take the text from the is/t element instead of looking up a
// shared-string index.
inline QByteArray inlineCell(const char *ref, const QString &text)
{
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
}

// No t attribute, so the value is read as a number; v is inserted as given, which lets tests put
// non-numeric text there.
inline QByteArray numberCell(const char *ref, const QByteArray &v)
{
    return QByteArray("<c r=\"") + ref + "\"><v>" + v + "</v></c>";
}

} // namespace korvel::test
