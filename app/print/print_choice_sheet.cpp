/*
 * Opens a modal sheet of radio rows for one print choice and reports the chosen index. It also
 * maps stored paper and font keys to their localized labels. A normal sheet closes with the index
 * as its result, and the closed handler passes that index on. A keep-open sheet calls back
 * directly on every click and stays open.
 */
#include "print/print_choice_sheet.h"

#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"

namespace korvel {

void openPrintChoiceSheet(QWidget *context, const PrintChoice &choice, std::function<void(int)> onChosen)
{
    // The guard becomes null once the context is deleted, so a keep-open sheet stops calling
    // onChosen after that.
    QPointer<QWidget> guard(context);
    ModalRoute *route = openBottomSheetOrDialog(context, [choice, onChosen, guard](QWidget *parent) {
        auto *box = new QWidget(parent);
        box->setObjectName(QStringLiteral("printChoiceSheet"));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(AppText::titleMedium(choice.title, {}, box));
        for (int i = 0; i < choice.entries.size(); ++i) {
            auto *radio = new QRadioButton(choice.entries.at(i), box);
            radio->setObjectName(QStringLiteral("choice%1").arg(i));
            radio->setChecked(i == choice.current);
            QObject::connect(radio, &QRadioButton::clicked, box, [box, i, keepOpen = choice.keepOpen, onChosen, guard] {
                if (keepOpen) {
                    if (guard && onChosen)
                        onChosen(i);
                    return;
                }
                // Closing with the index as the result hands the choice to the closed handler
                // connected below.
                if (ModalRoute *r = ModalRoute::of(box))
                    r->close(i);
            });
            column->addWidget(radio);
        }
        return box;
    });
    // A null route means no sheet was opened, so no closed handler is connected.
    if (!route)
        return;
    // Only a valid result reaches onChosen. Using the context as the receiver ends the connection
    // if the context is destroyed first.
    QObject::connect(route, &ModalRoute::closed, context, [onChosen](const QVariant &result) {
        if (result.isValid() && onChosen)
            onChosen(result.toInt());
    });
}

QString printPaperLabel(const QString &paper)
{
    const S &s = S::current();
    if (paper == QLatin1String("a4")) return s.a4();
    if (paper == QLatin1String("a4_landscape")) return s.a4Horizontal();
    if (paper == QLatin1String("a5")) return s.a5();
    if (paper == QLatin1String("a5_landscape")) return s.a5Horizontal();
    if (paper == QLatin1String("thermal80")) return s.thermal80();
    // An unknown key is returned unchanged; for example, "letter" shows as "letter".
    return paper;
}

QString printFontLabel(const QString &font)
{
    const S &s = S::current();
    if (font == QLatin1String("iranyekan")) return s.iranYekan();
    if (font == QLatin1String("iransans")) return s.iranSans();
    if (font == QLatin1String("bnazanin")) return s.nazanin();
    if (font == QLatin1String("titr")) return s.titr();
    return font;
}

} // namespace korvel
