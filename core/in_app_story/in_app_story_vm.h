#pragma once
// The one process-wide holder of the story feed: fetches the feed at most once per freshness
// period, merges it with the copy on disk so seen marks and answers survive, keeps the live story
// list with the summary state the ring follows, saves the list after every change, and sends
// poll votes and question answers. Everything runs on the event loop; one load at a time, later
// callers share it.
#include <QColor>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "global/app_facilities.h"
#include "in_app_story/model/story.h"

namespace korvel {

class FileCacheManager;
class StoryRepository;

struct InAppStoryColors {
    QColor backdrop, page, card, text, accent, optionBorder, answeredOption, inputFill, hint, circleBorder;
    // The same in both sets.
    QColor labelGrey = QColor(0x9C, 0xA3, 0xAF);
    QColor white = Qt::white;
    QColor circleFill = QColor::fromRgba(0x1A4CAF50);

    static InAppStoryColors light();
    static InAppStoryColors dark();
    // The base set with the app theme's primary colour as accent.
    static InAppStoryColors copyWith(InAppStoryColors base, const QColor &accent);
};

struct InAppStoryTheme {
    QString fontFamily = QStringLiteral("Yekan");
    InAppStoryColors lightColors = InAppStoryColors::light();
    InAppStoryColors darkColors = InAppStoryColors::dark();
    const InAppStoryColors &colorsOf(bool isDark) const { return isDark ? darkColors : lightColors; }
};

struct InAppStoryTexts {
    QString answerLabel, answerHint, requiredMessage, sendLabel, videoUnavailable, openVideo;
    // By the language code ("en", "tr", "ar", "de", "es"); any other code, or none, gives Persian.
    static InAppStoryTexts forLocale(const std::optional<QString> &languageCode);
};

enum class StoryState { loading, noStories, hasUnseenStories, allSeen };

struct InAppStoryConfig {
    QString baseUrl;
    QString apiKey;
    QString appKey = QStringLiteral("korvel");
    QString appSourceKey;
    InAppStoryTheme theme;
    FileCacheManager *fileCache = nullptr; // the story file cache (600 s)
    QString fileStem = QStringLiteral("app_story");
    // Where "app_story.json" lives; empty: the platform's per-user application data folder.
    QString supportFolder;
};

class InAppStoryVM : public QObject, public StoryFeed {
    Q_OBJECT
public:
    explicit InAppStoryVM(InAppStoryConfig config, QObject *parent = nullptr);
    ~InAppStoryVM() override;

    // The instance of this process built from the global state's settings (created on first use).
    static std::shared_ptr<InAppStoryVM> createShared();
    // The story file cache, "KorvelStoryCache", stale after 600 s.
    static FileCacheManager &storyCacheManager();

    const InAppStoryConfig &config() const { return _config; }
    // The live list; the viewer and the pages work on it in place.
    QList<Story> &stories() { return _stories; }
    const QList<Story> &stories() const { return _stories; }
    StoryState state() const { return _state; }
    void setState(StoryState state);
    std::optional<QString> avatarUrl() const { return _avatarUrl; }
    QString clientId() const { return _clientId; }
    FileCacheManager &cacheManager() const { return *_config.fileCache; }
    QString freshnessKey() const { return _freshnessKey; }
    QString cacheFilePath() const;
    bool isLoading() const { return _loading; }

    QCoro::Task<void> getDataFromServer(bool force = false);
    void getDataFromCache();
    AppStory readFromCache() const;
    // Writes the document as it is now; writes happen in call order, each replacing the file whole.
    void saveDataInCache(const AppStory &document);
    // The live list and avatar, saved.
    void saveStories();
    static QList<Story> updateStories(const QList<Story> &answer, const QList<Story> &cached);
    static StoryState stateOf(const QList<Story> &stories);
    void getStoriesState(const QList<Story> &stories) { setState(stateOf(stories)); }

    // Marks the story seen (saving the list and recomputing the state) when it was not yet.
    void markSeen(int index);
    // Records the user's vote or answer on the story of that id and saves the list.
    void setUserAnswer(const QString &storyId, const QString &answer);

    QCoro::Task<bool> sendStoryVote(QString storyId, QString option);
    QCoro::Task<void> sendStoryAnswer(QString answer, std::function<void()> onSuccess, std::function<void()> onFailure,
                                      QString storyId);

    InAppStoryTexts textsOf(const std::optional<QString> &languageCode) const
    {
        return InAppStoryTexts::forLocale(languageCode);
    }
    static bool isPortrait(const QSize &size) { return !(size.width() > size.height()); }

    void startFirstFetch() override;

signals:
    void stateChanged();
    void avatarUrlChanged();
    void storiesChanged();
    void loadFinished();

private:
    QCoro::Task<void> load(bool force);
    QCoro::Task<void> fetch();
    void setAvatarUrl(const std::optional<QString> &url);
    void replaceStories(const QList<Story> &stories);

    InAppStoryConfig _config;
    std::unique_ptr<StoryRepository> _repository;
    QList<Story> _stories;
    StoryState _state = StoryState::loading;
    std::optional<QString> _avatarUrl;
    QString _clientId;
    QString _freshnessKey;
    mutable std::optional<QString> _cacheFile;
    bool _loading = false;
};

} // namespace korvel
