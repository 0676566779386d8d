/*
 * Builds a text input: a painted rounded frame holding an optional prefix icon, an optional label,
 * a single-line or multi-line editor and a clear button. Below it can sit a line for the
 * validator's message and a length counter. Edits from the user and from code both reach onEdited,
 * which reports the text, runs the validator once the user has interacted, and refreshes the clear
 * button and counter. The _settingText flag marks changes made in code, so that onChanged is
 * called for user edits and for the clear button only. The border colour is worked out at paint
 * time, and restyle applies theme colours at construction, on show and on theme change.
 */
#include "_zv_shared/widgets/app_text_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QValidator>
#include <QVBoxLayout>
#include <cmath>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"

namespace korvel {

namespace {

// The filled field surface with its 2-pixel state border and radius 12.
class FieldFrame : public QWidget {
public:
    std::function<QColor()> borderColor;
    QColor fill;
    // fill is set by restyle; borderColor is asked for on every paint.
    explicit FieldFrame(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("fieldFrame")); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        p.fillPath(path, fill);
        // With no callback, or a fully transparent colour, no border is drawn.
        const QColor b = borderColor ? borderColor() : QColor(Qt::transparent);
        if (b.alpha() > 0) {
            p.setPen(QPen(b, 2));
            p.drawPath(path);
        }
    }
};

} // namespace

AppTextField::AppTextField(Options options, QWidget *parent) : QWidget(parent), _o(std::move(options))
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *frame = new FieldFrame(this);
    _frame = frame;
    // With an error the order is errorBorderColor, then borderColor, then the theme's red. Without
    // an error it is borderColor, then the primary colour while focused, else transparent (no
    // border).
    frame->borderColor = [this] {
        const AppTheme &t = appTheme();
        const bool focused = editor()->hasFocus();
        if (!_errorText.isEmpty()) {
            if (_o.errorBorderColor.isValid())
                return _o.errorBorderColor;
            if (_o.borderColor.isValid())
                return _o.borderColor;
            return t.colors().redSwatch.main;
        }
        if (_o.borderColor.isValid())
            return _o.borderColor;
        return focused ? t.colors().primaryColor : QColor(Qt::transparent);
    };
    const QMargins pad = _o.contentPadding.value_or(QMargins(16, 14, 16, 14));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(pad);
    row->setSpacing(8);
    if (_o.prefixIcon)
        row->addWidget(_o.prefixIcon, 0, Qt::AlignVCenter);

    auto *editorColumn = new QVBoxLayout;
    editorColumn->setSpacing(2);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    if (!_o.labelText.isEmpty()) {
        AppText::Options lo;
        lo.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(appTheme().colors().primaryColor);
        lo.maxLines = 1;
        _label = new AppText(_o.labelText, lo);
        editorColumn->addWidget(_label);
    }
    // Either limit above one chooses the multi-line editor; for example, minLines 3 with no
    // maxLines gives a multi-line field.
    const bool multi = _o.maxLines.value_or(1) > 1 || _o.minLines.value_or(1) > 1;
    if (multi) {
        _multi = new QPlainTextEdit;
        _multi->setFrameShape(QFrame::NoFrame);
        _multi->setPlaceholderText(_o.hintText);
        _multi->setPlainText(_o.initialValue);
        _multi->setReadOnly(_o.readOnly);
        _multi->setTabChangesFocus(true);
        _multi->viewport()->setAutoFillBackground(false);
        _multi->document()->setDocumentMargin(0);
        connect(_multi, &QPlainTextEdit::textChanged, this, [this] {
            // Over-long text is cut with signals blocked, so this handler is not entered again,
            // and the cursor is moved back to the end.
            if (_o.maxLength && _multi->toPlainText().size() > *_o.maxLength) {
                const QSignalBlocker block(_multi);
                _multi->setPlainText(_multi->toPlainText().left(*_o.maxLength));
                _multi->moveCursor(QTextCursor::End);
            }
            updateMultiHeight();
            // Text set through setText or the clear button arrives with _settingText raised, so it
            // is not counted as a user edit.
            onEdited(!_settingText);
        });
        editorColumn->addWidget(_multi);
    } else {
        _line = new QLineEdit;
        _line->setFrame(false);
        _line->setPlaceholderText(_o.hintText);
        _line->setText(_o.initialValue);
        _line->setReadOnly(_o.readOnly);
        _line->setAlignment(_o.textAlign | Qt::AlignVCenter);
        if (_o.obscureText)
            _line->setEchoMode(QLineEdit::Password);
        if (_o.maxLength)
            _line->setMaxLength(*_o.maxLength);
        if (_o.inputFormatter) {
            // Parented to the editor, which then owns the formatter.
            _o.inputFormatter->setParent(_line);
            _line->setValidator(_o.inputFormatter);
        }
        // textEdited comes only from user edits; textChanged below also fires for those, so it is
        // handled only for changes made in code, and no edit is reported twice.
        connect(_line, &QLineEdit::textEdited, this, [this] { onEdited(true); });
        connect(_line, &QLineEdit::textChanged, this, [this] {
            if (_settingText)
                onEdited(false);
        });
        connect(_line, &QLineEdit::returnPressed, this, [this] {
            if (_o.onFieldSubmitted)
                _o.onFieldSubmitted(_line->text());
        });
        editorColumn->addWidget(_line);
    }
    // Exactly one editor exists by this point, so editor() is not null.
    editor()->setInputMethodHints(_o.keyboardType);
    editor()->installEventFilter(this);
    row->addLayout(editorColumn, 1);

    SvgIconButton::Options co;
    co.size = 15;
    co.padding = QMargins(2, 2, 2, 2);
    _clear = new SvgIconButton(QStringLiteral("close"), [this] {
        // The clear button empties the field itself and reports the empty text once.
        _settingText = true;
        if (_line)
            _line->clear();
        else
            _multi->clear();
        _settingText = false;
        if (_o.onChanged)
            _o.onChanged(QString());
        emit textChanged(QString());
        // As with edits, the validator runs here only after the user has interacted.
        if (_interacted && _o.validator)
            setError(_o.validator(QString()));
        updateClear();
        if (_o.onClear)
            _o.onClear();
    }, co);
    _clear->setObjectName(QStringLiteral("clearButton"));
    _clear->setFocusPolicy(Qt::NoFocus);
    // The button keeps its room while hidden, so the field does not jump as text comes and goes.
    QSizePolicy keep = _clear->sizePolicy();
    keep.setRetainSizeWhenHidden(_o.keepClearRoom);
    _clear->setSizePolicy(keep);
    // A wider gap is left when the clear button keeps its room.
    row->addSpacing(_o.keepClearRoom ? 12 : 4);
    row->addWidget(_clear, 0, Qt::AlignVCenter);
    col->addWidget(frame);

    // A counter needs both a maxLength and showCounter.
    const bool counter = _o.maxLength && _o.showCounter;
    if (_o.validator || counter) {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("errorLine"));
        // The fixed height keeps the field from growing when an error appears.
        line->setFixedHeight(18);
        auto *lr = new QHBoxLayout(line);
        lr->setContentsMargins(12, 4, 12, 0);
        lr->setSpacing(8);
        if (_o.validator) {
            AppText::Options eo;
            eo.maxLines = 1;
            eo.overflow = TextOverflow::ellipsis;
            _error = new AppText(QString(), eo);
            lr->addWidget(_error, 1, Qt::AlignTop);
        } else {
            // With no error text, a stretch pushes the counter to the end.
            lr->addStretch(1);
        }
        if (counter) {
            _counter = new AppText(QString(), AppText::Options{});
            lr->addWidget(_counter, 0, Qt::AlignTop);
        }
        col->addWidget(line);
    }

    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, &AppTextField::restyle);
    restyle();
    updateClear();
    updateMultiHeight();
    if (_o.autofocus)
        editor()->setFocus(Qt::OtherFocusReason);
    // The field takes all the width offered and keeps its own height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QWidget *AppTextField::editor() const
{
    return _line ? static_cast<QWidget *>(_line) : static_cast<QWidget *>(_multi);
}

QString AppTextField::text() const
{
    return _line ? _line->text() : _multi->toPlainText();
}

void AppTextField::setText(const QString &text)
{
    // Setting the same text again changes nothing and emits nothing.
    if (text == this->text())
        return;
    // QLineEdit::setText does not emit textEdited, so through the flag both editors report this
    // change as one made in code.
    _settingText = true;
    if (_line)
        _line->setText(text);
    else
        _multi->setPlainText(text);
    _settingText = false;
}

void AppTextField::onEdited(bool byUser)
{
    // _interacted stays set once the user has typed, which switches on live validation.
    if (byUser)
        _interacted = true;
    const QString t = text();
    if (byUser && _o.onChanged)
        _o.onChanged(t);
    emit textChanged(t);
    if (_interacted && _o.validator)
        setError(_o.validator(t));
    updateClear();
}

// Validates even before any interaction, for use before a submit; with no validator the field
// counts as valid.
bool AppTextField::validate()
{
    if (!_o.validator)
        return true;
    const auto message = _o.validator(text());
    setError(message);
    return !message.has_value();
}

void AppTextField::setError(const std::optional<QString> &message)
{
    // No message becomes the empty string, which clears the error; a repeated message changes
    // nothing.
    const QString m = message.value_or(QString());
    if (m == _errorText)
        return;
    _errorText = m;
    if (_error)
        _error->setText(m);
    // The border depends on the error, so the frame is repainted.
    _frame->update();
}

bool AppTextField::isClearVisible() const
{
    // Checked relative to this field, so the answer holds even while the field itself is hidden.
    return _clear->isVisibleTo(const_cast<AppTextField *>(this));
}

void AppTextField::setShowClearIcon(bool show)
{
    _o.showClearIcon = show;
    updateClear();
}

void AppTextField::updateClear()
{
    _clear->setVisible(_o.showClearIcon && !text().isEmpty());
    if (_counter)
        _counter->setText(counterText());
}

QString AppTextField::counterText() const
{
    if (!_o.maxLength || !_o.showCounter)
        return {};
    // For example, 12 characters with a maximum of 50 give "12/50".
    return QStringLiteral("%1/%2").arg(text().size()).arg(*_o.maxLength);
}

void AppTextField::updateMultiHeight()
{
    if (!_multi)
        return;
    const QFontMetrics fm(_multi->font());
    // For example, minLines 2 and maxLines 5: a 7-line document is held at 5 lines and a 1-line
    // one at 2. At a line spacing of 18, five lines give 5 × 18 + 4 = 94 pixels.
    const int lines = std::clamp(int(_multi->document()->lineCount()), _o.minLines.value_or(1),
                                 std::max(_o.minLines.value_or(1), _o.maxLines.value_or(1)));
    _multi->setFixedHeight(lines * fm.lineSpacing() + 4);
}

void AppTextField::restyle()
{
    const AppTheme &t = appTheme();
    auto *frame = static_cast<FieldFrame *>(_frame);
    frame->fill = _o.fillColor.isValid() ? _o.fillColor : t.inputFillColor();
    // On a dark sheet or dialog the surface colour is the panel's own; lift the field a step so
    // it stays visible.
    if (!_o.fillColor.isValid() && !t.isLight() && ModalRoute::of(this))
        frame->fill = t.colors().surfaceVariantColor;
    // Without a style option the editor uses titleSmall at weight 600.
    const TextStyle style = _o.style ? *_o.style : t.textStyle(AppTextEnum::titleSmall).withWeight(600);
    QWidget *ed = editor();
    ed->setFont(style.font(t.appFont()));
    QPalette p = ed->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, style.color);
    // A hint style's colour is used only when it is valid; otherwise the theme's hint colour
    // applies.
    p.setColor(QPalette::PlaceholderText, _o.hintStyle && _o.hintStyle->color.isValid() ? _o.hintStyle->color
                                                                                         : t.hintColor());
    p.setColor(QPalette::Highlight, t.selectionColor());
    p.setColor(QPalette::HighlightedText, style.color);
    ed->setPalette(p);
    // The field surface is drawn by the frame; the editor itself stays transparent.
    ed->setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1;"
                                     " selection-background-color: %2;")
                          .arg(style.color.name(), t.selectionColor().name(QColor::HexArgb)));
    // The multi-line editor paints its text in its viewport, which needs the same palette.
    if (_multi)
        _multi->viewport()->setPalette(p);
    QColor clearColor = t.textStyle(AppTextEnum::titleSmall).color;
    // The clear icon uses the title colour at 100 of 255 alpha.
    clearColor.setAlpha(100);
    _clear->icon()->setColor(clearColor);
    if (_error)
        _error->setStyle(t.textStyle(AppTextEnum::bodySmall).withColor(t.colors().errorColor));
    if (_counter)
        _counter->setStyle(t.textStyle(AppTextEnum::bodySmall).withColor(t.colors().textTertiaryColor));
    if (_label)
        _label->setStyle(t.textStyle(AppTextEnum::bodySmall).withColor(t.colors().primaryColor));
    frame->update();
}

void AppTextField::showEvent(QShowEvent *)
{
    // restyle runs again on show because the dark-sheet check depends on the field's ancestors,
    // which may differ from those at construction.
    restyle();
}

bool AppTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor()) {
        // The border colour depends on focus, so the frame is repainted on focus in and out.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            _frame->update();
        else if (event->type() == QEvent::MouseButtonPress && _o.onTap)
            _o.onTap();
    }
    // A tap is reported without consuming the press, so the editor still receives it.
    return QWidget::eventFilter(watched, event);
}

} // namespace korvel
