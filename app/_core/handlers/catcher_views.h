#pragma once
// What the user sees of crash capture. CatcherErrorView stands in for a screen that failed to
// build: an error mark, the title, the description and the error's details; narrower than 150
// pixels only the mark. CatcherReportPage is the report page shown when silent mode is off.
#include <QString>
#include <QWidget>
#include <functional>

namespace korvel {

class AppText;
struct CatcherTexts;

class CatcherErrorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactBelowWidth = 150;

    CatcherErrorView(const QString &title, const QString &description, const QString &details,
                     QWidget *parent = nullptr);

    QString title() const { return _title; }
    QString description() const { return _description; }
    QString details() const { return _details; }
    // Whether only the mark shows (narrower than compactBelowWidth).
    bool isCompact() const;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void applyWidth();
    QString _title, _description, _details;
    QWidget *_full = nullptr;
    QWidget *_compact = nullptr;
};

class CatcherReportPage : public QWidget {
    Q_OBJECT
public:
    // accepted: true for Accept, false for Cancel.
    CatcherReportPage(const CatcherTexts &texts, const QString &trace, std::function<void(bool accepted)> done,
                      QWidget *parent = nullptr);
};

} // namespace korvel
