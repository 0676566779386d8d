/*
 * Builds an import sheet for cheques or invoices as a scrolling column: a title and hint, three
 * numbered steps with the sample tile after the first and three bullet hints after the second, and
 * a full-width select button at the end. The kind fixed at construction picks every text, the
 * object name, which sample the tile saves and which reader the button runs. The content sits in a
 * scroll area that reports its full height, so the hosting route sizes the sheet to fit and
 * scrolling starts only where the window caps it. Selecting a file closes the sheet only when the
 * reader reports stored or notStored.
 */
#include "import_export/import_excel_bottom_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_scroll_bar.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "import_export/import_export_screen.h"
#include "import_export/korvel_excel_export_handler.h"
#include "import_export/korvel_excel_import_handler.h"

namespace korvel {

namespace {

// A step number in a filled circle.
class StepNumber : public QWidget {
public:
    // Fixed at 24 by 24 so the circle stays round and every step number lines up in one column.
    StepNumber(int number, QWidget *parent) : QWidget(parent), _number(number) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = appTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.colors().primaryColor);
        // Inset by one pixel on each side so the antialiased edge is not cut off at the widget's
        // bounds.
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
        QFont f = t.textStyle(AppTextEnum::labelLarge).font(font());
        f.setBold(true);
        p.setFont(f);
        p.setPen(t.colors().whiteColor);
        p.drawText(rect(), Qt::AlignCenter, QString::number(_number));
    }

private:
    int _number;
};

// A scroll area that asks for its whole content's height: the route fits the sheet to it and
// caps it at the window, and only then does the content scroll.
class WholeContentScroll : public AppScrollArea {
public:
    WholeContentScroll()
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Reports the content's height at the given width, or its hinted height when the content does
    // not trade height for width; with no content it falls back to the scroll area's own answer.
    int heightForWidth(int width) const override
    {
        if (!widget())
            return AppScrollArea::heightForWidth(width);
        return widget()->hasHeightForWidth() ? widget()->heightForWidth(width) : widget()->sizeHint().height();
    }
    QSize sizeHint() const override
    {
        if (!widget())
            return AppScrollArea::sizeHint();
        const QSize content = widget()->sizeHint();
        // A narrower hint is widened to 360 and the height is measured at that width: content
        // hinting 300 wide is reported as 360 wide with its height at 360.
        const int width = std::max(content.width(), 360);
        const int height = widget()->hasHeightForWidth() ? widget()->heightForWidth(width) : content.height();
        return {width, height};
    }
};

AppText *bodyText(const QString &text, QWidget *parent)
{
    AppTextOptions o;
    o.type = AppTextEnum::bodyMedium;
    return new AppText(text, o, parent);
}

QWidget *step(int number, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(new StepNumber(number, row), 0, Qt::AlignTop);
    AppTextOptions o;
    o.type = AppTextEnum::titleSmall;
    h->addWidget(new AppText(text, o, row), 1);
    return row;
}

QWidget *bullet(const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    // The 34-pixel lead lines the bullets up under the step text: the 24-wide step number plus the
    // step row's 10-pixel spacing.
    h->setContentsMargins(34, 0, 0, 0);
    h->setSpacing(8);
    auto *dot = new QWidget(row); // the dot sits on the first line's middle
    dot->setFixedSize(5, 18);
    auto *dv = new QVBoxLayout(dot);
    dv->setContentsMargins(0, 0, 0, 0);
    dv->addWidget(kitDot(5, {}, dot), 0, Qt::AlignCenter);
    h->addWidget(dot, 0, Qt::AlignTop);
    h->addWidget(bodyText(text, row), 1);
    return row;
}

} // namespace

ImportExcelBottomSheet::ImportExcelBottomSheet(Kind kind, QWidget *parent) : QWidget(parent), _kind(kind)
{
    setObjectName(kind == Kind::cheques ? QStringLiteral("importChequeExcelSheet") : QStringLiteral("importFactorExcelSheet"));
    const S &s = S::current();
    const bool cheques = kind == Kind::cheques;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new WholeContentScroll;
    auto *page = new QWidget(scroll);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(12);

    AppTextOptions titleOptions;
    titleOptions.textAlign = Qt::AlignCenter;
    auto *title = AppText::titleLarge(cheques ? s.importChequesFromExcel() : s.importFacortsExcel(), titleOptions, page);
    title->setObjectName(QStringLiteral("title"));
    v->addWidget(title);
    v->addWidget(bodyText(cheques ? s.importChequesFromExcelHint() : s.importExcelFactorHint(), page));
    v->addWidget(step(1, s.openOnComputer(), page));
    auto *sample = new ImportExportTile(QStringLiteral("Excel"), cheques ? s.getSimpleChequeFile() : s.getFactorSimpleFile(),
                                        [this] { saveAssetToDownloads(); }, page);
    sample->setObjectName(QStringLiteral("sampleFile"));
    _sampleTile = sample;
    v->addWidget(sample);
    v->addWidget(step(2, s.enterInformationObservingBelow(), page));
    for (const QString &hint : {s.excelHint1(), s.excelHint2(), s.excelHint3()})
        v->addWidget(bullet(hint, page));
    v->addWidget(step(3, s.downloadsFolderHint(), page));
    v->addSpacing(4);
    _selectFile = AppButton::filled([this] { selectFile(); }, s.selectFile(), {}, page);
    _selectFile->setObjectName(QStringLiteral("selectFile"));
    // Expanding horizontally lets the button span the column's width.
    _selectFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    v->addWidget(_selectFile);
    // The stretch keeps the content at the top when the sheet is taller than it.
    v->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(new AppScrollBar(scroll, 0, this));
}

void ImportExcelBottomSheet::saveAssetToDownloads()
{
    // The handler runs as a coroutine with this sheet as context, and it stops before the
    // Downloads step if the sheet is no longer visible by then.
    if (_kind == Kind::cheques)
        KorvelExcelExportHandler::saveChequeSampleToDownloads(this);
    else
        KorvelExcelExportHandler::saveFactorSampleToDownloads(this);
}

void ImportExcelBottomSheet::selectFile()
{
    // The kind fixed at construction picks the reader, and the reader's outcome alone decides
    // whether the sheet stays.
    const KorvelExcelImportHandler::Outcome outcome = _kind == Kind::cheques
                                                          ? KorvelExcelImportHandler::readChequesExcel(this)
                                                          : KorvelExcelImportHandler::readFactorsExcel(this);
    // A refused or cancelled workbook leaves the sheet open to try another file; once storing
    // has ended the sheet closes. The lists reload on the import revision.
    if (outcome == KorvelExcelImportHandler::Outcome::stored || outcome == KorvelExcelImportHandler::Outcome::notStored)
        if (ModalRoute *route = ModalRoute::of(this))
            route->close();
}

} // namespace korvel
