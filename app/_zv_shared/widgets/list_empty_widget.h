#pragma once
// Placeholders of lists: ListEmptyWidget for an empty list, NotFoundWidget for a search without
// results, RetryWidget for a list that failed to load; and QuenloftBox, which caps the width of
// a page body.
#include <QWidget>
#include <functional>
#include <optional>

namespace korvel {

class AppButton;
class AppText;
class SvgIcon;

// The tinted circle with an icon in the brown of the empty states.
class EmptyStateBadge : public QWidget {
    Q_OBJECT
public:
    EmptyStateBadge(const QString &icon, int iconSize, QWidget *parent = nullptr);
    SvgIcon *icon() const { return _icon; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SvgIcon *_icon;
};

class ListEmptyWidget : public QWidget {
    Q_OBJECT
public:
    ListEmptyWidget(const QString &icon, const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);
    AppText *titleText() const { return _title; }
    AppText *subtitleText() const { return _subtitle; }
    QSize sizeHint() const override;

private:
    AppText *_title;
    AppText *_subtitle;
};

class NotFoundWidget : public QWidget {
    Q_OBJECT
public:
    explicit NotFoundWidget(const QString &searchText, QWidget *parent = nullptr);
    AppText *titleText() const { return _title; }
    // The "No results found for ..." line, or none when the search text is empty.
    AppText *valueText() const { return _value; }

private:
    AppText *_title;
    AppText *_value = nullptr;
};

class RetryWidget : public QWidget {
    Q_OBJECT
public:
    explicit RetryWidget(std::function<void()> onRetry, QWidget *parent = nullptr);
    AppButton *button() const { return _button; }

private:
    AppButton *_button;
};

// Lays its child out under a maximum width (660 unless given), centred at the top.
class QuenloftBox : public QWidget {
    Q_OBJECT
public:
    explicit QuenloftBox(QWidget *child, std::optional<int> maxWidth = 660, QWidget *parent = nullptr);
    QWidget *child() const { return _child; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *_child;
    std::optional<int> _maxWidth;
};

} // namespace korvel
