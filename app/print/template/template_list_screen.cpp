/*
 * Shows the templates of one print category as clickable rows and starts the print from the one
 * clicked. The screen copies its category, ids and custom data into the controller on construction
 * and on each show, loadTemplates fills the controller, and every changed signal rebuilds the rows
 * from the controller's listLoading, listError and templates, checked in that order. A click
 * selects the template on the controller and pushes the settings or the preview route with the
 * same controller handed over.
 */
#include "print/template/template_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/widgets/app_scroll_area.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "print/template/template_controller.h"

namespace korvel {

namespace {

class TemplateRow : public QFrame {
public:
    TemplateRow(const QString &title, std::function<void()> onTap, QWidget *parent) : QFrame(parent), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("templateRow"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        auto *icon = new SvgIcon(QStringLiteral("document"), 20, {}, false, this);
        row->addWidget(icon);
        AppTextOptions o;
        o.type = AppTextEnum::bodyLarge;
        row->addWidget(new AppText(title, o, this), 1);
    }

protected:
    // The border is painted: a style sheet on the row would keep its children in the desktop's
    // palette instead of the look's.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appTheme().dividerColor(), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Only a left-button release still inside the row counts, so a press dragged off the row
        // does nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

} // namespace

TemplateListScreen::TemplateListScreen(QString templateCategory, TemplateDataModel data,
                                       QPointer<TemplateController> handed, QWidget *parent)
    : QWidget(parent), _c(handed ? handed : QPointer<TemplateController>(new TemplateController({}, this))),
      _category(std::move(templateCategory)), _data(std::move(data))
{
    setObjectName(QStringLiteral("templateListScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    CustomAppBarOptions bar;
    bar.title = s.templateAppBarTitle();
    outer->addWidget(new CustomAppBar(bar, this));
    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    _list = new QWidget(scroll);
    auto *column = new QVBoxLayout(_list);
    column->setContentsMargins(24, 16, 24, 24);
    column->addWidget(AppText::titleMedium(s.templateSectionTitle(), {}, _list));
    _rows = new QVBoxLayout;
    _rows->setSpacing(8);
    column->addLayout(_rows);
    column->addStretch(1);
    scroll->setWidget(_list);
    outer->addWidget(scroll, 1);
    // Connected before reload, so the changed signals that loadTemplates emits during construction
    // already build the rows.
    connect(controller(), &TemplateController::changed, this, &TemplateListScreen::rebuild);
    reload();
}

TemplateController *TemplateListScreen::controller() const { return _c.data(); }

void TemplateListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reload(); // every return to the list loads the category afresh
}

void TemplateListScreen::reload()
{
    TemplateController *c = controller();
    c->templateCategory = _category;
    c->ids = _data.ids;
    // Anything other than a JSON object (null, an array) is replaced by an empty object, so the
    // controller always gets an object from here.
    c->custom = _data.custom.is_object() ? _data.custom : nlohmann::ordered_json::object();
    c->loadTemplates();
}

void TemplateListScreen::rebuild()
{
    // takeAt(0) until the layout is empty removes every old row and deletes its widget; for an
    // item without a widget, widget() is null and the delete does nothing.
    while (QLayoutItem *item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    TemplateController *c = controller();
    const S &s = S::current();
    // Exactly one state is shown: the indicator, the error, the empty message or the rows.
    if (c->listLoading) {
        _rows->addWidget(new AppIndicator(_list));
        return;
    }
    if (!c->listError.isEmpty()) {
        auto *error = AppText::bodyMedium(c->listError, {}, _list);
        error->setObjectName(QStringLiteral("templateListError"));
        _rows->addWidget(error);
        return;
    }
    if (c->templates.empty()) {
        auto *empty = AppText::bodyMedium(s.templateNoTemplatesMessage(), {}, _list);
        empty->setObjectName(QStringLiteral("noTemplates"));
        _rows->addWidget(empty, 0, Qt::AlignHCenter);
        return;
    }
    // Each row keeps only its index; rows are rebuilt on every change, and tapTemplate checks the
    // index against the current list anyway.
    for (int i = 0; i < int(c->templates.size()); ++i)
        _rows->addWidget(new TemplateRow(c->templates[std::size_t(i)].title(), [this, i] { tapTemplate(i); }, _list));
}

void TemplateListScreen::tapTemplate(int index)
{
    TemplateController *c = controller();
    // An empty category is refused with a warning before anything is selected.
    if (c->templateCategory.isEmpty()) {
        KorvelToast::showWarningToast(this, S::current().templateCategoryError());
        return;
    }
    if (index < 0 || index >= int(c->templates.size()))
        return;
    c->selectTemplate(c->templates[std::size_t(index)]);
    AppNavigator *nav = AppNavigator::of(this);
    // When the user chose to skip settings, the stored configuration and choices are loaded here
    // before going straight to the preview; with nothing stored the controller keeps its current
    // values.
    if (KorvelGlobal::instance()->doNotShowPrintSetting()) {
        c->getPrintConfig();
        // Without a navigator the template stays selected but no page opens.
        if (nav)
            nav->pushNamed(QStringLiteral("/webView"), {}, {}, RouteState::handOver(c));
        return;
    }
    if (nav)
        nav->pushNamed(QStringLiteral("/printMainSetting"), {}, {}, RouteState::handOver(c));
}

} // namespace korvel
