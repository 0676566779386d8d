// Template packages: extraction (fresh folder per version, nothing outside it, no links, size
// caps), listing by display order and category, and reading descriptions.
#include "report/report_template_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace korvel {
namespace {

using Json = nlohmann::ordered_json;

// One member of an archive to build: data is its bytes, and symlink marks it as a Unix symbolic
// link whose target is data.
struct Entry {
    std::string name;
    std::string data;
    bool symlink = false;
};

// Writes a fresh archive at path, replacing any file there, with one member per entry in order.
// Because it uses ASSERT macros, it returns void, and a failed step ends only this helper, not the
// test that calls it.
void makeZip(const QString &path, const std::vector<Entry> &entries)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const Entry &e : entries) {
        // With freep 0 the source does not own the bytes, so the entries and their strings must
        // outlive zip_close, which is when libzip reads them.
        zip_source_t *src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
        const zip_int64_t i = zip_file_add(z, e.name.c_str(), src, ZIP_FL_OVERWRITE);
        ASSERT_GE(i, 0);
        // The Unix mode sits in the upper 16 bits of the external attributes, so S_IFLNK | 0777
        // shifted by 16 makes the member a link.
        if (e.symlink)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    // Nothing is on disk until zip_close writes the archive, so a failure here leaves no usable
    // package.
    ASSERT_EQ(zip_close(z), 0);
}

// The text of an info.json. Extra is pasted right after the id and must begin with a comma:
// info("a", ",\"display_order\":20") gives {"id":"a","display_order":20}.
std::string info(const char *id, const char *extra = "")
{
    return std::string("{\"id\":\"") + id + "\"" + extra + "}";
}

// Packages live in assets and are extracted under target inside docs, so each test starts with
// empty folders.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(assets.isValid() && docs.isValid());
        target = docs.filePath(QStringLiteral("report_templates"));
    }
    // Every call builds a new registry over the same folders. The language callback reads lang at
    // each call, so changing lang later is still seen.
    ReportTemplateRegistry registry() { return ReportTemplateRegistry(assets.path(), [this] { return lang; }, target); }
    QString zip(const char *name) const { return assets.filePath(QLatin1String(name)); }

    QTemporaryDir assets, docs;
    QString target;
    QString lang = QStringLiteral("en");
};

TEST_F(RegistryTest, ExtractsOncePerBuildIntoAFreshFolder)
{
    makeZip(zip("a.zip"), {{"info.json", info("a", ",\"display_order\":20")}, {"template.ejs", "v1"}, {"render_js/old.js", "old"}});
    makeZip(zip("b.zip"), {{"info.json", info("b", ",\"display_order\":5")}, {"template.ejs", "b"}});
    makeZip(zip("C.ZIP"), {{"info.json", info("C")}}); // the rule is ".zip" exactly
    auto r = registry();
    // Asking for a path before any extraction is a logic_error, which is a different failure from
    // the invalid_argument of a bad id below.
    EXPECT_THROW(r.extractedPathFor(QStringLiteral("a")), std::logic_error);
    r.ensureExtractedNow();
    // No package holds version.txt, so the extraction writes it itself.
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/a/version.txt")));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/b/template.ejs")));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/C")));
    EXPECT_EQ(r.extractedPathFor(QStringLiteral("a")), target + QStringLiteral("/a"));
    // An id that climbs out of target is refused as invalid_argument.
    EXPECT_THROW(r.extractedPathFor(QStringLiteral("../x")), std::invalid_argument);

    // Same build: a deleted folder comes back, the others are left alone.
    QDir(target + QStringLiteral("/b")).removeRecursively();
    // The package changes to v2, but this is the same build, so only the deleted folder b is
    // extracted again.
    makeZip(zip("a.zip"), {{"info.json", info("a")}, {"template.ejs", "v2"}});
    r.ensureExtractedNow();
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/b/template.ejs")));
    QFile t(target + QStringLiteral("/a/template.ejs"));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    // Folder a was left alone, so it still holds the v1 text.
    EXPECT_EQ(t.readAll(), "v1");
    t.close();

    // New build: everything again, and no script of the old version survives.
    r.ensureExtractedNow(true);
    // With true, every package is extracted again, so a now holds v2.
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), "v2");
    // The folder is made anew rather than written over, so a file missing from the new package
    // does not linger.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/a/render_js/old.js")));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/a/version.txt")));
}

TEST_F(RegistryTest, RefusesEntriesOutsideTheFolderLinksAndOversizedPackages)
{
    // Each bad member tries a different way out: parent steps, a step back out of a subfolder, an
    // absolute name, and a link to a file outside. Only ok/inner.txt is plain.
    makeZip(zip("evil.zip"), {{"info.json", info("evil")},
                              {"../escaped.txt", "x"},
                              {"sub/../../escaped2.txt", "x"},
                              {"/abs.txt", "x"},
                              {"link", "/etc/passwd", true},
                              {"ok/inner.txt", "fine"}});
    auto r = registry();
    r.ensureExtractedNow();
    const QString folder = target + QStringLiteral("/evil");
    // The plain member is still written, so bad members are skipped rather than failing the
    // package.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/ok/inner.txt")));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/escaped.txt")));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/escaped2.txt")));
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/link")).exists());
    // exists() follows links, so isSymLink() checks that no link itself was left, dangling or not.
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/link")).isSymLink());

    // One byte over the per-entry cap.
    const std::string big(size_t(ReportTemplateRegistry::maxEntryBytes + 1), 'x');
    makeZip(zip("huge.zip"), {{"info.json", info("huge")}, {"big.bin", big}});
    // A member over the cap fails the whole forced run, and nothing of that package is written.
    EXPECT_THROW(r.ensureExtractedNow(true), std::runtime_error);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/huge/big.bin")));

    QFile corrupt(zip("huge.zip"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("not a zip");
    corrupt.close();
    // Bytes that are not an archive also end the run with runtime_error.
    EXPECT_THROW(r.ensureExtractedNow(true), std::runtime_error);
}

TEST_F(RegistryTest, ListsByDisplayOrderAndCategory)
{
    // b below has a fractional order, and c has no order and a category that differs from a's only
    // in case.
    makeZip(zip("a.zip"), {{"info.json", info("a", ",\"display_order\":20,\"categories\":[\"check_group\",\"settlement\"]")}});
    makeZip(zip("b.zip"), {{"info.json", info("b", ",\"display_order\":5.9,\"categories\":[\"check_group\"]")}});
    makeZip(zip("c.zip"), {{"info.json", info("c", ",\"categories\":[\"Check_group\"]")}});
    auto r = registry();
    r.ensureExtractedNow();
    // A folder with no package behind it is not listed: getAll still reports three.
    QDir().mkpath(target + QStringLiteral("/leftover"));
    const auto all = r.getAll();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, QStringLiteral("b"));
    // 5.9 is read as 5, so the fraction is dropped, not rounded.
    EXPECT_EQ(all[0].displayOrder, 5);
    EXPECT_EQ(all[1].id, QStringLiteral("a"));
    // c has no display_order, gets 1000, and sorts last.
    EXPECT_EQ(all[2].displayOrder, 1000);
    // Only a and b match, so c's "Check_group" does not count: category matching is
    // case-sensitive.
    EXPECT_EQ(r.getByCategory(QStringLiteral("check_group")).size(), 2u);
    EXPECT_EQ(r.getByCategory(QStringLiteral("settlement")).size(), 1u);
    EXPECT_TRUE(r.getByCategory(QStringLiteral("invoice_group")).empty());

    // One unreadable description fails the whole listing.
    QFile bad(target + QStringLiteral("/c/info.json"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The id is a number, where a string is needed.
    bad.write("{\"id\": 7}");
    bad.close();
    // One bad description makes the whole listing throw rather than skipping that template.
    EXPECT_THROW(r.getAll(), ReportTemplateFormatError);
}

TEST(ReportTemplateModelTest, ResolvesLocalizedTexts)
{
    struct Case {
        const char *json;
        const char *language;
        const char *expected;
    };
    // A plain string serves every language. An object gives the asked language, else "en", else
    // the one entry it has. A non-text value gives an empty title.
    const std::vector<Case> cases = {
        {R"("Report")", "fa", "Report"},
        {R"({"fa":"گزارش","en":"Report"})", "en", "Report"},
        {R"({"fa":"گزارش","en":"Report"})", "de", "Report"},
        {R"({"fa":"گزارش","en":"Report"})", "fa", "گزارش"},
        {R"({"fa":"گزارش"})", "en", "گزارش"},
        {R"({"en":""})", "en", ""},
        {R"(12)", "en", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        QString lang = QString::fromLatin1(c.language);
        // The case's JSON becomes the title of a minimal model. lang is captured by reference and
        // read when title() runs.
        const auto m = ReportTemplateModel::fromJson(Json::parse(std::string(R"({"id":"x","title":)") + c.json + "}"),
                                                     [&] { return lang; });
        EXPECT_EQ(m.title(), QString::fromUtf8(c.expected));
    }
    EXPECT_TRUE(LocalizedText::fromJson(Json("x")).isSingleLanguage());
    EXPECT_EQ(LocalizedText::fromJson(Json::parse(R"({"fa":"a","en":"b"})")).toString(), QStringLiteral("LocalizedText(fa, en)"));
    // A text made of one empty string is written back as null.
    EXPECT_TRUE(LocalizedText::fromJson(Json("")).toJson().is_null());
}

TEST(ReportTemplateModelTest, ReadsAndWritesFilterParameters)
{
    QString lang = QStringLiteral("fa");
    const Json in = Json::parse(R"({"id":"t","title":"T","exports":[{"title":"PDF","key":"pdf"}],"filter_params":[
        {"id":"s","type":"switch","title":{"fa":"روشن","en":"On"}},
        {"id":"n","type":"numeric"},
        {"id":"g","type":"group_checkbox","items":[{"id":"o1","title":{"en":"One"}}]},
        {"id":"r","type":"group_radio","items":[{"title":"x","items":[{"id":"z","type":"textfield_input","hint":{"fa":"راهنما"}}]}]},
        {"id":"l","type":"list","items":[{"value":"v","index":2.7}],"query":"SELECT 1"},
        {"id":"d","type":"datepicker"}]})");
    const auto m = ReportTemplateModel::fromJson(in, [&] { return lang; });
    // One parameter of each of the six types, nested radio items included, all parse.
    ASSERT_EQ(m.filterParams.size(), 6u);
    const Json out = m.toJson();
    // With lang "fa", the title resolves to the fa text. The missing required and default_value
    // are filled in as false.
    EXPECT_EQ(out["filter_params"][0], Json::parse(R"({"id":"s","type":"switch","title":"روشن","required":false,"default_value":false})"));
    // A numeric parameter gets "%s" as its default mask.
    EXPECT_EQ(out["filter_params"][1]["mask"], "%s");
    // An item without a value takes its id as value, and checked defaults to false.
    EXPECT_EQ(out["filter_params"][2]["items"][0], Json::parse(R"({"id":"o1","value":"o1","title":"One","checked":false})"));
    // A radio item with neither id nor value gets an empty value.
    EXPECT_EQ(out["filter_params"][3]["items"][0]["value"], "");
    EXPECT_EQ(out["filter_params"][3]["items"][0]["items"][0]["hint"], "راهنما");
    // An index of 2.7 is written as 2.
    EXPECT_EQ(out["filter_params"][4]["items"][0]["index"], 2);
    // A datepicker has date chips switched on by default.
    EXPECT_EQ(out["filter_params"][5]["has_date_chips_suggestion"], true);
    EXPECT_EQ(out["exports"][0]["key"], "pdf");

    // try/catch is used so the message can be checked as well. Type names are case-sensitive, so
    // "Switch" is unknown.
    try {
        ReportFilterParam::fromJson(Json::parse(R"({"type":"Switch"})"));
        FAIL();
    } catch (const ReportTemplateFormatError &e) {
        EXPECT_STREQ(e.what(), "Unknown ReportFilterType: Switch");
    }
    // Without a type the parameter is refused, as are an export without a key and papers given as
    // a string.
    EXPECT_THROW(ReportFilterParam::fromJson(Json::parse(R"({"id":"x"})")), ReportTemplateFormatError);
    EXPECT_THROW(ReportTemplateModel::fromJson(Json::parse(R"({"id":"x","exports":[{"title":"a"}]})"), {}), ReportTemplateFormatError);
    EXPECT_THROW(ReportTemplateModel::fromJson(Json::parse(R"({"id":"x","papers":"a4"})"), {}), ReportTemplateFormatError);
}

} // namespace
} // namespace korvel
