#pragma once
// The pages the story viewer shows on its stage, one per story type: a picture, a text card, a
// video, a replacement for a video that cannot play, a poll and a question with an answer field.
// Each page works on the feed service's live story list (by index) and takes its colours from the
// set of the current look and its fixed texts from the UI language.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "in_app_story/in_app_story_vm.h"

class QPlainTextEdit;

namespace korvel {

class AppText;
class AppProgressRing;
class StoryNetworkImage;

struct StoryPageContext {
    InAppStoryVM *service = nullptr;
    int index = 0;
    InAppStoryColors colors;
    InAppStoryTexts texts;
    QString font;
    QSize stage; // the size the pages see as their screen

    const Story &story() const { return service->stories().at(index); }
    // The picture or video box: the stage's width and 0.9 of its height when portrait, else 0.8 of both.
    QSize mediaBox() const;
};

class ImageStoryWidget : public QWidget {
    Q_OBJECT
public:
    explicit ImageStoryWidget(StoryPageContext context, QWidget *parent = nullptr);
    StoryNetworkImage *image() const { return _image; }
    // A tap on the picture: opens its link when it is a web address; never reaches the viewer.
    bool tapImage();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    StoryPageContext _c;
    StoryNetworkImage *_image = nullptr;
};

class SimpleTextWidget : public QWidget {
    Q_OBJECT
public:
    explicit SimpleTextWidget(StoryPageContext context, QWidget *parent = nullptr);
    QColor cardColor() const { return _cardColor; }
    QWidget *card() const { return _card; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    StoryPageContext _c;
    QColor _cardColor;
    QWidget *_card = nullptr;
};

// The play/pause control under a playing video.
class StoryPlayButton : public QAbstractButton {
    Q_OBJECT
public:
    StoryPlayButton(std::function<bool()> isPlaying, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<bool()> _isPlaying;
};

class StoryVideoWidget : public QWidget {
    Q_OBJECT
public:
    // player: the view of an initialised video, or none (a spinner shows); controls: the playback
    // controls shown under it.
    StoryVideoWidget(StoryPageContext context, QWidget *player, QWidget *parent = nullptr, QWidget *controls = nullptr);
    bool showsPlayer() const { return _player; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPointer<QWidget> _player;
};

class VideoUnavailable : public QWidget {
    Q_OBJECT
public:
    VideoUnavailable(QString videoUrl, InAppStoryColors colors, QString font, InAppStoryTexts texts,
                     QWidget *parent = nullptr);
    // "Open video" when the address has a scheme, else none.
    QAbstractButton *openButton() const { return _open; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _url;
    InAppStoryColors _colors;
    QAbstractButton *_open = nullptr;
};

// One option of a poll.
class PollOptionButton : public QAbstractButton {
    Q_OBJECT
public:
    PollOptionButton(const QString &text, QWidget *parent = nullptr);
    void setLook(bool voted, bool chosen, const InAppStoryColors &colors, const QString &font);
    bool isChosen() const { return _chosen; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _voted = false;
    bool _chosen = false;
    InAppStoryColors _colors;
    QFont _font;
};

class PollQuestionWidget : public QWidget {
    Q_OBJECT
public:
    explicit PollQuestionWidget(StoryPageContext context, QWidget *parent = nullptr);
    QList<PollOptionButton *> options() const { return _options; }
    std::optional<QString> chosen() const { return _chosen; }
    // A tap on an option: the first vote is recorded and sent; later taps do nothing.
    void choose(int option);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void restyle();
    StoryPageContext _c;
    std::optional<QString> _chosen;
    QList<PollOptionButton *> _options;
};

class StoryAnswerQuestionWidget : public QWidget {
    Q_OBJECT
public:
    StoryAnswerQuestionWidget(StoryPageContext context, std::function<void()> moveToNext, QWidget *parent = nullptr);

    QPlainTextEdit *answerField() const { return _field; }
    QAbstractButton *sendButton() const { return _send; }
    AppText *requiredMessage() const { return _required; }
    bool isSending() const { return _sending; }
    bool isAnswered() const;
    // Send: validates the field, then sends the answer (or, when the story is answered already,
    // moves to the next story).
    void send();

signals:
    void answerFocusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    StoryPageContext _c;
    std::function<void()> _moveToNext;
    QWidget *_card = nullptr;
    QPlainTextEdit *_field = nullptr;
    QAbstractButton *_send = nullptr;
    AppText *_required = nullptr;
    QString _text;
    bool _sending = false;
};

} // namespace korvel
