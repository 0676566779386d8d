#!/usr/bin/env python3
"""Writes the seed corpus of the old-file readers (fuzz/corpus/<reader>/). Run from the repository
root; the files are committed, so this is only needed to change them."""
import io, os, sqlite3, struct, tempfile, zipfile

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(reader, name, data):
    d = os.path.join(root, reader)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def utf(s):
    b = s.encode()
    return struct.pack(">H", len(b)) + b


def string(s):
    return b"\x74" + utf(s)


def hashmap(entries):
    out = b"\x73\x72" + utf("java.util.HashMap") + struct.pack(">Q", 0x0507DAC1C31660D1) + b"\x03" + struct.pack(">H", 2)
    out += b"F" + utf("loadFactor") + b"I" + utf("threshold") + b"\x78\x70"
    out += struct.pack(">fI", 0.75, 12) + b"\x77\x08" + struct.pack(">II", 16, len(entries))
    for k, v in entries:
        out += string(k) + v
    return out + b"\x78"


boxed_int = (b"\x73\x72" + utf("java.lang.Integer") + struct.pack(">Q", 0x12E2A0A4F7818738) + b"\x02\x00\x01I" + utf("value")
             + b"\x78\x72" + utf("java.lang.Number") + struct.pack(">Q", 0x86AC951D0B94E08B) + b"\x02\x00\x00\x78\x70"
             + struct.pack(">i", 30))
head = b"\xac\xed\x00\x05"
good = head + hashmap([("APP_PIN", string("1234")), ("SETTLEMENT_DURATION", boxed_int), ("DARK_THEME", string("true"))])
put("java_serialization", "settings_map", good)
put("java_serialization", "truncated", good[: len(good) // 2])
put("java_serialization", "magic_only", b"\xac\xed")
put("java_serialization", "long_string_2pow63", head + b"\x7c" + struct.pack(">Q", 1 << 63))
put("java_serialization", "bad_reference", head + b"\x71" + struct.pack(">I", 0x7E00FF))
node = b"\x73\x72" + utf("x.Node") + struct.pack(">Q", 1) + b"\x02\x00\x01L" + utf("next") + string("Lx/Node;") + b"\x78\x70"
put("java_serialization", "nesting_2000_deep", head + node * 2000)

xml = ("<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n"
       "    <string name=\"APP_PIN\">1234</string>\n    <boolean name=\"DARK_THEME\" value=\"true\" />\n"
       "    <string name=\"INTEREST_PERCENT\">0.035</string>\n</map>\n").encode()
put("prefs_xml", "settings", xml)
put("prefs_xml", "truncated", xml[:60])
put("prefs_xml", "one_byte", b"<")
laughs = "<?xml version='1.0'?><!DOCTYPE m [<!ENTITY a 'aaaaaaaaaa'>"
for i in range(1, 10):
    laughs += "<!ENTITY a%d '%s'>" % (i, ("&a%d;" % (i - 1) if i > 1 else "&a;") * 10)
laughs += "]><map><string name='APP_PIN'>&a9;</string></map>"
put("prefs_xml", "entity_expansion", laughs.encode())
put("prefs_xml", "deep_nesting", b"<map><string name='x'>" + b"<a>" * 5000 + b"</a>" * 5000 + b"</string></map>")

with tempfile.TemporaryDirectory() as t:
    p = os.path.join(t, "legacy.db")
    db = sqlite3.connect(p)
    db.executescript("CREATE TABLE T_Checks(id INTEGER PRIMARY KEY, title TEXT);"
                     "CREATE TABLE T_Checks_Details(id INTEGER PRIMARY KEY, group_id INTEGER, amount INTEGER);"
                     "CREATE TABLE T_Invoices(id INTEGER PRIMARY KEY, title TEXT);"
                     "INSERT INTO T_Checks(title) VALUES ('a'),('b');"
                     "INSERT INTO T_Checks_Details(group_id, amount) VALUES (1, 10);")
    db.commit()
    db.close()
    legacy = open(p, "rb").read()
put("database_summary", "legacy", legacy)
put("database_summary", "truncated", legacy[:1500])
put("database_summary", "not_sqlite", b"hello, this is not a database")
broken = bytearray(legacy)
broken[100:200] = b"\xff" * 100
put("database_summary", "damaged_page", bytes(broken))


def zipped(entries, method=zipfile.ZIP_DEFLATED):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", method) as z:
        for name, data in entries:
            # A fixed time, so writing the corpus again changes no committed file.
            z.writestr(zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0)), data, compress_type=method)
    return b.getvalue()


put("backup_extractor", "full_backup", zipped([("backup/Data.SQLITE3", legacy), ("backup/Images.zip", zipped([("1.jpg", b"x")])),
                                               ("prefs/settings.xml", xml)]))
put("backup_extractor", "plain_database", legacy)
put("backup_extractor", "no_database", zipped([("settings.xml", xml)]))
put("backup_extractor", "zip_bomb_database", zipped([("data.db", b"\0" * (30 * 1024 * 1024))]))
full = zipped([("backup/Data.SQLITE3", legacy)])
put("backup_extractor", "truncated_zip", full[: len(full) // 2])
put("backup_extractor", "header_only", b"PK\x03\x04")


# ---- workbooks (the import's package reader and its XML scanner) ----

CONTENT_TYPES = (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                 b'<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 b'<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 b'<Default Extension="xml" ContentType="application/xml"/>'
                 b'<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                 b'<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                 b'</Types>')
ROOT_RELS = (b'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             b'<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
             b'</Relationships>')
WORKBOOK = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
            '<sheet name="چک ها" sheetId="1" r:id="rId1"/></sheets></workbook>').encode()
WORKBOOK_RELS = (b'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 b'<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                 b'<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
                 b'<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
                 b'</Relationships>')
STYLES = (b'<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          b'<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy/mm/dd"/></numFmts>'
          b'<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="164" applyNumberFormat="1"/></cellXfs>'
          b'</styleSheet>')
SHARED = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4">'
          '<si><t>مبلغ</t></si><si><t>تاریخ</t></si><si><r><t>طرف </t></r><r><t>حساب</t></r></si><si><t xml:space="preserve"> a &amp; b </t></si></sst>').encode()


def sheet(rows_xml):
    return ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>' + rows_xml + '</sheetData></worksheet>').encode()


PLAIN_ROWS = ('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>'
              '<row r="2"><c r="A2"><v>1500000</v></c><c r="B2" t="str"><v>1405/10/25</v></c><c r="C2" t="s"><v>3</v></c></row>'
              '<row r="3"><c r="A3"><v>2500.5</v></c><c r="B3" s="1"><v>46000</v></c><c r="C3" t="inlineStr"><is><t>علی</t></is></c></row>'
              '<row r="4"><c r="A4" t="b"><v>1</v></c><c r="B4" s="2"><v>46010.5</v></c><c r="C4"><f>A2+A3</f><v>1502500.5</v></c></row>')


def workbook(sheet_xml, shared=SHARED, styles=STYLES, method=zipfile.ZIP_DEFLATED):
    return zipped([("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS), ("xl/workbook.xml", WORKBOOK),
                   ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS), ("xl/styles.xml", styles),
                   ("xl/sharedStrings.xml", shared), ("xl/worksheets/sheet1.xml", sheet_xml)], method)


good_book = workbook(sheet(PLAIN_ROWS))
put("xlsx_package", "plain_workbook", good_book)
put("xlsx_package", "stored_parts", workbook(sheet(PLAIN_ROWS), method=zipfile.ZIP_STORED))
put("xlsx_package", "truncated", good_book[: len(good_book) // 2])
put("xlsx_package", "header_only", b"PK\x03\x04")
put("xlsx_package", "out_of_order_cells", workbook(sheet('<row r="3"><c r="C3"><v>1</v></c><c r="A3"><v>2</v></c></row>'
                                                          '<row r="1"><c><v>3</v></c><c r="B1" t="s"><v>99</v></c></row>')))
put("xlsx_package", "far_reference", workbook(sheet('<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>')))
put("xlsx_package", "bomb_sheet", workbook(sheet('<row r="1">' + '<c r="A1"><v>0</v></c>' * 1 + '</row>' + ' ' * (40 * 1024 * 1024))))
put("xlsx_package", "bad_entity", workbook(sheet('<row r="1"><c r="A1" t="inlineStr"><is><t>&bogus;</t></is></c></row>')))
put("xlsx_package", "deep_nesting", workbook(sheet('<row r="1"><c r="A1">' + '<x>' * 400 + '</x>' * 400 + '</c></row>')))

scanner_seeds = {
    "sheet": sheet(PLAIN_ROWS),
    "shared_strings": SHARED,
    "styles": STYLES,
    "workbook": WORKBOOK,
    "entities_cdata_comments": b'<?xml version="1.0"?><!-- c --><a x="&lt;&#x41;&#66;" y=\'q\'><![CDATA[<raw>]]>t&amp;t<!-- d --><b/></a>',
    "prefixed": b'<x:worksheet xmlns:x="u"><x:sheetData><x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>',
    "utf16": '<?xml version="1.0" encoding="UTF-16"?><a b="چ">ت</a>'.encode("utf-16"),
    "unclosed": b"<a><b></a>",
    "bad_reference": b"<a>&#0;&#xD800;</a>",
    "deep": b"<a>" * 300 + b"</a>" * 300,
}
for name, data in scanner_seeds.items():
    put("xlsx_scanner", name, data)

# ---- sync answers (first byte: how many pieces the second reading takes) ----


def answer(new_to_client, new_to_server="[]"):
    table = ('{"status":0,"name":"CheckGroups","sync_server_date":9,"sync_client_date":1,"new_to_client":' + new_to_client
             + ',"new_to_server":' + new_to_server + ',"deleted":[{"uuid":"gone"}],"warnings":["w},{"],"checksum":"c","duration_ms":1}')
    return ('{"status":0,"tables":[' + table + '],"duration_ms":4}').encode()


rows = ",".join('{"uuid":"u-%d","n":%d,"name":"a},{b","r":%d.5,"z":null,"b":true}' % (i, i, i) for i in range(40))
put("sync_answer", "rows", b"\x02" + answer("[" + rows + "]", '[{"uuid":"a","sync_ver":3}]'))
put("sync_answer", "mixed_elements", b"\x05" + answer('[{"uuid":"a"},1,[{"uuid":"x"}],{"uuid":{"no":1}},{"n":1,"n":2}]'))
put("sync_answer", "escaped_texts", b"\x03" + answer('[{"uuid":"x\\"},{\\"y","t":"\\u00e9\\ud83d\\ude00"},{"uuid":"b"}]'))
put("sync_answer", "truncated", b"\x04" + answer("[" + rows + "]")[:700])
put("sync_answer", "not_an_array", b"\x01" + answer("{}"))
put("sync_answer", "missing_member", b"\x06" + b'{"status":0,"tables":[{"status":0,"name":"T"}]}')
put("sync_answer", "error_answer", b"\x00" + b'{"status":3,"error":" expired ","error_localized":{},"tables":[]}')
