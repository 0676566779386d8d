#pragma once
// A text line in one of the theme's fifteen typography roles, optionally followed by the name of
// the default currency. Nearly every label of the application is one of these.
#include <QWidget>
#include <optional>

#include "_zv_shared/themes/app_theme.h"

class QTextLayout;

namespace korvel {

enum class TextOverflow { clip, ellipsis, visible };

struct AppTextOptions {
    std::optional<AppTextEnum> type;        // none: titleSmall
    std::optional<TextStyle> style;         // used unchanged when given
    std::optional<Qt::Alignment> textAlign; // none: start
    std::optional<TextOverflow> overflow;   // none: the style's own (ellipsis roles)
    std::optional<int> maxLines;            // none: as many as the text needs
    bool isCurrency = false;
};

class AppText : public QWidget {
    Q_OBJECT
public:
    using Overflow = TextOverflow;
    using Options = AppTextOptions;

    explicit AppText(const QString &text, Options options = {}, QWidget *parent = nullptr);

    // The named forms; titleLarge is centred unless an alignment is given.
    static AppText *titleLarge(const QString &text, Options o = {}, QWidget *parent = nullptr);
    static AppText *titleMedium(const QString &text, Options o = {}, QWidget *parent = nullptr);
    static AppText *titleSmall(const QString &text, Options o = {}, QWidget *parent = nullptr);
    static AppText *bodyMedium(const QString &text, Options o = {}, QWidget *parent = nullptr);
    static AppText *bodySmall(const QString &text, Options o = {}, QWidget *parent = nullptr);
    static AppText *labelLarge(const QString &text, Options o = {}, QWidget *parent = nullptr);
    static AppText *labelMedium(const QString &text, Options o = {}, QWidget *parent = nullptr);
    static AppText *labelSmall(const QString &text, Options o = {}, QWidget *parent = nullptr);
    static AppText *headlineSmall(const QString &text, Options o = {}, QWidget *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    // The text as drawn, currency name included.
    QString displayedText() const;
    // The resolved style: the explicit one, else the role's, else titleSmall.
    TextStyle resolvedStyle() const;
    Qt::Alignment alignment() const;
    const Options &options() const { return _options; }
    void setStyle(const TextStyle &style);
    void setType(AppTextEnum type);
    void setCurrency(bool isCurrency);
    // The lines the text takes at the current width, after the line limit.
    int lineCount() const;
    int lineCountAt(int width) const;
    // Whether the last drawn line had to be cut.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A one-line text has a fixed height; only wrapping texts trade width for height.
    bool hasHeightForWidth() const override { return _options.maxLines.value_or(0) != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *) override;

private:
    struct Laid {
        QStringList lines; // text of each drawn line (the last one possibly cut)
        bool elided = false;
        int height = 0;
        qreal widest = 0;
    };
    Laid layoutText(int width) const;
    QFont textFont() const;
    QString currencySuffix() const;
    void refresh();

    QString _text;
    Options _options;
    int _lastLines = 0;
};

} // namespace korvel
