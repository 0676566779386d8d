/*
 * Gives each control-kit test a fixture whose SetUp registers the hooks the kit reads through
 * KitAssets and KitEnvironment, then loads Persian and applies the light look. TearDown puts the
 * layout direction back to left to right and clears the navigator hooks. The currency and
 * navigator hooks capture the fixture and read its currency, canPop and pops fields when they are
 * called, so a test can change those fields at any time. setLanguage and setLook may be called
 * again inside a test to switch to English or the dark look.
 */
#pragma once
// Shared set-up of the control-kit tests: the icons from the source tree, a small hot-key table,
// a currency name, a loaded language and the theme in a known look.
#include <QApplication>
#include <QKeyCombination>
#include <QMap>
#include <QWidget>
#include <gtest/gtest.h>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/kit_environment.h"
#include "generated/l10n.h"

namespace korvel::test {

class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        KitEnvironment::setHotKeyLookup([](const QString &id) -> std::optional<QKeyCombination> {
            static const QMap<QString, QKeyCombination> table{
                {QStringLiteral("save_cheques"), QKeyCombination(Qt::ControlModifier, Qt::Key_S)},
                {QStringLiteral("factor_group_new"), QKeyCombination(Qt::AltModifier, Qt::Key_N)},
                {QStringLiteral("cheque_new"), QKeyCombination(Qt::Key_F2)},
                {QStringLiteral("escape"), QKeyCombination(Qt::Key_Escape)},
            };
            // An id missing from the table, such as "cheque_edit", gives std::nullopt rather than
            // a default key.
            if (auto it = table.find(id); it != table.end())
                return *it;
            return std::nullopt;
        });
        // The name is read on each call, so a later setLanguage changes what the kit shows.
        KitEnvironment::setCurrencyName([this] { return currency; });
        KitEnvironment::setNavigator([this](QWidget *) { return canPop; }, [this](QWidget *) { ++pops; });
        setLanguage(QStringLiteral("fa"));
        setLook(true);
    }
    void TearDown() override
    {
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // The navigator lambdas capture this fixture, so they are dropped before it is destroyed.
        KitEnvironment::setNavigator({}, {});
    }
    void setLanguage(const QString &code)
    {
        S::load(code);
        // Only "fa" lays out right to left, and the currency name follows the same split.
        QApplication::setLayoutDirection(code == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
        AppThemeModeManager::instance().setLanguageCode(code);
        currency = code == QLatin1String("fa") ? QStringLiteral("تومان") : QStringLiteral("Tooman");
        AppThemeModeManager::instance().apply();
    }
    static void setLook(bool light)
    {
        auto &m = AppThemeModeManager::instance();
        m.setModeStore({});
        m.loadMode(light ? AppThemeMode::light : AppThemeMode::dark);
        m.apply();
    }
    // A shown top-level window of the given size holding w.
    static QWidget *host(QWidget *w, QSize size = {800, 600});

    QString currency;
    // Returned by the can-pop hook, and false until a test sets it.
    bool canPop = false;
    // Counts how many times the kit called the pop hook.
    int pops = 0;
};

} // namespace korvel::test
