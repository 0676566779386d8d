#pragma once
// A long text collapsed to one line with "… بیشتر"; tapping the word expands it to the whole
// text followed by "کمتر", and tapping that collapses it again.
#include <QLabel>

namespace korvel {

class AppReadMoreText : public QLabel {
    Q_OBJECT
public:
    explicit AppReadMoreText(const QString &text, QWidget *parent = nullptr);
    bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);
    // The text shown now, without markup.
    QString shownText() const;
    // Collapsed, the text takes whatever width it is given.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void render();
    QString _text;
    bool _expanded = false;
};

} // namespace korvel
