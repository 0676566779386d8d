/*
 * Cross-fades UI changes by laying a picture of the old look over a widget and fading it out.
 * FadingSnapshot runs one animation that takes an overlay's opacity from 1 to 0 and deletes the
 * overlay at the end. DesktopTransition starts one when a page of a stacked widget is hidden, and
 * ThemeChangeAnimation grabs the window on modeChanged and starts one on the themeChanged that
 * follows; each first deletes the overlay of its previous fade so fades do not pile up.
 */
#include "_zv_shared/themes/desktop_transition.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>

#include "_zv_shared/themes/app_theme_mode_manager.h"

namespace korvel {

namespace {

class SnapshotOverlay : public QWidget {
public:
    SnapshotOverlay(const QPixmap &pixmap, QWidget *parent) : QWidget(parent), _pixmap(pixmap)
    {
        // Clicks pass through to the new content beneath while the old picture fades.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("fadingSnapshot"));
    }
    void setOpacity(qreal o)
    {
        _opacity = o;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(_opacity);
        p.drawPixmap(rect(), _pixmap);
    }

private:
    QPixmap _pixmap;
    qreal _opacity = 1.0;
};

} // namespace

FadingSnapshot *FadingSnapshot::start(QWidget *over, const QPixmap &snapshot, int durationMs)
{
    if (!over || snapshot.isNull())
        return nullptr;
    auto *fade = new FadingSnapshot;
    auto *overlay = new SnapshotOverlay(snapshot, over);
    overlay->setGeometry(over->rect());
    overlay->show();
    overlay->raise();
    fade->_overlay = overlay;
    // The fade is a child of the overlay, so deleting the overlay when the animation finishes also
    // deletes the fade and its animation.
    fade->setParent(overlay);
    fade->_animation = new QVariantAnimation(fade);
    fade->_animation->setDuration(durationMs);
    fade->_animation->setStartValue(1.0);
    fade->_animation->setEndValue(0.0);
    fade->_animation->setEasingCurve(QEasingCurve::OutCubic);
    // With overlay as the context object, these connections end if the overlay is deleted first.
    connect(fade->_animation, &QVariantAnimation::valueChanged, overlay,
            [overlay](const QVariant &v) { overlay->setOpacity(v.toDouble()); });
    connect(fade->_animation, &QVariantAnimation::finished, overlay, [overlay] { overlay->deleteLater(); });
    fade->_animation->start();
    return fade;
}

bool FadingSnapshot::isRunning() const
{
    return _animation && _animation->state() == QAbstractAnimation::Running;
}

DesktopTransition *DesktopTransition::attach(QStackedWidget *stack)
{
    return new DesktopTransition(stack);
}

DesktopTransition::DesktopTransition(QStackedWidget *stack) : QObject(stack), _stack(stack)
{
    stack->installEventFilter(this);
    // Children present at attach get the filter now; pages added later get it through ChildAdded
    // below.
    for (QObject *child : stack->children())
        if (child->isWidgetType())
            child->installEventFilter(this);
}

bool DesktopTransition::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _stack) {
        if (event->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        }
        // Events of the stack itself are never consumed.
        return false;
    }
    // A page of the stack is being hidden because another one shows: fade the old one out over it.
    if (event->type() == QEvent::HideToParent && watched->parent() == _stack && _stack->isVisible()) {
        auto *page = static_cast<QWidget *>(watched);
        if (page->size().isValid() && !page->size().isEmpty()) {
            // The page is grabbed now, while it still holds its old content.
            const QPixmap shot = page->grab();
            // Starting on the next event-loop pass lets the switch finish first, and the overlay
            // is then raised over the page that now shows.
            QTimer::singleShot(0, this, [this, shot] {
                if (_current && _current->overlay())
                    _current->overlay()->deleteLater();
                _current = FadingSnapshot::start(_stack, shot, durationMs);
            });
        }
    }
    return false;
}

ThemeChangeAnimation *ThemeChangeAnimation::attach(QWidget *root)
{
    return new ThemeChangeAnimation(root);
}

ThemeChangeAnimation::ThemeChangeAnimation(QWidget *root) : QObject(root), _root(root)
{
    auto &manager = AppThemeModeManager::instance();
    // The mode is reported before the new look is built: the window still paints the old one.
    connect(&manager, &AppThemeModeManager::modeChanged, this, [this] {
        // Nothing is grabbed while the window is hidden or has no size, so the themeChanged that
        // follows finds no picture and applies without a fade.
        if (_root->isVisible() && !_root->size().isEmpty())
            _before = _root->grab();
    });
    connect(&manager, &AppThemeModeManager::themeChanged, this, [this] {
        // themeChanged also comes from apply without a mode change, as after a desktop brightness
        // switch; with no picture there is no fade.
        if (_before.isNull())
            return;
        const QPixmap shot = _before;
        // Cleared so a later themeChanged without a new grab does not replay this picture.
        _before = QPixmap();
        if (_current && _current->overlay())
            _current->overlay()->deleteLater();
        _current = FadingSnapshot::start(_root, shot, durationMs);
    });
}

} // namespace korvel
