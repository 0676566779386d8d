// Rendering our own template packages into "preview.html": every print category, in both
// languages, with the records, each group's raas date and the totals; and the render's edges.
#include "calculators/cheque_raas_calculator.h"
#include "calculators/factor_raas_calculator.h"
#include "core/database/dao/group_fixture.h"
#include "core/workspace/workspace_test_support.h"
#include "database/dao/check_group_dao.h"
#include "database/dao/invoice_group_dao.h"
#include "global/raas_settings.h"
#include "report/js_runtime.h"
#include "generated/l10n.h"
#include "report/report_builder_kit.h"
#include "utils/jalali_date.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QElapsedTimer>
#include <sys/stat.h>

namespace korvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Replaces each ASCII digit with the Extended Arabic-Indic digit at the same offset from U+06F0,
// e.g. "2024" becomes "۲۰۲۴". Other characters are left as they are.
QString persianDigits(QString s)
{
    for (int d = 0; d < 10; ++d)
        s.replace(QChar(u'0' + d), QChar(0x06F0 + d));
    return s;
}

// Returns the whole file decoded as UTF-8, or an empty string when the file can't be opened;
// callers treat empty as "not rendered".
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Builds a ReportBuilderKit over the bundled templates with a temporary documents folder and
// starts its server. Every test then works on two seeded cheque groups and two seeded invoice
// groups.
class ReportRenderTest : public GroupDaoTest {
protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        ASSERT_TRUE(docs.isValid());
        // The language callback reads the member on each call, so a test switches languages by
        // assigning language before it renders.
        kit = std::make_unique<ReportBuilderKit>(QStringLiteral(KORVEL_DATA_DIR "/assets/templates"), docs.path(),
                                                 [this] { return language; });
        // Setup stops here if the templates can't be prepared, because later steps read files from
        // the registry's extracted folders.
        ASSERT_TRUE(await(kit->ensureTemplatesReady(true)));
        // Port 0 lets the system choose a free port; tests read the address back through baseUrl.
        ASSERT_TRUE(kit->startServer(0));
        // Seeded totals are: cg1 1,000,000 + 3,000,000 = 4,000,000; cg2 2,500,000; ig1 2,000,000 +
        // 6,000,000 = 8,000,000; ig2 1,500,000. The angle brackets in cg1's name test HTML
        // escaping.
        addChequeGroup(QStringLiteral("cg1"), QStringLiteral("Cheques <Alpha>"));
        addCheque(QStringLiteral("cg1"), QStringLiteral("c1"), 1000000, day(10), false, QStringLiteral("first"));
        addCheque(QStringLiteral("cg1"), QStringLiteral("c2"), 3000000, day(30));
        addChequeGroup(QStringLiteral("cg2"), QStringLiteral("Cheques Beta"));
        addCheque(QStringLiteral("cg2"), QStringLiteral("c3"), 2500000, day(40));
        addInvoiceGroup(QStringLiteral("ig1"), QStringLiteral("Invoices Gamma"));
        addInvoice(QStringLiteral("ig1"), QStringLiteral("i1"), 2000000, day(0), 10);
        addInvoice(QStringLiteral("ig1"), QStringLiteral("i2"), 6000000, day(20), 30);
        addInvoiceGroup(QStringLiteral("ig2"), QStringLiteral("Invoices Delta"));
        addInvoice(QStringLiteral("ig2"), QStringLiteral("i3"), 1500000, day(5), 0);
    }
    void TearDown() override
    {
        // The kit is destroyed first, so it no longer exists when the base fixture's teardown
        // runs.
        kit.reset();
        GroupDaoTest::TearDown();
    }

    // Returns the first template the registry lists for the category. An unknown category records
    // a failure and returns a default model, so the test fails instead of crashing.
    ReportTemplateModel templateFor(const char *category)
    {
        const auto list = kit->registry().getByCategory(QLatin1String(category));
        EXPECT_FALSE(list.empty()) << category;
        return list.empty() ? ReportTemplateModel{} : list.front();
    }

    // Renders with the default print config and its second profile, then checks that the returned
    // URL is the server's /preview.html. It returns the file written into the template's extracted
    // folder.
    QString render(const char *category, TemplateDataModel data, const QString &title = {})
    {
        ReportRenderRequest r;
        r.templateModel = templateFor(category);
        r.data = std::move(data);
        r.config = ReportPrintConfig::defaultRecord();
        // at(1) throws if the default record holds fewer than two profiles.
        r.selectedProfile = r.config->profiles.at(1);
        r.reportTitle = title;
        const QString url = await(kit->renderTemplate(r));
        EXPECT_EQ(url, *kit->server().baseUrl() + QStringLiteral("/preview.html"));
        return readFile(kit->registry().extractedPathFor(r.templateModel.id) + QStringLiteral("/preview.html"));
    }

    // Builds the expected date text. In fa it is Jalali year/month/day with zero-padded month and
    // day, in Persian digits; in any other language it is Gregorian yyyy/MM/dd.
    QString dateText(qint64 ms) const
    {
        if (language == QLatin1String("fa")) {
            const JalaliDate j = JalaliDate::fromMsecsSinceEpoch(ms);
            return persianDigits(QStringLiteral("%1/%2/%3").arg(j.year()).arg(j.month(), 2, 10, QLatin1Char('0')).arg(j.day(), 2, 10, QLatin1Char('0')));
        }
        return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy/MM/dd"));
    }
    // Builds the expected amount text: English digit grouping, so 4000000 becomes "4,000,000", and
    // "۴,۰۰۰,۰۰۰" in fa.
    QString money(qint64 v) const
    {
        const QString s = QLocale(QLocale::English).toString(v);
        return language == QLatin1String("fa") ? persianDigits(s) : s;
    }
    // The calculators read the same rows and settings the report uses, so expected dates follow
    // the calculation instead of being hard-coded.
    ChequeRaasCalculator chequeRaas(const QString &uuid) const
    {
        return ChequeRaasCalculator(CheckGroupDao(db).getCheckGroupsWithChecksById(uuid), RaasSettings::chequeRoundType());
    }
    FactorRaasCalculator invoiceRaas(const QString &uuid) const
    {
        return FactorRaasCalculator::fromInvoiceGroup(InvoiceGroupDao(db).getFactorGroupsWithFactorsById(uuid),
                                                      RaasSettings::factorOptions());
    }

    QTemporaryDir docs;
    QString language = QStringLiteral("fa");
    std::unique_ptr<ReportBuilderKit> kit;
};

// Runs once for each category name listed in INSTANTIATE_TEST_SUITE_P below.
class EveryCategory : public ReportRenderTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(EveryCategory, RendersRecordsRaasAndTotalsInBothLanguages)
{
    const QString category = QLatin1String(GetParam());
    // Each category is rendered twice, once per language, through the callback that reads
    // language.
    for (const QString lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        SCOPED_TRACE(lang.toStdString());
        language = lang;
        QString html;
        if (category == QLatin1String("check_group")) {
            html = render(GetParam(), {{QStringLiteral("cg1")}, Json::object()});
            const auto raas = chequeRaas(QStringLiteral("cg1"));
            // Day 25 is what an amount-weighted mean gives for cg1: (10×1,000,000 + 30×3,000,000)
            // / 4,000,000 = 25.
            EXPECT_EQ(raas.headDate(), day(25));
            EXPECT_TRUE(html.contains(dateText(raas.headDate())));
            EXPECT_TRUE(html.contains(money(4000000)));
            EXPECT_TRUE(html.contains(money(1000000)) && html.contains(money(3000000)));
            EXPECT_TRUE(html.contains(dateText(day(10))));
            EXPECT_TRUE(html.contains(QStringLiteral("Cheques &lt;Alpha&gt;"))); // escaped, not markup
            // A single-group page holds only the selected group.
            EXPECT_FALSE(html.contains(QStringLiteral("Cheques Beta")));
        } else if (category == QLatin1String("check_group_list")) {
            html = render(GetParam(), {{QStringLiteral("cg2"), QStringLiteral("cg1")}, Json::object()});
            // The list follows the order of the given ids, cg2 first, not the order in which the
            // groups were inserted.
            EXPECT_LT(html.indexOf(QStringLiteral("Cheques Beta")), html.indexOf(QStringLiteral("Cheques &lt;Alpha&gt;")));
            EXPECT_TRUE(html.contains(dateText(chequeRaas(QStringLiteral("cg1")).headDate())));
            EXPECT_TRUE(html.contains(dateText(chequeRaas(QStringLiteral("cg2")).headDate())));
            // The grand total 4,000,000 + 2,500,000 = 6,500,000 must come right after the
            // grand-total element's opening tag.
            EXPECT_TRUE(html.contains(QStringLiteral("grand-total\">") + money(6500000)));
        } else if (category == QLatin1String("invoice_group")) {
            html = render(GetParam(), {{QStringLiteral("ig1")}, Json::object()});
            const auto raas = invoiceRaas(QStringLiteral("ig1"));
            // A zero head date would leave the date checks below without meaning.
            ASSERT_NE(raas.headDate(), 0);
            // This assumes ig1's mean invoice date and its raas day differ, so only the raas day
            // may appear on the page.
            EXPECT_FALSE(html.contains(dateText(raas.averageDate()))); // the raas day, not the mean invoice date
            EXPECT_TRUE(html.contains(dateText(raas.headDate())));
            // 8,000,000 is ig1's total; 6,000,000 is the larger invoice.
            EXPECT_TRUE(html.contains(money(8000000)));
            EXPECT_TRUE(html.contains(money(6000000)));
        } else if (category == QLatin1String("invoice_group_list")) {
            html = render(GetParam(), {{QStringLiteral("ig1"), QStringLiteral("ig2")}, Json::object()});
            EXPECT_TRUE(html.contains(QStringLiteral("Invoices Gamma")) && html.contains(QStringLiteral("Invoices Delta")));
            EXPECT_TRUE(html.contains(dateText(invoiceRaas(QStringLiteral("ig2")).headDate())));
            // The grand total is 8,000,000 + 1,500,000 = 9,500,000.
            EXPECT_TRUE(html.contains(QStringLiteral("grand-total\">") + money(9500000)));
        } else {
            // The settlement page pairs cg1 with ig1. Both raas days, both totals and the 125000
            // interest must appear on it.
            html = render(GetParam(), TemplateDataModel::settlement(QStringLiteral("cg1"), QStringLiteral("ig1"), 2.5, 125000, 17));
            EXPECT_TRUE(html.contains(dateText(chequeRaas(QStringLiteral("cg1")).headDate())));
            EXPECT_TRUE(html.contains(dateText(invoiceRaas(QStringLiteral("ig1")).headDate())));
            EXPECT_TRUE(html.contains(QStringLiteral("settlement-interest\">") + money(125000)));
            EXPECT_TRUE(html.contains(money(4000000)) && html.contains(money(8000000)));
        }
        // Direction, the chosen (second) business profile and the bundled font.
        EXPECT_TRUE(html.contains(lang == QLatin1String("fa") ? QStringLiteral("dir=\"rtl\"") : QStringLiteral("dir=\"ltr\"")));
        // The phone number and the thank-you line come from the default config's second profile.
        EXPECT_TRUE(html.contains(QStringLiteral("09112223344")));
        EXPECT_TRUE(html.contains(QStringLiteral("با تشکر از شما")));
        // The served folder must also hold the bundled font and the render scripts, not only the
        // page.
        const QString folder = kit->server().basePath().value();
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/fonts/vazirmatn-arabic-400-normal.woff2")));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/render_js/00_ejs.min.js")));
    }
}

// The final else branch above handles "settlement", the only name not matched before it.
INSTANTIATE_TEST_SUITE_P(Categories, EveryCategory,
                         ::testing::Values("check_group", "check_group_list", "invoice_group", "invoice_group_list", "settlement"));

// The pages of a small ledger, every category in both languages, byte for byte as committed in
// golden/: how the data reaches the page may change, the page may not. A group with interest, a
// payee, an inactive and a deleted cheque and a fraction; one without cheques; one without a raas
// (no start date); a deleted group; an unknown id; ids in an order of their own. With
// KORVEL_WRITE_REPORT_GOLDEN set the files are written instead of compared.
TEST_F(ReportRenderTest, PagesOfASmallLedgerStayTheSame)
{
    // cg3 combines a payee with quotes, an interest rate and a description, all of which must be
    // escaped or printed in the golden pages.
    addChequeGroup(QStringLiteral("cg3"), QStringLiteral("Third & last"), [](CheckGroupsEntityCompanion &g) {
        g.payee = QStringLiteral("Payee \"Co\"");
        g.interestPercent = 2.5;
        g.description = QStringLiteral("Group note");
    });
    // c4 has a fractional amount; c7 falls on the same day as c4.
    addCheque(QStringLiteral("cg3"), QStringLiteral("c4"), 1234567.5, day(3), false, QStringLiteral("fraction"));
    addCheque(QStringLiteral("cg3"), QStringLiteral("c5"), 7000000, day(90), false, QStringLiteral("inactive"));
    addCheque(QStringLiteral("cg3"), QStringLiteral("c6"), 9000000, day(60), true, QStringLiteral("deleted"));
    addCheque(QStringLiteral("cg3"), QStringLiteral("c7"), 500000, day(3), false, QStringLiteral("same day"));
    // Sets is_active to true for every cg3 cheque except c5, so c5 is the only inactive one.
    db->update(QStringLiteral("UPDATE \"CheckDetails\" SET \"is_active\" = (\"uuid\" <> 'c5') WHERE \"check_group_id\" = 'cg3'"));
    addChequeGroup(QStringLiteral("cg4"), QStringLiteral("Empty group"));
    // Clearing offsetDate leaves cg5 without a start date, so its raas can't be computed.
    addChequeGroup(QStringLiteral("cg5"), QStringLiteral("No start"), [](CheckGroupsEntityCompanion &g) { g.offsetDate = std::nullopt; });
    addCheque(QStringLiteral("cg5"), QStringLiteral("c8"), 100000, day(12));
    addChequeGroup(QStringLiteral("cgDeleted"), QStringLiteral("Deleted group"));
    addCheque(QStringLiteral("cgDeleted"), QStringLiteral("c9"), 100000, day(12));
    // cgDeleted is marked deleted only after its cheque is added, so the group still has rows.
    db->update(QStringLiteral("UPDATE \"CheckGroups\" SET \"is_deleted\" = 1 WHERE \"uuid\" = 'cgDeleted'"));
    addInvoiceGroup(QStringLiteral("ig3"), QStringLiteral("Invoices <Epsilon>"), [](InvoiceGroupsEntityCompanion &g) {
        g.payee = QStringLiteral("Buyer");
        g.description = QStringLiteral("Monthly terms");
    });
    addInvoice(QStringLiteral("ig3"), QStringLiteral("i4"), 4200000.25, day(7), 2);
    // Only i4 gets the monthly settlement type.
    db->update(QStringLiteral("UPDATE \"InvoiceDetails\" SET \"settlement_type\" = 'monthly' WHERE \"uuid\" = 'i4'"));
    addInvoice(QStringLiteral("ig3"), QStringLiteral("i5"), 800000, day(9), 15, true);
    addInvoiceGroup(QStringLiteral("ig4"), QStringLiteral("Invoices empty"));

    // The ids are out of order and include an unknown id, an empty group and a deleted group; the
    // golden pages record how each one is printed.
    const QStringList cheques = {QStringLiteral("cg3"), QStringLiteral("cg1"), QStringLiteral("unknown"), QStringLiteral("cg4"),
                                 QStringLiteral("cg5"), QStringLiteral("cgDeleted"), QStringLiteral("cg2")};
    const QStringList invoices = {QStringLiteral("ig2"), QStringLiteral("ig3"), QStringLiteral("unknown"),
                                  QStringLiteral("ig4"), QStringLiteral("ig1")};
    // Each entry names a category, its data and the golden file stem. With two languages this
    // gives ten files named <stem>_<lang>.html.
    const struct {
        const char *category;
        TemplateDataModel data;
        const char *file;
    } pages[] = {
        {"check_group", {{QStringLiteral("cg3")}, Json::object()}, "check_group"},
        {"check_group_list", {cheques, Json::object()}, "check_group_list"},
        {"invoice_group", {{QStringLiteral("ig3")}, Json::object()}, "invoice_group"},
        {"invoice_group_list", {invoices, Json::object()}, "invoice_group_list"},
        {"settlement", TemplateDataModel::settlement(QStringLiteral("cg3"), QStringLiteral("ig3"), 2.5, 125000, 17), "settlement"},
    };
    // Setting the variable, even to an empty value, switches the test from comparing to writing.
    const bool write = qEnvironmentVariableIsSet("KORVEL_WRITE_REPORT_GOLDEN");
    for (const QString lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        language = lang;
        for (const auto &page : pages) {
            SCOPED_TRACE(std::string(page.file) + " " + lang.toStdString());
            ReportRenderRequest r;
            r.templateModel = templateFor(page.category);
            r.data = page.data;
            r.config = ReportPrintConfig::defaultRecord();
            // With the date and time turned off, the page no longer depends on when the test runs.
            r.config->hasDate = false; // no clock on the page
            r.config->hasTime = false;
            r.selectedProfile = r.config->profiles.at(1);
            await(kit->renderTemplate(r));
            const QString html = readFile(kit->registry().extractedPathFor(r.templateModel.id) + QStringLiteral("/preview.html"));
            // ASSERT ends the whole test at the first empty page.
            ASSERT_FALSE(html.isEmpty());
            const QString golden = QStringLiteral(KORVEL_SOURCE_DIR "/tests/core/report/golden/%1_%2.html")
                                       .arg(QLatin1String(page.file), lang);
            // Write mode overwrites the golden file and skips the comparison for this page.
            if (write) {
                QFile out(golden);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(html.toUtf8());
                continue;
            }
            const QString expected = readFile(golden);
            // A missing golden file fails and reports its path.
            ASSERT_FALSE(expected.isEmpty()) << golden.toStdString();
            EXPECT_EQ(html, expected);
        }
    }
}

TEST_F(ReportRenderTest, ContextCarriesTheChosenProfileAndTheMetadata)
{
    language = QStringLiteral("en");
    // A local copy, so the test can pass the default record and its second profile separately.
    ReportPrintConfig config = ReportPrintConfig::defaultRecord();
    ReportRenderMeta meta;
    // This dotted build number yields "10000000" below, while the digits-only number set later
    // passes through unchanged.
    meta.buildNumber = QStringLiteral("5.2.0");
    // A title of blanks becomes null; a non-blank title is kept without trimming.
    meta.customTitle = QStringLiteral("   ");
    meta.languageCode = QStringLiteral("en");
    meta.accessToken = QStringLiteral("t");
    PrintProfileModel options;
    options.paper = QStringLiteral("a5");
    const Json c = ReportRenderEngine::buildContext(ReportRenderEngine::buildDataEnvelope({QStringLiteral("x")}), meta, config,
                                                    config.profiles.at(1), options, templateFor("check_group"));
    // Only the chosen profile reaches the context, renumbered to id 0.
    EXPECT_EQ(c["print_config"]["profiles"].size(), 1u);
    EXPECT_EQ(c["print_config"]["profiles"][0]["id"], 0);
    EXPECT_EQ(c["print_config"]["profiles"][0]["profile_name"], "پروفایل دو");
    EXPECT_EQ(c["_meta"]["app_version"], "10000000");
    EXPECT_TRUE(c["_meta"]["custom_title"].is_null());
    // en maps to Gregorian dates, Latin digits and left-to-right text; fa maps to Jalali dates,
    // local digits and right-to-left text.
    EXPECT_EQ(c["_meta"]["l10n"], Json::parse(R"({"locale":"en","calendar":"gregorian","numerals":"latin","direction":"ltr"})"));
    EXPECT_EQ(c["_meta"]["selected_paper"], "a5");
    EXPECT_EQ(c["template_info"]["title"], "Cheques and raas");
    EXPECT_EQ(reportL10n(QStringLiteral("fa")), Json::parse(R"({"locale":"fa","calendar":"jalali","numerals":"local","direction":"rtl"})"));
    meta.buildNumber = QStringLiteral("50020000");
    meta.customTitle = QStringLiteral(" My title ");
    const Json m = meta.toJson(options);
    EXPECT_EQ(m["app_version"], "50020000");
    EXPECT_EQ(m["custom_title"], " My title ");
    // No configuration and no choice: the empty default profile.
    const Json d = ReportRenderEngine::buildContext(Json::object(), meta, ReportPrintConfig{}, std::nullopt, options,
                                                    templateFor("check_group"));
    EXPECT_EQ(d["print_config"]["profiles"][0]["profile_name"], "");
    EXPECT_EQ(d["print_config"]["has_date"], true);
    EXPECT_EQ(d["print_config"]["has_time"], false);
}

TEST_F(ReportRenderTest, CompilesEjsLiterallyAndFailsOnEmptyOrBrokenTemplates)
{
    // Uses the EJS bundle from an extracted template as the only script.
    const QString ejs = readFile(kit->registry().extractedPathFor(QStringLiteral("korvel_cheque_group")) +
                                 QStringLiteral("/render_js/00_ejs.min.js"));
    ASSERT_FALSE(ejs.isEmpty());
    // The backtick, backslash and ${d} come out unchanged, so the template text isn't evaluated as
    // a JS template literal; only the <%= %> tag is filled from the context.
    const QString out = await(ReportRenderEngine::compileEjs(QStringLiteral(R"({"n":"x"})"),
                                                             QStringLiteral("a`b\\c${d}<%= n %>"), {ejs}));
    EXPECT_EQ(out, QStringLiteral("a`b\\c${d}x"));
    try {
        // A template whose output is empty must throw instead of returning an empty page.
        await(ReportRenderEngine::compileEjs(QStringLiteral("{}"), QStringLiteral("<% if (false) { %>x<% } %>"), {ejs}));
        FAIL() << "an empty page must fail";
    } catch (const ReportRenderException &e) {
        EXPECT_STREQ(e.what(), "ReportRenderException: EJS render produced empty output.");
    }
    // A script error during rendering (an undefined variable) also throws.
    EXPECT_THROW(await(ReportRenderEngine::compileEjs(QStringLiteral("{}"), QStringLiteral("<%= missing.x %>"), {ejs})),
                 ReportRenderException);
    // With no scripts there is no ejs to call, and the call throws.
    EXPECT_THROW(await(ReportRenderEngine::compileEjs(QStringLiteral("{}"), QStringLiteral("x"), {})), ReportRenderException);
}

// The page crosses from the script as it is, whatever characters it holds; a value that is not
// text is refused.
TEST_F(ReportRenderTest, TakesThePageTextAsItIsAndRefusesOtherValues)
{
    // The page holds a quote, a backslash, U+2028, a character outside the BMP, Persian digits and
    // a NUL, and all of them must come back unchanged.
    const QString page = QStringLiteral("<p>\"q\" \\ \u2028 \U0001F600 ۱۲۳") + QChar(0) + QStringLiteral("tail</p>");
    // Stands in for the EJS bundle: a render that resolves to the given JS expression.
    const auto rendering = [](const QString &result) {
        return QStringLiteral("var ejs = { render: function (t, d) { return Promise.resolve(%1); } };").arg(result);
    };
    const QString asText = await(ReportRenderEngine::compileEjs(
        QStringLiteral("{}"), QStringLiteral("x"), {rendering(JsRuntime::scriptString(page))}));
    EXPECT_EQ(asText, page);
    // A boxed String object is accepted and returned as its text.
    EXPECT_EQ(await(ReportRenderEngine::compileEjs(QStringLiteral("{}"), QStringLiteral("x"), {rendering(QStringLiteral("new String('boxed')"))})),
              QStringLiteral("boxed"));
    // A number, undefined and a plain object are each refused with the same message.
    for (const QString &value : {QStringLiteral("42"), QStringLiteral("undefined"), QStringLiteral("({page: 'x'})")}) {
        try {
            await(ReportRenderEngine::compileEjs(QStringLiteral("{}"), QStringLiteral("x"), {rendering(value)}));
            ADD_FAILURE() << "a render that returns " << value.toStdString() << " must fail";
        } catch (const ReportRenderException &e) {
            EXPECT_STREQ(e.what(), "ReportRenderException: EJS render returned a value that is not text.");
        }
    }
}

TEST_F(ReportRenderTest, FetchBridgeDeliversAnswersAndFailures)
{
    QHttpServer upstream;
    upstream.route("/hello", [] { return QHttpServerResponse("text/plain", "سلام"); });
    upstream.route("/gone", [] { return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound); });
    // Port 0 lets the system choose a free port; listen returns the chosen one.
    const quint16 port = upstream.listen(QHostAddress::LocalHost, 0);
    const QString ejs = readFile(kit->registry().extractedPathFor(QStringLiteral("korvel_cheque_group")) +
                                 QStringLiteral("/render_js/00_ejs.min.js"));
    const QString context = QStringLiteral(R"({"base":"http://127.0.0.1:%1"})").arg(port);
    // The scriptlets use await, so the render runs asynchronously. The third fetch goes to a port
    // nothing in the test listens on, so it is expected to reject.
    const QString tpl = QStringLiteral(
        "<% var a = await fetch(base + '/hello'); var b = await fetch(base + '/gone'); var c; "
        "try { await fetch('http://127.0.0.1:1/x'); c = 'ok'; } catch (e) { c = 'failed'; } %>"
        "<%= a.status %>:<%= await a.text() %>|<%= b.status %>|<%= c %>");
    ReportRenderTimings timings;
    // The UTF-8 body is decoded, a 404 still resolves with its status, and only the connection
    // failure rejects.
    EXPECT_EQ(await(ReportRenderEngine::compileEjs(context, tpl, {ejs}, &timings)), QStringLiteral("200:سلام|404|failed"));
    // All three requests are counted, including the one that failed.
    EXPECT_EQ(timings.requests, 3);
}

// The bridge's time-out is for a request that stopped moving: an answer that keeps coming for
// longer than the time-out arrives whole; one whose server goes silent fails with a plain error.
TEST_F(ReportRenderTest, FetchBridgeTimesOutAStalledRequestNotASlowAnswer)
{
    constexpr int stallMs = 300;
    QTcpServer upstream;
    ASSERT_TRUE(upstream.listen(QHostAddress::LocalHost, 0));
    std::vector<std::unique_ptr<QTimer>> trickles;
    // Serves each connection: waits for a complete request head, answers only once, and answers
    // only /trickle.
    QObject::connect(&upstream, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = upstream.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &trickles] {
            const QByteArray head = socket->peek(4096);
            // peek leaves the bytes in the socket, so the head builds up across readyRead calls
            // until the blank line arrives.
            if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            // The property stops a second answer when more data arrives on the same socket.
            socket->setProperty("answered", true);
            if (!head.startsWith("GET /trickle"))
                return; // silent: neither head nor body ever comes
            // Twelve pieces 100 ms apart: four times the time-out from first to last byte.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 24\r\nConnection: close\r\n\r\n");
            // The vector owns the timers so they outlive this handler; they last until the test
            // ends.
            auto timer = std::make_unique<QTimer>();
            timer->setInterval(100);
            // Each tick writes two bytes. After twelve ticks (24 bytes, the Content-Length) the
            // timer stops and the connection closes, about 1200 ms after the head.
            QObject::connect(timer.get(), &QTimer::timeout, socket, [socket, t = timer.get(), sent = 0]() mutable {
                socket->write("ab");
                if (++sent == 12) {
                    t->stop();
                    socket->disconnectFromHost();
                }
            });
            timer->start();
            trickles.push_back(std::move(timer));
        });
    });
    JsRuntime runtime;
    // stallMs becomes the bridge's time-out; the returned dispose is called at the end of the
    // test.
    const auto dispose = enableReportFetch(runtime, nullptr, stallMs);
    QStringList results;
    // Each call to report() from the script adds its first argument to results.
    runtime.setFunction(QStringLiteral("report"), [&](const QStringList &args) { results << args.value(0); });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(upstream.serverPort());
    QElapsedTimer clock;
    clock.start();
    // One request goes through fetch and the other through XMLHttpRequest, so both paths of the
    // bridge are covered.
    const auto started = runtime.evaluate(
        QStringLiteral("fetch('%1/trickle').then(function (r) { return r.text(); }).then(function (t) { report('trickle ' + t); },"
                       " function (e) { report('trickle failed'); });"
                       "var x = new XMLHttpRequest(); x.open('GET', '%1/stall');"
                       "x.onerror = function () { report('stall failed'); }; x.onload = function () { report('stall loaded'); };"
                       "x.send();")
            .arg(base));
    ASSERT_TRUE(started.ok) << started.error.toStdString();
    // Runs the event loop for up to 10 s until both results are in.
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 10000);
    // The silent request fails about 300 ms in, before the 1200 ms trickle ends, so its result
    // comes first.
    EXPECT_EQ(results.at(0), QStringLiteral("stall failed"));
    EXPECT_GE(clock.elapsed(), 1000); // the trickle outlived the time-out several times over
    // The trickled answer arrives whole: all twelve "ab" pieces.
    EXPECT_EQ(results.at(1), QStringLiteral("trickle ") + QString(QStringLiteral("ab")).repeated(12));
    dispose();
}

// A selection beyond what the page can carry is refused before the render starts, with the
// catalogue's message in the interface language; at the limits it renders.
TEST_F(ReportRenderTest, RefusesASelectionTooLargeForOneReportBeforeRendering)
{
    // cg1: two live cheques ("first" is 5 bytes of description); cg2: one; ig1: two invoices.
    const QStringList ids = {QStringLiteral("cg1"), QStringLiteral("cg2"), QStringLiteral("ig1")};
    // Counts the groups, their live rows and their description bytes, from the database, without
    // rendering.
    const ReportSelectionSize size = ReportBuilderKit::measureSelection(*db, ids);
    EXPECT_EQ(size.records, 3);
    EXPECT_EQ(size.rows, 5);
    EXPECT_EQ(size.descriptionBytes, 5);
    const struct {
        ReportSelectionLimits limits;
        bool renders;
    } cases[] = {
        {{.maxRecords = 3, .maxRows = 5, .maxAnswerBytes = 5 * ReportSelectionLimits::rowBytes + 5}, true},
        {{.maxRecords = 2, .maxRows = 5, .maxAnswerBytes = 1 << 20}, false},
        {{.maxRecords = 3, .maxRows = 4, .maxAnswerBytes = 1 << 20}, false},
        {{.maxRecords = 3, .maxRows = 5, .maxAnswerBytes = 5 * ReportSelectionLimits::rowBytes + 4}, false},
    };
    // The page is removed before each case, so its existence afterwards proves a new render.
    const QString page = kit->registry().extractedPathFor(templateFor("check_group_list").id) + QStringLiteral("/preview.html");
    for (const auto &c : cases) {
        // The trace label encodes records and rows, e.g. 3005 for 3 records and 5 rows.
        SCOPED_TRACE(c.limits.maxRecords * 1000 + c.limits.maxRows);
        QFile::remove(page);
        kit->setSelectionLimits(c.limits);
        ReportRenderRequest r;
        r.templateModel = templateFor("check_group_list");
        r.data = {ids, Json::object()};
        if (c.renders) {
            EXPECT_FALSE(await(kit->renderTemplate(r)).isEmpty());
            EXPECT_TRUE(QFile::exists(page));
            continue;
        }
        // Each render issues a new access token (see the last test), so an unchanged token shows
        // no render began.
        const QString tokenBefore = kit->server().accessToken();
        for (const auto &[lang, text] :
             {std::pair{"en", "This selection is too large for one report (3 groups, 5 rows). Print it in smaller parts."},
              std::pair{"fa", "این انتخاب برای یک گزارش بیش از حد بزرگ است (3 گروه، 5 ردیف). آن را در بخش\u200cهای کوچک\u200cتر چاپ کنید."}}) {
            // Loads the message catalogue for the language; the refusal text is then checked in
            // that language, with the counts filled in.
            S::load(QString::fromLatin1(lang));
            try {
                await(kit->renderTemplate(r));
                ADD_FAILURE() << "rendered " << lang;
            } catch (const ReportSelectionTooLarge &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(text));
            }
        }
        // Restores English so later cases and tests aren't affected.
        S::load(QStringLiteral("en"));
        EXPECT_FALSE(QFile::exists(page));                      // nothing rendered
        EXPECT_EQ(kit->server().accessToken(), tokenBefore); // nor begun
    }
}

TEST_F(ReportRenderTest, TheRenderedPageAndItsFoldersAreTheUsersAlone)
{
    // Returns the permission bits of path, or -1 when stat fails.
    const auto mode = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    ::chmod(QFile::encodeName(docs.path()).constData(), 0755);
    ASSERT_TRUE(await(kit->ensureTemplatesReady(false)));
    render("check_group", {{QStringLiteral("cg1")}, Json::object()});
    const QString folder = kit->server().basePath().value();
    // The page is readable only by its owner, and its folder and the documents folder only by
    // theirs.
    EXPECT_EQ(mode(folder + QStringLiteral("/preview.html")), 0600);
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(docs.path()), 0700);
    // Left open by an earlier version: tightened by the next render.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(folder + QStringLiteral("/preview.html")).constData(), 0644);
    render("check_group", {{QStringLiteral("cg1")}, Json::object()});
    EXPECT_EQ(mode(folder + QStringLiteral("/preview.html")), 0600);
    EXPECT_EQ(mode(folder), 0700);
}

TEST_F(ReportRenderTest, TwoRendersInARowCloseTheFirstPagesEndpoints)
{
    render("check_group", {{QStringLiteral("cg1")}, Json::object()});
    const QString first = kit->server().accessToken();
    render("check_group", {{QStringLiteral("cg1")}, Json::object()});
    // The second render replaces the access token, and each token is 64 characters long.
    EXPECT_NE(kit->server().accessToken(), first);
    EXPECT_EQ(kit->server().accessToken().size(), 64);
}

} // namespace
} // namespace korvel::test
