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
            z.writestr(name, data)
    return b.getvalue()


put("backup_extractor", "full_backup", zipped([("backup/Data.SQLITE3", legacy), ("backup/Images.zip", zipped([("1.jpg", b"x")])),
                                               ("prefs/settings.xml", xml)]))
put("backup_extractor", "plain_database", legacy)
put("backup_extractor", "no_database", zipped([("settings.xml", xml)]))
put("backup_extractor", "zip_bomb_database", zipped([("data.db", b"\0" * (30 * 1024 * 1024))]))
full = zipped([("backup/Data.SQLITE3", legacy)])
put("backup_extractor", "truncated_zip", full[: len(full) // 2])
put("backup_extractor", "header_only", b"PK\x03\x04")
