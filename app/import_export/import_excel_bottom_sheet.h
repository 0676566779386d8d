#pragma once
// The two import sheets: how a workbook must look, the sample workbook to start from, and the
// button that picks the file and imports it. A sheet closes itself once the import has been
// stored (or storing failed); a refused workbook leaves it open with the reader's error.
#include <QWidget>

namespace korvel {

class AppButton;

class ImportExcelBottomSheet : public QWidget {
    Q_OBJECT
public:
    enum class Kind { cheques, factors };

    Kind kind() const { return _kind; }
    QWidget *sampleTile() const { return _sampleTile; }
    AppButton *selectFileButton() const { return _selectFile; }

    // Writes the sample workbook and hands it to Downloads.
    void saveAssetToDownloads();
    // Picks a workbook and imports it.
    void selectFile();

protected:
    ImportExcelBottomSheet(Kind kind, QWidget *parent);

private:
    Kind _kind;
    QWidget *_sampleTile = nullptr;
    AppButton *_selectFile = nullptr;
};

class ImportChequeExcelBottomSheet : public ImportExcelBottomSheet {
    Q_OBJECT
public:
    explicit ImportChequeExcelBottomSheet(QWidget *parent = nullptr) : ImportExcelBottomSheet(Kind::cheques, parent) {}
};

class ImportFactorExcelBottomSheet : public ImportExcelBottomSheet {
    Q_OBJECT
public:
    explicit ImportFactorExcelBottomSheet(QWidget *parent = nullptr) : ImportExcelBottomSheet(Kind::factors, parent) {}
};

} // namespace korvel
