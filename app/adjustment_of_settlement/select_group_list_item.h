#pragma once
// A group as a card: its name and colour tag, its start date, count and interest (cheques) or its
// invoice count and weighing (invoices), payee and description, and at the bottom the raas chip
// (a tap switches between the date and its distance from today) and the total chip (a tap copies
// the total). A tap elsewhere on the card runs the card's action with the group's uuid.
#include <QWidget>
#include <functional>

#include "model/records/cheque_group_list_model.h"
#include "model/records/factor_group_list_model.h"

class QLabel;

namespace korvel {

class SelectGroupListItemBase : public QWidget {
    Q_OBJECT
public:
    using OnTap = std::function<void(const QString &uuid)>;
    QWidget *raasChip() const { return _raasChip; }
    QWidget *totalChip() const { return _totalChip; }
    QString raasChipText() const;
    bool showsDistance() const { return _showDistance; }
    void toggleRaas();
    virtual void copyTotal() = 0;

protected:
    SelectGroupListItemBase(QString uuid, OnTap onTap, QWidget *parent);
    // Lays out the card once the texts are known; headDate absent means the group has no raas.
    void build(const QString &icon, const QString &name, ColorTagType color, const std::optional<QString> &label,
               const QString &line2, const QString &line3, bool hasImage, std::optional<qint64> headDate,
               const QString &totalText, const QStringList &extraIcons = {});
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshRaas();
    QString _uuid;
    OnTap _onTap;
    std::optional<qint64> _headDate;
    bool _showDistance = false;
    QLabel *_raasChip = nullptr;
    QLabel *_totalChip = nullptr;
};

class SelectChequeGroupListItem : public SelectGroupListItemBase {
    Q_OBJECT
public:
    SelectChequeGroupListItem(ChequeGroupListModel group, OnTap onTap, QWidget *parent = nullptr);
    // The clipboard text of the total chip: digits without grouping, a blank, the currency's name.
    QString totalCopyText() const;
    void copyTotal() override;
    // "% 3", "% 2.5"; a group without its own percent shows the default interest.
    static QString interestText(const ChequeGroupListModel &group);

private:
    ChequeGroupListModel _group;
};

class SelectFactorGroupListItem : public SelectGroupListItemBase {
    Q_OBJECT
public:
    SelectFactorGroupListItem(FactorGroupListModel group, OnTap onTap, QWidget *parent = nullptr);
    QString totalCopyText() const;
    void copyTotal() override;

private:
    FactorGroupListModel _group;
};

} // namespace korvel
