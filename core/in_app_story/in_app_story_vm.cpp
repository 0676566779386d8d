/*
 * Drives the in-app story feed. It keeps the current stories and avatar address, fetches fresh
 * ones through StoryRepository and merges them with the copy saved in a JSON file, and it also
 * sends votes and answers. getDataFromServer stops fetches from overlapping. load skips the
 * request while a freshness entry is still in the file cache; otherwise fetch asks the server,
 * merges, saves the feed and stamps the freshness entry. Changes to state, stories and avatar are
 * announced by signals, and markSeen and setUserAnswer write the feed back to the file at once.
 */
#include "in_app_story/in_app_story_vm.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "cache/file_cache_manager.h"
#include "global/korvel_global.h"
#include "in_app_story/repository/story_repository.h"

namespace korvel {

InAppStoryColors InAppStoryColors::light()
{
    InAppStoryColors c;
    c.backdrop = QColor::fromRgba(0xFF0D1117);
    c.page = QColor::fromRgba(0xFF98A2E3);
    c.card = QColor::fromRgba(0xFFFFFFFF);
    c.text = QColor::fromRgba(0xFF000000);
    c.accent = QColor::fromRgba(0xFF1570EF);
    c.optionBorder = QColor::fromRgba(0xFFD6D6D6);
    c.answeredOption = QColor::fromRgba(0xFFFAFAFA);
    c.inputFill = QColor::fromRgba(0xFFFAFAFA);
    c.hint = QColor::fromRgba(0xFF9E9E9E);
    // Black at 12% opacity: 0.12 * 255 + 0.5 truncates to an alpha of 31.
    c.circleBorder = QColor(0, 0, 0, int(0.12 * 255 + 0.5));
    return c;
}

InAppStoryColors InAppStoryColors::dark()
{
    InAppStoryColors c;
    c.backdrop = QColor::fromRgba(0xFF05070B);
    c.page = QColor::fromRgba(0xFF2B3163);
    c.card = QColor::fromRgba(0xFF1F2937);
    c.text = QColor::fromRgba(0xFFFFFFFF);
    c.accent = QColor::fromRgba(0xFF2E90FA);
    c.optionBorder = QColor::fromRgba(0xFF4B5563);
    c.answeredOption = QColor::fromRgba(0xFF111827);
    c.inputFill = QColor::fromRgba(0xFF111827);
    c.hint = QColor::fromRgba(0xFF6B7280);
    c.circleBorder = QColor::fromRgba(0x33FFFFFF);
    return c;
}

InAppStoryColors InAppStoryColors::copyWith(InAppStoryColors base, const QColor &accent)
{
    base.accent = accent;
    return base;
}

InAppStoryTexts InAppStoryTexts::forLocale(const std::optional<QString> &languageCode)
{
    // Only the language part is compared: "de_AT" and "de-CH" both become "de", and "EN" becomes
    // "en".
    const QString code = languageCode ? languageCode->section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower()
                                      : QString();
    if (code == QLatin1String("en"))
        return {QStringLiteral("Your message:"), QStringLiteral("Write here..."), QStringLiteral("This field is required"),
                QStringLiteral("Send"), QStringLiteral("Video playback is not available on this device"),
                QStringLiteral("Open video")};
    if (code == QLatin1String("tr"))
        return {QStringLiteral("Mesajınız:"), QStringLiteral("Buraya yazın..."), QStringLiteral("Bu alan boş bırakılamaz"),
                QStringLiteral("Gönder"), QStringLiteral("Bu cihazda video oynatılamıyor"), QStringLiteral("Videoyu aç")};
    if (code == QLatin1String("ar"))
        return {QStringLiteral("رسالتك:"), QStringLiteral("اكتب هنا..."), QStringLiteral("هذا الحقل مطلوب"),
                QStringLiteral("إرسال"), QStringLiteral("تشغيل الفيديو غير متاح على هذا الجهاز"),
                QStringLiteral("فتح الفيديو")};
    if (code == QLatin1String("de"))
        return {QStringLiteral("Ihre Nachricht:"), QStringLiteral("Hier schreiben..."),
                QStringLiteral("Dieses Feld ist erforderlich"), QStringLiteral("Senden"),
                QStringLiteral("Die Videowiedergabe ist auf diesem Gerät nicht möglich"), QStringLiteral("Video öffnen")};
    if (code == QLatin1String("es"))
        return {QStringLiteral("Tu mensaje:"), QStringLiteral("Escribe aquí..."), QStringLiteral("Este campo es obligatorio"),
                QStringLiteral("Enviar"), QStringLiteral("La reproducción de vídeo no está disponible en este dispositivo"),
                QStringLiteral("Abrir vídeo")};
    // Any other language, and no language at all, gets this last set of texts.
    return {QStringLiteral("پیام شما:"), QStringLiteral("اینجا بنویسید..."), QStringLiteral("متن باید پر باشد"),
            QStringLiteral("ارسال"), QStringLiteral("پخش ویدیو در این دستگاه ممکن نیست"), QStringLiteral("باز کردن ویدیو")};
}

// The freshness key combines appKey and appSourceKey, so each app and source pair has its own
// freshness entry.
InAppStoryVM::InAppStoryVM(InAppStoryConfig config, QObject *parent)
    : QObject(parent), _config(std::move(config)),
      _repository(std::make_unique<StoryRepository>(_config.baseUrl, _config.apiKey)),
      _clientId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      _freshnessKey(QStringLiteral("in_app_story_fresh_") + _config.appKey + QLatin1Char('_') + _config.appSourceKey)
{
    if (!_config.fileCache)
        _config.fileCache = &storyCacheManager();
}

InAppStoryVM::~InAppStoryVM() = default;

FileCacheManager &InAppStoryVM::storyCacheManager()
{
    // Built once, on first call, under the generic cache folder, or under ~/.cache when the
    // platform reports none.
    static FileCacheManager cache(QStringLiteral("KorvelStoryCache"), 600, [] {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.cache");
        return base + QStringLiteral("/korvel/KorvelStoryCache");
    }());
    return cache;
}

std::shared_ptr<InAppStoryVM> InAppStoryVM::createShared()
{
    auto *g = KorvelGlobal::instance();
    InAppStoryConfig config;
    config.baseUrl = g->storyBaseUrl();
    config.apiKey = KorvelGlobal::backendApiKey();
    config.appSourceKey = appSourceName(g->appSourceKey());
    return std::make_shared<InAppStoryVM>(std::move(config));
}

// The task is tied to this object with an empty continuation, so it runs to completion without
// being awaited. Exceptions from load are caught inside getDataFromServer.
void InAppStoryVM::startFirstFetch() { QCoro::connect(getDataFromServer(false), this, [] {}); }

void InAppStoryVM::setState(StoryState state)
{
    // Signals fire only on a real change, since std::exchange returns the previous value.
    if (std::exchange(_state, state) != state)
        emit stateChanged();
}

void InAppStoryVM::setAvatarUrl(const std::optional<QString> &url)
{
    if (std::exchange(_avatarUrl, url) != url)
        emit avatarUrlChanged();
}

void InAppStoryVM::replaceStories(const QList<Story> &stories)
{
    _stories = stories;
    emit storiesChanged();
}

StoryState InAppStoryVM::stateOf(const QList<Story> &stories)
{
    if (stories.isEmpty())
        return StoryState::noStories;
    const auto seen = std::count_if(stories.begin(), stories.end(), [](const Story &s) { return s.hasSeen; });
    // E.g. three stories with two seen give hasUnseenStories; three seen give allSeen.
    return seen < stories.size() ? StoryState::hasUnseenStories : StoryState::allSeen;
}

// Merges the answer with the cached feed. Cached stories still in the answer keep their cached
// order and, if unchanged, their seen flag and answer. A changed story comes from the answer with
// both cleared. Stories new in the answer follow in answer order, and cached stories absent from
// the answer are dropped. Stories without an id are skipped on both sides.
QList<Story> InAppStoryVM::updateStories(const QList<Story> &answer, const QList<Story> &cached)
{
    // The answer's stories by id, in answer order; a later duplicate takes the earlier one's place.
    QList<Story> fresh;
    QHash<QString, int> index;
    for (const Story &s : answer) {
        if (!s.id)
            continue;
        if (const auto it = index.constFind(*s.id); it != index.constEnd())
            fresh[*it] = s;
        else {
            index.insert(*s.id, int(fresh.size()));
            fresh << s;
        }
    }
    // taken stops a duplicated cached id from producing the same story twice. It also marks which
    // fresh stories are still left to append.
    QList<bool> taken(fresh.size(), false);
    QList<Story> out;
    for (const Story &old : cached) {
        if (!old.id)
            continue;
        const auto it = index.constFind(*old.id);
        if (it == index.constEnd() || taken[*it])
            continue;
        taken[*it] = true;
        const Story &now = fresh[*it];
        // Example: cached [A seen, B] and answer [C, B changed, A] give [A seen, B unseen, C].
        if (now.type != old.type || now.isStoryHasDifference(old, now.type)) {
            Story changed = now;
            changed.hasSeen = false;
            changed.userAnswer.reset();
            out << changed;
        } else {
            out << old;
        }
    }
    for (int i = 0; i < fresh.size(); ++i)
        if (!taken[i])
            out << fresh[i];
    return out;
}

QString InAppStoryVM::cacheFilePath() const
{
    // Worked out once and memoised. An empty result means there is nowhere to save, and every read
    // and write then does nothing.
    if (!_cacheFile) {
        const QString folder = !_config.supportFolder.isEmpty()
                                   ? _config.supportFolder
                                   : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        _cacheFile = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + _config.fileStem + QStringLiteral(".json");
    }
    return *_cacheFile;
}

AppStory InAppStoryVM::readFromCache() const
{
    // Every failure path returns an empty feed that keeps the current avatar address, so a missing
    // or broken file does not clear it.
    AppStory empty;
    empty.appAvatarUrl = _avatarUrl;
    const QString path = cacheFilePath();
    if (path.isEmpty())
        return empty;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return empty;
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return empty;
    try {
        // Any exception from parsing or fromJson is caught and treated as no cache.
        return AppStory::fromJson(nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size()));
    } catch (const std::exception &) {
        return empty;
    }
}

void InAppStoryVM::getDataFromCache()
{
    const AppStory doc = readFromCache();
    replaceStories(doc.stories);
    setAvatarUrl(doc.appAvatarUrl.value_or(QString()));
    getStoriesState(_stories);
}

void InAppStoryVM::saveDataInCache(const AppStory &document)
{
    const QString path = cacheFilePath();
    if (path.isEmpty())
        return;
    const std::string text = document.toJson().dump();
    // The new text goes to a side file first and replaces the old file only once it is whole on
    // disk, so a failed write leaves the previous feed readable.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    const QString tmp = path + QStringLiteral(".tmp");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The data counts as written only if every byte went out, the buffer flushed and fsync
    // reported success.
    const bool written = f.write(text.data(), qint64(text.size())) == qint64(text.size()) && f.flush() &&
                         ::fsync(f.handle()) == 0;
    f.close();
    if (!written)
        return;
    // On POSIX, rename replaces the target in a single step, so a reader sees either the old feed
    // or the new one.
    std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData());
}

void InAppStoryVM::saveStories() { saveDataInCache(AppStory{_stories, _avatarUrl}); }

void InAppStoryVM::markSeen(int index)
{
    // Out-of-range indices and stories already seen are ignored, so the file is written only on a
    // real change.
    if (index < 0 || index >= _stories.size() || _stories[index].hasSeen)
        return;
    _stories[index].hasSeen = true;
    saveStories();
    getStoriesState(_stories);
}

void InAppStoryVM::setUserAnswer(const QString &storyId, const QString &answer)
{
    // Every story with that id gets the answer, and the feed is saved even when none matched.
    for (Story &s : _stories)
        if (s.id == storyId)
            s.userAnswer = answer;
    saveStories();
}

QCoro::Task<void> InAppStoryVM::getDataFromServer(bool force)
{
    // A second caller does not start its own fetch; it waits for the running one's loadFinished
    // and returns.
    if (_loading) {
        qDebug() << "[Story] fetch already in flight";
        co_await qCoro(this, &InAppStoryVM::loadFinished);
        co_return;
    }
    _loading = true;
    // Standard exceptions are logged and swallowed so that a failed load still resets _loading and
    // emits loadFinished for waiting callers.
    try {
        co_await load(force);
    } catch (const std::exception &e) {
        qDebug() << "[Story] load failed:" << e.what();
    }
    _loading = false;
    emit loadFinished();
}

QCoro::Task<void> InAppStoryVM::load(bool force)
{
    if (!force) {
        bool fresh = false;
        try {
            // The freshness entry holds only a timestamp; whether the cache still returns it
            // decides freshness. A throwing cache counts as stale.
            fresh = cacheManager().cachedFile(QUrl(_freshnessKey)).has_value();
        } catch (...) {
            fresh = false;
        }
        if (fresh) {
            qDebug() << "[Story] fetch skipped (response still cached)";
            // While the feed is fresh, it is read from the file only if nothing is in memory yet.
            if (_stories.isEmpty())
                getDataFromCache();
            getStoriesState(_stories);
            co_return;
        }
    }
    co_await fetch();
}

QCoro::Task<void> InAppStoryVM::fetch()
{
    AppStoryDto dto;
    dto.appKey = _config.appKey;
    dto.appSourceKey = _config.appSourceKey;
    dto.clientId = _clientId;
    const std::optional<AppStory> answer = co_await _repository->getAllStories(dto);
    // On a failed request the saved feed is loaded only when nothing is shown yet. The avatar
    // keeps its current value if the file has none. Nothing is saved or stamped, so the next call
    // tries again.
    if (!answer) {
        if (_stories.isEmpty()) {
            const AppStory doc = readFromCache();
            replaceStories(doc.stories);
            setAvatarUrl(doc.appAvatarUrl ? doc.appAvatarUrl : _avatarUrl);
        }
    } else {
        const AppStory cached = readFromCache();
        replaceStories(updateStories(answer->stories, cached.stories));
        setAvatarUrl(answer->appAvatarUrl);
        saveStories();
        // The stamp is written after the feed is saved; its content is the time, but load only
        // checks that it is present.
        const QByteArray stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
        (void)cacheManager().putFile(QUrl(_freshnessKey), stamp, QStringLiteral(".txt"));
    }
    getStoriesState(_stories);
}

QCoro::Task<bool> InAppStoryVM::sendStoryVote(QString storyId, QString option)
{
    StoryVoteDto dto;
    dto.appKey = _config.appKey;
    dto.id = storyId;
    dto.vote = option;
    co_return co_await _repository->sendVote(dto);
}

QCoro::Task<void> InAppStoryVM::sendStoryAnswer(QString answer, std::function<void()> onSuccess,
                                                std::function<void()> onFailure, QString storyId)
{
    AnswerQuestionDto dto;
    dto.appKey = _config.appKey;
    dto.appSourceKey = _config.appSourceKey;
    dto.storyId = storyId;
    dto.clientId = _clientId;
    dto.answer = answer;
    const bool ok = co_await _repository->sendAnswer(dto);
    if (ok && onSuccess)
        onSuccess();
    else if (!ok && onFailure)
        onFailure();
}

} // namespace korvel
