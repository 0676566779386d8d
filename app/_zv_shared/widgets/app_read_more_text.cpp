/*
 * AppReadMoreText shows a text as rich text in a QLabel, either on one line cut to fit the width
 * and followed by a delimiter and an "expand" link, or in full with word wrap and a "collapse"
 * link. render() rebuilds the HTML from the theme and the current width. It runs on construction,
 * on theme changes, on setExpanded and, while collapsed, on every resize. Activating either link
 * toggles the expanded state.
 */
#include "_zv_shared/widgets/app_read_more_text.h"

#include <QTextDocument>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "generated/l10n.h"

namespace korvel {

namespace {
const QString kDelimiter = QStringLiteral("… ");
} // namespace

AppReadMoreText::AppReadMoreText(const QString &text, QWidget *parent) : QLabel(parent), _text(text)
{
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The href is never inspected, so any activated link simply flips the state.
    connect(this, &QLabel::linkActivated, this, [this] { setExpanded(!_expanded); });
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, &AppReadMoreText::render);
    render();
}

void AppReadMoreText::setExpanded(bool expanded)
{
    _expanded = expanded;
    render();
}

QString AppReadMoreText::shownText() const
{
    QTextDocument doc;
    // Converting the label's HTML back to plain text gives the text as currently shown, including
    // the link word.
    doc.setHtml(text());
    return doc.toPlainText();
}

QSize AppReadMoreText::minimumSizeHint() const
{
    const QSize base = QLabel::minimumSizeHint();
    // Collapsed, the minimum width drops to 40 so layouts can squeeze the line, and render() cuts
    // the text to whatever width results.
    return _expanded ? base : QSize(40, base.height());
}

void AppReadMoreText::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    // Only the collapsed form depends on the width, so only it has to be cut again after a resize.
    if (!_expanded)
        render();
}

void AppReadMoreText::render()
{
    const AppTheme &t = appTheme();
    QFont f = t.textStyle(AppTextEnum::bodySmall).font(t.appFont());
    f.setWeight(QFont::Normal);
    setFont(f);
    const QString link = t.colors().primaryColor.name();
    const QString color = t.textStyle(AppTextEnum::bodySmall).color.name();
    setWordWrap(_expanded);
    QString body;
    if (_expanded) {
        body = _text.toHtmlEscaped() + QStringLiteral(" <a href=\"less\" style=\"color:%1;text-decoration:none\">%2</a>")
                                           .arg(link, S::current().readMoreCollapse());
    } else {
        const QFontMetrics fm(f);
        // room is the width left after the delimiter, the link word and 4 spare pixels, never less
        // than 20; a 300-wide label with a 60-wide suffix leaves 236.
        const int room = std::max(20, width() - fm.horizontalAdvance(kDelimiter + S::current().readMoreExpand()) - 4);
        // A text that fits the full width is shown unchanged with no link, so a short text cannot
        // be expanded.
        const bool fits = fm.horizontalAdvance(_text) <= width();
        if (fits) {
            body = _text.toHtmlEscaped();
        } else {
            // Cut where the line ends, then the delimiter and the word, both tappable.
            const QString cut = fm.elidedText(_text, Qt::ElideNone, room);
            QString head = _text.left(std::max(0, int(cut.size())));
            // Characters are removed from the end one at a time until the head's advance is within
            // room.
            while (!head.isEmpty() && fm.horizontalAdvance(head) > room)
                head.chop(1);
            body = head.toHtmlEscaped()
                   + QStringLiteral("<a href=\"more\" style=\"color:%1;text-decoration:none\">%2%3</a>")
                         .arg(link, kDelimiter, S::current().readMoreExpand());
        }
    }
    // The whole body is wrapped in a span using the bodySmall colour, so the unlinked text follows
    // the theme.
    setText(QStringLiteral("<span style=\"color:%1\">%2</span>").arg(color, body));
}

} // namespace korvel
