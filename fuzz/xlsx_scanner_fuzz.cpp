// libFuzzer entry: the XML scanner of the workbook parts, token by token, with every attribute and
// text decoded as the readers ask for them.
#include <QByteArray>
#include <cstdint>
#include <string>

#include "excel/xlsx_package.h"
#include "excel/xlsx_xml_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy: the scanner may read a whole word at a time up to its limit, never past the part.
    const QByteArray part(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        korvel::XlsxXmlScanner scanner(part);
        std::string decoded;
        for (int steps = 0; steps < 1'000'000; ++steps) {
            const auto token = scanner.next();
            if (token == korvel::XlsxXmlScanner::Token::end)
                break;
            if (token == korvel::XlsxXmlScanner::Token::startElement) {
                for (std::size_t i = 0; i < scanner.attributeCount(); ++i) {
                    decoded.clear();
                    korvel::XlsxXmlScanner::decodeInto(scanner.attributeRaw(i), true, decoded);
                }
                (void)scanner.attribute("r");
                if (scanner.nameIs("t") || scanner.nameIs("v"))
                    (void)scanner.readElementString(false);
            } else if (token == korvel::XlsxXmlScanner::Token::text && !scanner.isCdata()) {
                decoded.clear();
                korvel::XlsxXmlScanner::decodeInto(scanner.rawText(), false, decoded);
            }
        }
    } catch (const korvel::ExcelReadError &) {
    }
    return 0;
}
