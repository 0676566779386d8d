#pragma once
// ImportExportScreen: home page 4. Two exports (every cheque, every invoice row) and the two
// import sheets, as four tiles one under the other.
#include <QAbstractButton>
#include <QWidget>
#include <functional>

namespace korvel {

// A bordered rounded box with an icon, a label of at most two lines and a forward arrow; runs its
// action on a click.
class ImportExportTile : public QAbstractButton {
    Q_OBJECT
public:
    ImportExportTile(const QString &icon, const QString &label, std::function<void()> action, QWidget *parent = nullptr);
    QString label() const { return _label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QString _icon;
    QString _label;
    bool _hovered = false;
};

class ImportExportScreen : public QWidget {
    Q_OBJECT
public:
    explicit ImportExportScreen(QWidget *parent = nullptr);

    ImportExportTile *tile(int index) const { return _tiles[index]; }
    // Opens the migration of the older app's data.
    ImportExportTile *migrationTile() const { return _migrationTile; }

    // The tile actions.
    void exportCheques();
    void exportFactors();
    void openFactorImport();
    void openChequeImport();

private:
    ImportExportTile *_tiles[4] = {nullptr, nullptr, nullptr, nullptr};
    ImportExportTile *_migrationTile = nullptr;
};

} // namespace korvel
