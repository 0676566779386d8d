// A screen's controller ends with its screen, except when a newer screen took over the type or
// the lock screen covers the application.
#include <memory>

#include "global/korvel_global.h"
#include "_core/routes/controller_registry.h"
#include "_core/routes/controller_disposer.h"
#include "kit_fixture.h"

using namespace korvel;
using korvel::test::KitTest;

namespace {

// id tells which registration produced the instance a disposer sees.
struct ProbeController {
    int id = 0;
};

class ControllerDisposerTest : public KitTest {
protected:
    // The registry and the lock flag outlive each test, so both are reset before the next one
    // starts.
    void TearDown() override
    {
        KorvelGlobal::instance()->setIsPinAuthManagerActive(false);
        ControllerRegistry::instance().remove<ProbeController>();
        KitTest::TearDown();
    }
    static void registerProbe(int id)
    {
        // Registers a lazy factory that builds a ProbeController with the given id.
        ControllerRegistry::instance().lazyPut<ProbeController>([id] { return std::make_unique<ProbeController>(ProbeController{id}); });
    }
};

TEST_F(ControllerDisposerTest, ControllerEndsWithItsScreen)
{
    registerProbe(1);
    auto disposer = std::make_unique<ControllerDisposer<ProbeController>>(new QWidget);
    ASSERT_NE(disposer->registeredInstance(), nullptr);
    EXPECT_EQ(disposer->registeredInstance()->id, 1);
    // Ending the disposer removes the type from the registry.
    disposer.reset();
    EXPECT_FALSE(ControllerRegistry::instance().isRegistered<ProbeController>());
}

TEST_F(ControllerDisposerTest, NewerScreenKeepsItsController)
{
    registerProbe(1);
    auto older = std::make_unique<ControllerDisposer<ProbeController>>(new QWidget);
    // Replacing the registration with id 2 acts as a newer screen taking over the type.
    ControllerRegistry::instance().remove<ProbeController>();
    registerProbe(2);
    auto newer = std::make_unique<ControllerDisposer<ProbeController>>(new QWidget);
    // The older disposer ends first but leaves the registry alone, since the registered instance,
    // id 2, is not the one it saw.
    older.reset();
    ASSERT_TRUE(ControllerRegistry::instance().isRegistered<ProbeController>());
    EXPECT_EQ(ControllerRegistry::instance().find<ProbeController>()->id, 2);
    newer.reset();
    EXPECT_FALSE(ControllerRegistry::instance().isRegistered<ProbeController>());
}

TEST_F(ControllerDisposerTest, LockScreenKeepsTheControllers)
{
    registerProbe(1);
    auto disposer = std::make_unique<ControllerDisposer<ProbeController>>(new QWidget);
    // With the lock flag set, ending the disposer keeps the registration; TearDown clears both.
    KorvelGlobal::instance()->setIsPinAuthManagerActive(true);
    disposer.reset();
    EXPECT_TRUE(ControllerRegistry::instance().isRegistered<ProbeController>());
}

} // namespace
