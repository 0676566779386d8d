#pragma once
// What's new: the entries of "assets/json/latestchanges.json" resolved for one language, and the
// rule that offers the sheet once per installed version.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "shared/failure_model.h"

namespace korvel {

struct LatestChangeModel {
    QString title;
    QStringList values;
    QStringList images;

    bool operator==(const LatestChangeModel &) const = default;

    // The asset's entries in its order for the language ("fa" or "en"). Fails when the text is
    // not a JSON array of entries, an entry has no "versionCode" text, or a title, line or image
    // lacks a text for the language.
    static Result<QList<LatestChangeModel>> listFromJson(const QByteArray &json, const QString &languageCode);
    // The same read from the application's assets folder.
    static Result<QList<LatestChangeModel>> readAsset(const QString &languageCode);
    // Where the asset lies: the "assets" folder beside the app module, replaceable for tests.
    static QString assetPath();
    static void setAssetRoot(const QString &dataFolder);

    // Whether the sheet opens: on demand (forceShow), or when the running version is not the
    // one the user last saw (an empty recorded version counts as another version).
    static bool shouldShow(const QString &runningVersion, const QString &recordedVersion, bool forceShow)
    {
        return forceShow || runningVersion != recordedVersion;
    }
};

} // namespace korvel
