// The application follows its interface language: right to left for Persian with Qt's own
// translations of the standard dialogs, and again whenever the global state's language changes.

#include "_core/app_language.h"
#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>

namespace korvel {
namespace {

TEST(AppLanguageTest, PersianLaysTheApplicationOutRightToLeftWithQtsOwnTranslations) {
  ASSERT_TRUE(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).exists(QStringLiteral("qtbase_fa.qm")))
      << "qt6-translations-l10n is missing";
  AppLanguage::apply(QLocale(QLocale::Persian));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(AppLanguage::installedQtTranslation(), QStringLiteral("fa"));
  EXPECT_EQ(S::current().cancel(), QStringLiteral("لغو"));
  // Standard dialog buttons come out of Qt's translation.
  EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

  AppLanguage::apply(QStringLiteral("en"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(AppLanguage::installedQtTranslation(), QString());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

  EXPECT_EQ(AppLanguage::layoutDirectionFor(QStringLiteral("fa_AF")), Qt::RightToLeft);
  EXPECT_EQ(AppLanguage::layoutDirectionFor(QStringLiteral("de")), Qt::LeftToRight);
}

TEST(AppLanguageTest, FollowsTheLanguageOfTheGlobalState) {
  ASSERT_TRUE(KorvelPreference::initSP().isOk());
  KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
  AppLanguage::followAppLocale();
  EXPECT_EQ(intl::currentLocaleName(), QStringLiteral("en"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);

  KorvelGlobal::instance()->setAppLocale(QStringLiteral("fa"));
  EXPECT_EQ(S::current().accept(), QStringLiteral("تایید"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);

  AppLanguage::followAppLocale();  // binding again replaces the binding and keeps it working
  KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
  EXPECT_EQ(S::current().accept(), QStringLiteral("Accept"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

}  // namespace
}  // namespace korvel
