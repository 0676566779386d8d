#pragma once
// The first screen of every print: the report templates of the print category the caller asked
// for; a tap opens the print settings, or the preview when the user chose to skip them.
#include <QPointer>
#include <QWidget>

#include "report/template_data_model.h"

class QVBoxLayout;

namespace korvel {

class TemplateController;

class TemplateListScreen : public QWidget {
    Q_OBJECT
public:
    // The first page of a print owns the print's controller (one is made when none is handed in)
    // and hands it to the settings and preview pages it opens.
    TemplateListScreen(QString templateCategory, TemplateDataModel data, QPointer<TemplateController> controller = {},
                       QWidget *parent = nullptr);

    TemplateController *controller() const;
    // Refreshes from the route's hand-over and reloads the category's templates.
    void reload();
    void tapTemplate(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    QPointer<TemplateController> _c;
    QString _category;
    TemplateDataModel _data;
    QWidget *_list = nullptr;
    QVBoxLayout *_rows = nullptr;
};

} // namespace korvel

// The route's extra object of "/templateList".
