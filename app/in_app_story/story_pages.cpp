/*
 * Builds the content pages the story viewer places inside its stage, one widget per story kind.
 * The kinds are a tappable image, a coloured text card, a video frame with a play button, a notice
 * when a video cannot play, a poll and a free-text question. Each page gets a StoryPageContext
 * carrying the story, colours, font, texts, stage size and feed service. Pages read their story
 * through the context and write answers back through the service, then restyle or rebuild from the
 * updated story. Media pages size their box with mediaBox, and every label uses storyFont's list
 * of fallback families.
 */
#include "in_app_story/story_pages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextOption>
#include <QUrl>
#include <QVBoxLayout>

#include "_core/handlers/url_launcher_handler.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/rounded_box.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "in_app_story/story_network_image.h"

namespace korvel {

namespace {

// Asks installedFontFamilies for the requested family followed by fixed fallbacks, so text still
// renders when the requested family is not installed. The weight is a QFont weight number such as
// 400 or 600.
QFont storyFont(const QString &family, int px, int weight)
{
    QFont f(family);
    f.setFamilies(installedFontFamilies(
        {family, QStringLiteral("Vazirmatn"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans")}));
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A label in the story font that wraps.
QLabel *storyLabel(const QString &text, const QFont &font, const QColor &color, Qt::Alignment align, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(align);
    // Plain text, so story text containing markup characters is shown literally.
    l->setTextFormat(Qt::PlainText);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// The filled accent button of the pages; a white spinner replaces the label while busy.
class StoryFilledButton : public QAbstractButton {
public:
    StoryFilledButton(const QString &text, QColor fill, QFont font, QWidget *parent)
        : QAbstractButton(parent), _fill(fill), _font(std::move(font))
    {
        // The spinner stays hidden until setBusy(true); while busy, paintEvent skips the label so
        // only the spinner shows over the fill.
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(40);
        _spinner = new AppProgressRing(25, 2.5, QColor(Qt::white), this);
        _spinner->hide();
    }
    void setBusy(bool busy)
    {
        _busy = busy;
        _spinner->setVisible(busy);
        update();
    }
    QSize sizeHint() const override
    {
        // Width is the text advance plus 48 px of padding; height is the font height plus 20, but
        // never under 40.
        return {QFontMetrics(_font).horizontalAdvance(text()) + 48, qMax(40, QFontMetrics(_font).height() + 20)};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_fill);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        if (_busy)
            return;
        p.setPen(Qt::white);
        p.setFont(_font);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    // Keeps the 25-px spinner centred whenever the button is resized.
    void resizeEvent(QResizeEvent *) override { _spinner->move((width() - 25) / 2, (height() - 25) / 2); }

private:
    QColor _fill;
    QFont _font;
    bool _busy = false;
    AppProgressRing *_spinner;
};

// The picture box of the image page: takes every tap so none reaches the viewer's tap zones.
class TapTarget : public QWidget {
public:
    TapTarget(std::function<void()> onTap, QWidget *parent) : QWidget(parent), _onTap(std::move(onTap)) {}

protected:
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        e->accept();
        // The tap fires only if the release lands inside the box, so a press dragged out of it
        // does nothing.
        if (rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

} // namespace

// When isPortrait holds for the stage, the media box takes the full width and 90 % of the height;
// otherwise it takes 80 % of each. A portrait 390×844 stage gives 390×759, and a non-portrait
// 800×600 stage gives 640×480.
QSize StoryPageContext::mediaBox() const
{
    if (InAppStoryVM::isPortrait(stage))
        return {stage.width(), int(stage.height() * 0.9)};
    return {int(stage.width() * 0.8), int(stage.height() * 0.8)};
}

// ---- image ----

ImageStoryWidget::ImageStoryWidget(StoryPageContext context, QWidget *parent) : QWidget(parent), _c(std::move(context))
{
    setObjectName(QStringLiteral("imageStoryWidget"));
    const QSize box = _c.mediaBox();
    const Story &s = _c.story();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The tap target fills the media box and calls tapImage on a release inside it.
    auto *target = new TapTarget([this] { tapImage(); }, this);
    target->setFixedSize(box);
    auto *inner = new QHBoxLayout(target);
    inner->setContentsMargins(20, 0, 20, 0);
    // The picture is 40 px narrower than the box to match the 20-px side margins, and at least 1
    // px wide. A story without an image passes an empty address, which shows the fallback.
    _image = new StoryNetworkImage(s.image ? s.image->url : QString(), _c.service->cacheManager(),
                                   QSize(qMax(1, box.width() - 40), box.height()), StoryNetworkImage::Fit::contain, {},
                                   target);
    // The picture ignores the mouse so presses reach the tap target beneath it.
    _image->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(_image);
    outer->addWidget(target, 0, Qt::AlignCenter);
}

// Opens the image's click address only when it parses and has a scheme. Otherwise it returns
// false; when it does open, it returns the launcher's result.
bool ImageStoryWidget::tapImage()
{
    const Story &s = _c.story();
    const QUrl link(s.image ? s.image->clickUrl : QString());
    if (!link.isValid() || link.scheme().isEmpty())
        return false;
    return UrlLauncherHandler::openWebLink(link);
}

void ImageStoryWidget::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), Qt::black); }

// ---- text ----

SimpleTextWidget::SimpleTextWidget(StoryPageContext context, QWidget *parent) : QWidget(parent), _c(std::move(context))
{
    setObjectName(QStringLiteral("simpleTextWidget"));
    const Story &s = _c.story();
    // A story without simple text gets a default-built value, so the card is still built.
    const StorySimpleText t = s.simpleText.value_or(StorySimpleText{});
    _cardColor = storyColorFromText(t.backgroundColor);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 100, 20, 0);
    _card = new RoundedBox(_cardColor, QColor(), 16, this);
    _card->setObjectName(QStringLiteral("storyTextCard"));
    auto *in = new QVBoxLayout(_card);
    in->setContentsMargins(24, 24, 24, 24);
    // The story's font size is clamped to at least 1 px.
    auto *label = storyLabel(t.text, storyFont(_c.font, qMax(1, t.fontSize), 400), storyColorFromText(t.textColor),
                             Qt::AlignCenter, _card);
    label->setObjectName(QStringLiteral("storyText"));
    in->addWidget(label);
    outer->addWidget(_card);
    // The trailing stretch keeps the card at the top of the page, under the 100-px top margin.
    outer->addStretch(1);
}

void SimpleTextWidget::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), _c.colors.page); }

// ---- video ----

StoryPlayButton::StoryPlayButton(std::function<bool()> isPlaying, QWidget *parent)
    : QAbstractButton(parent), _isPlaying(std::move(isPlaying))
{
    setObjectName(QStringLiteral("storyPlayPause"));
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void StoryPlayButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill(Qt::white);
    fill.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
    p.setBrush(Qt::white);
    const QPointF c = QRectF(rect()).center();
    // Draws two pause bars while the callback reports playing; with no callback, or when it
    // reports not playing, it draws the play triangle.
    if (_isPlaying && _isPlaying()) {
        p.drawRect(QRectF(c.x() - 7, c.y() - 8, 5, 16));
        p.drawRect(QRectF(c.x() + 2, c.y() - 8, 5, 16));
    } else {
        const QPointF tri[] = {{c.x() - 5, c.y() - 9}, {c.x() - 5, c.y() + 9}, {c.x() + 9, c.y()}};
        p.drawPolygon(tri, 3);
    }
}

StoryVideoWidget::StoryVideoWidget(StoryPageContext context, QWidget *player, QWidget *parent, QWidget *controls)
    : QWidget(parent), _player(player)
{
    setObjectName(QStringLiteral("storyVideoWidget"));
    const QSize box = context.mediaBox();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QWidget(this);
    frame->setFixedSize(box);
    // Always laid out from left to right, whatever the language.
    frame->setLayoutDirection(Qt::LeftToRight);
    auto *inner = new QHBoxLayout(frame);
    inner->setContentsMargins(20, 0, 20, 0);
    // A given player widget is reparented into the frame; without one a spinner stands in until a
    // player exists.
    if (player) {
        player->setParent(frame);
        inner->addWidget(player);
        player->show();
    } else {
        auto *spinner = new AppProgressRing(32, 3, QColor(Qt::white), frame);
        spinner->setObjectName(QStringLiteral("videoSpinner"));
        inner->addWidget(spinner, 0, Qt::AlignCenter);
    }
    outer->addStretch(1);
    outer->addWidget(frame, 0, Qt::AlignHCenter);
    // Optional controls are reparented into this page and placed 4 px under the frame. The
    // stretches above and below centre the group vertically.
    if (controls) {
        controls->setParent(this);
        outer->addSpacing(4);
        outer->addWidget(controls, 0, Qt::AlignHCenter);
    }
    outer->addStretch(1);
}

void StoryVideoWidget::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), Qt::black); }

VideoUnavailable::VideoUnavailable(QString videoUrl, InAppStoryColors colors, QString font, InAppStoryTexts texts,
                                   QWidget *parent)
    : QWidget(parent), _url(std::move(videoUrl)), _colors(std::move(colors))
{
    setObjectName(QStringLiteral("videoUnavailable"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->addStretch(1);
    col->addWidget(new SvgIcon(QStringLiteral("videocam_off"), 48, _colors.text, false, this), 0, Qt::AlignHCenter);
    col->addSpacing(12);
    auto *message = storyLabel(texts.videoUnavailable, storyFont(font, 15, 600), _colors.text, Qt::AlignCenter, this);
    message->setObjectName(QStringLiteral("videoUnavailableMessage"));
    col->addWidget(message);
    col->addSpacing(16);
    const QUrl url(_url);
    // The open button is added only for an address that parses and has a scheme; otherwise the
    // page shows just the icon and message.
    if (url.isValid() && !url.scheme().isEmpty()) {
        auto *open = new StoryFilledButton(texts.openVideo, _colors.accent, storyFont(font, 13, 400), this);
        open->setObjectName(QStringLiteral("openVideo"));
        connect(open, &QAbstractButton::clicked, this, [this] { UrlLauncherHandler::openWebLink(QUrl(_url)); });
        _open = open;
        col->addWidget(open, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
}

void VideoUnavailable::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), _colors.page); }

// ---- poll ----

PollOptionButton::PollOptionButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets a long, wrapped option get the height its text needs at the width it
    // is given.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void PollOptionButton::setLook(bool voted, bool chosen, const InAppStoryColors &colors, const QString &font)
{
    _voted = voted;
    _chosen = chosen;
    _colors = colors;
    // The chosen option is drawn in weight 600 and the others in 400. updateGeometry runs because
    // the weight changes the wrapped height.
    _font = storyFont(font, 14, chosen ? 600 : 400);
    updateGeometry();
    update();
}

int PollOptionButton::heightForWidth(int w) const
{
    // Wraps the text in the width minus 24 px of side padding, with a very tall bound, and adds 24
    // px for top and bottom padding.
    const QRect r = QFontMetrics(_font).boundingRect(QRect(0, 0, qMax(1, w - 24), 10000), Qt::TextWordWrap, text());
    return r.height() + 24;
}

QSize PollOptionButton::sizeHint() const { return {200, heightForWidth(200)}; }

void PollOptionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = _colors.optionBorder, fill = _colors.card;
    // Before any vote, every option shows the plain border on the card colour. After a vote, the
    // chosen one gets an accent border over a 20 % accent fill, and the rest turn to
    // answeredOption.
    if (_voted) {
        if (_chosen) {
            border = _colors.accent;
            fill = _colors.accent;
            fill.setAlphaF(0.2);
        } else {
            border = fill = _colors.answeredOption;
        }
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.setPen(_colors.text);
    p.setFont(_font);
    // Text starts on the leading side of the layout direction, so right-to-left text aligns right.
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    p.drawText(rect().adjusted(12, 12, -12, -12), int(start | Qt::AlignVCenter | Qt::TextWordWrap), text());
}

PollQuestionWidget::PollQuestionWidget(StoryPageContext context, QWidget *parent)
    : QWidget(parent), _c(std::move(context))
{
    setObjectName(QStringLiteral("pollQuestionWidget"));
    const Story &s = _c.story();
    // Starting from the stored answer lets a reopened poll show the earlier choice.
    _chosen = s.userAnswer;
    const StoryPoll poll = s.poll.value_or(StoryPoll{});
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 100, 20, 0);
    auto *card = new RoundedBox(_c.colors.card, QColor(), 16, this);
    card->setObjectName(QStringLiteral("pollCard"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 24);
    col->setSpacing(0);
    auto *question = storyLabel(poll.question, storyFont(_c.font, 15, 600), _c.colors.text, Qt::AlignCenter, card);
    question->setObjectName(QStringLiteral("pollQuestion"));
    col->addWidget(question);
    col->addSpacing(16);
    for (int i = 0; i < poll.options.size(); ++i) {
        auto *option = new PollOptionButton(poll.options[i], card);
        option->setObjectName(QStringLiteral("pollOption"));
        connect(option, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        auto *holder = new QHBoxLayout();
        holder->setContentsMargins(8, 6, 8, 6);
        holder->addWidget(option);
        col->addLayout(holder);
        _options << option;
    }
    outer->addWidget(card);
    outer->addStretch(1);
    restyle();
}

void PollQuestionWidget::restyle()
{
    // Whether a vote exists comes from the story; the chosen option is matched by its text.
    const bool voted = _c.story().userAnswer.has_value();
    for (PollOptionButton *o : _options)
        o->setLook(voted, _chosen && *_chosen == o->text(), _c.colors, _c.font);
}

void PollQuestionWidget::choose(int option)
{
    const Story &s = _c.story();
    // Nothing happens once the story holds an answer or for an index outside the options, so a
    // poll takes one vote.
    if (s.userAnswer || option < 0 || option >= _options.size())
        return;
    const QString text = _options[option]->text();
    const QString id = s.id.value_or(QString());
    _chosen = text;
    // Recorded locally at once; the vote is sent without waiting and a failure is not shown.
    _c.service->setUserAnswer(id, text);
    QCoro::connect(_c.service->sendStoryVote(id, text), _c.service, [](bool) {});
    restyle();
}

void PollQuestionWidget::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), _c.colors.page); }

// ---- question ----

StoryAnswerQuestionWidget::StoryAnswerQuestionWidget(StoryPageContext context, std::function<void()> moveToNext,
                                                     QWidget *parent)
    : QWidget(parent), _c(std::move(context)), _moveToNext(std::move(moveToNext))
{
    setObjectName(QStringLiteral("storyAnswerQuestionWidget"));
    // _text starts from the stored answer and survives rebuilds, so typed text is restored into
    // the new field.
    _text = _c.story().userAnswer.value_or(QString());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 100, 20, 0);
    outer->addStretch(1);
    rebuild();
}

bool StoryAnswerQuestionWidget::isAnswered() const { return _c.story().userAnswer.has_value(); }

void StoryAnswerQuestionWidget::rebuild()
{
    // The old card is replaced. If its field had focus, answerFocusChanged(false) is emitted first
    // so the viewer is not left in text-entry state. The card is hidden at once because
    // deleteLater removes it only later.
    if (_card) {
        if (_field && _field->hasFocus())
            emit answerFocusChanged(false);
        _card->hide();
        _card->deleteLater();
    }
    // Cleared before rebuilding. The answered layout leaves them null, which makes send return
    // early.
    _field = nullptr;
    _send = nullptr;
    _required = nullptr;
    const Story &s = _c.story();
    const StoryQuestionAnswer qa = s.questionAnswer.value_or(StoryQuestionAnswer{});
    _card = new RoundedBox(_c.colors.card, QColor(), 16, this);
    _card->setObjectName(QStringLiteral("questionCard"));
    auto *col = new QVBoxLayout(_card);
    col->setContentsMargins(20, 20, 20, 16);
    col->setSpacing(0);
    auto *question = storyLabel(qa.question, storyFont(_c.font, 15, 600), _c.colors.text, Qt::AlignCenter, _card);
    question->setObjectName(QStringLiteral("storyQuestion"));
    col->addWidget(question);
    col->addSpacing(20);
    // An unanswered story gets an input field, a hidden required message and a send button. An
    // answered one shows the label and the answer, each at most five lines high.
    if (!s.userAnswer) {
        _field = new QPlainTextEdit(_card);
        _field->setObjectName(QStringLiteral("storyAnswerField"));
        _field->setPlaceholderText(_c.texts.answerHint);
        _field->setFont(storyFont(_c.font, 14, 400));
        _field->setPlainText(_text);
        _field->setMinimumHeight(100);
        // The field is between 100 px and six lines plus 28 px of padding high.
        _field->setMaximumHeight(qMax(100, QFontMetrics(_field->font()).lineSpacing() * 6 + 28));
        _field->setFrameShape(QFrame::NoFrame);
        _field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: 8px;"
                                             " padding: 12px 16px; border: 1px solid transparent; }"
                                             "QPlainTextEdit:focus { border: 1px solid %1; }")
                                  .arg(_c.colors.inputFill.name(QColor::HexArgb), _c.colors.text.name(QColor::HexArgb)));
        QPalette fp = _field->palette();
        fp.setColor(QPalette::PlaceholderText, _c.colors.hint);
        _field->setPalette(fp);
        // The event filter reports focus entering and leaving the field through
        // answerFocusChanged.
        _field->installEventFilter(this);
        connect(_field, &QPlainTextEdit::textChanged, this, [this] {
            _text = _field->toPlainText();
            // The required message hides as soon as the text is no longer blank.
            if (_required && !_text.trimmed().isEmpty())
                _required->hide();
        });
        col->addWidget(_field);
        AppTextOptions ro;
        ro.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(QColor(0xF9, 0x21, 0x2E));
        _required = new AppText(_c.texts.requiredMessage, ro, _card);
        _required->setObjectName(QStringLiteral("requiredMessage"));
        _required->hide();
        col->addWidget(_required);
        col->addSpacing(8);
        auto *send = new StoryFilledButton(_c.texts.sendLabel, _c.colors.accent, storyFont(_c.font, 12, 400), _card);
        send->setObjectName(QStringLiteral("storySend"));
        // A send still in flight across a rebuild keeps the new button busy.
        send->setBusy(_sending);
        connect(send, &QAbstractButton::clicked, this, [this] { this->send(); });
        _send = send;
        col->addWidget(send);
    } else {
        auto *answered = new QVBoxLayout();
        answered->setContentsMargins(8, 0, 8, 12);
        answered->setSpacing(4);
        const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
        auto *label = storyLabel(_c.texts.answerLabel, storyFont(_c.font, 12, 400), _c.colors.labelGrey, start, _card);
        label->setObjectName(QStringLiteral("answerLabel"));
        label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 5);
        auto *answer = storyLabel(*s.userAnswer, storyFont(_c.font, 14, 400), _c.colors.text, start, _card);
        answer->setObjectName(QStringLiteral("userAnswer"));
        answer->setMaximumHeight(QFontMetrics(answer->font()).lineSpacing() * 5);
        answered->addWidget(label);
        answered->addWidget(answer);
        col->addLayout(answered);
    }
    // Inserted at index 0, ahead of the stretch, so the card sits at the top of the page.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, _card);
}

bool StoryAnswerQuestionWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _field) {
        if (event->type() == QEvent::FocusIn)
            emit answerFocusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            emit answerFocusChanged(false);
    }
    return QWidget::eventFilter(watched, event);
}

void StoryAnswerQuestionWidget::send()
{
    // Checks run in order: a send in flight or no field does nothing, blank text shows the
    // required message, an answered story moves on, and only then is the answer sent.
    if (_sending || !_field)
        return;
    if (_text.trimmed().isEmpty()) {
        _required->show();
        return;
    }
    if (isAnswered()) {
        if (_moveToNext)
            _moveToNext();
        return;
    }
    _sending = true;
    static_cast<StoryFilledButton *>(_send)->setBusy(true);
    // Text entry ends; the viewer keeps its keys.
    if (_field->hasFocus()) {
        _field->clearFocus();
        if (QWidget *w = window())
            w->setFocus();
    }
    const QString id = _c.story().id.value_or(QString());
    // The guard lets both continuations do nothing if the page is destroyed before the reply.
    QPointer<StoryAnswerQuestionWidget> self(this);
    InAppStoryVM *service = _c.service;
    QCoro::connect(service->sendStoryAnswer(
                       _text,
                       [self, service, id] {
                           if (!self)
                               return;
                           // On success the answer is recorded in the service, and the rebuild
                           // shows it in place of the field.
                           self->_sending = false;
                           service->setUserAnswer(id, self->_text);
                           self->rebuild();
                       },
                       [self] {
                           if (!self)
                               return;
                           // On failure the busy state clears so the same text can be sent again;
                           // _send is checked because a rebuild may have cleared it.
                           self->_sending = false;
                           if (self->_send)
                               static_cast<StoryFilledButton *>(self->_send)->setBusy(false);
                       },
                       id),
                   service, [] {});
}

void StoryAnswerQuestionWidget::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), _c.colors.page); }

} // namespace korvel
