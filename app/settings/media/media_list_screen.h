#pragma once
// "/mediaList": every image attached in the mounted workspace as a grid of tiles marked uploaded
// or not, the account's media quota, an action that uploads the images still waiting, and the
// delete of one image together with its server copy.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "model/records/media_model.h"
#include "sync/media_sync_repository.h"

class QGridLayout;
class QVBoxLayout;

namespace korvel {

class AppText;
class MediaListController;
class SvgIconButton;

// The quota box: file count and used storage, each with its bar in the level colour.
class MediaStatCard : public QWidget {
    Q_OBJECT
public:
    MediaStatCard(std::optional<MediaStatModel> stat, bool loading, QWidget *parent = nullptr);
    // 90 % and more red, 70 % and more amber, else green.
    static QColor levelColor(double percent);
    static double countPercent(const MediaStatModel &m);
    static double sizePercent(const MediaStatModel &m);
    QStringList texts() const { return _texts; }

private:
    QStringList _texts;
};

class MediaListScreen : public QWidget {
    Q_OBJECT
public:
    // The repository and database of the mounted workspace unless given.
    explicit MediaListScreen(std::shared_ptr<MediaSyncRepository> repository = {}, std::shared_ptr<AppDatabase> db = {},
                             QWidget *parent = nullptr);

    void _loadMedias();
    QCoro::Task<void> _loadStat();
    QCoro::Task<void> _syncMedias();
    QCoro::Task<void> _deleteMedia(MediaModel row);
    void confirmDelete(const MediaModel &row);

    static QString _reportMessage(const MediaSyncReport &report, int total);
    QString _syncTitle(std::optional<double> progress) const;

    const std::vector<MediaModel> &rows() const { return _rows; }
    bool isUploading() const { return _uploading; }
    SvgIconButton *syncButton() const { return _syncButton; }
    QString overlayTitle() const { return _overlayTitle; }
    MediaStatCard *statCard() const;

    static QWidget *buildPage();

private:
    void rebuild();
    QWidget *tile(const MediaModel &row);
    void setOverlay(std::optional<double> progress);

    // The page's own controller: every read and write goes through it.
    MediaListController *_c;
    std::vector<MediaModel> _rows;
    bool _imagesLoading = true;
    std::optional<QString> _imagesError;
    std::optional<MediaStatModel> _stat;
    bool _statLoading = true;
    bool _statError = false;
    bool _uploading = false;
    int _uploadTotal = 0;
    QString _overlayTitle;
    QVBoxLayout *_body = nullptr;
    SvgIconButton *_syncButton = nullptr;
    QWidget *_overlay = nullptr;
    AppText *_overlayText = nullptr;
};

} // namespace korvel
