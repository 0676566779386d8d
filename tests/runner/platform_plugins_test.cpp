// The platform channels the runner registers, driven as the app module drives them.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "host_window.h"
#include "plugins/app_links_plugin.h"
#include "plugins/battery_plugin.h"
#include "plugins/connectivity_plugin.h"
#include "plugins/downloads_plugin.h"
#include "plugins/file_selector_plugin.h"
#include "plugins/gallery_saver_plugin.h"
#include "plugins/hot_keys_plugin.h"
#include "plugins/local_notifications_plugin.h"
#include "plugins/url_launcher_plugin.h"
#include "plugins/window_manager_plugin.h"
#include "support/temp_home.h"

namespace korvel::runner {
namespace {

using platform::ConnectionType;
using platform::WindowEvent;

TEST(AppLinksPlugin, InitialLinkAndHandedOverLinksInArrivalOrder)
{
    // initialLink() is expected to return only the first entry; the second entry plays no part in
    // it.
    AppLinksPlugin links({"korvel://start", "other"});
    EXPECT_EQ(links.initialLink(), QString("korvel://start"));
    // Neither an empty list nor a list holding a lone empty string yields an initial link, so a
    // caller never receives a blank one.
    EXPECT_FALSE(AppLinksPlugin({}).initialLink());
    EXPECT_FALSE(AppLinksPlugin({""}).initialLink());

    QStringList got;
    // second is captured by reference and assigned after the first listen() returns, so the
    // unlisten() inside the first listener sees the real id when it runs during a later delivery.
    platform::SubscriptionId second = 0;
    links.listen([&](const QString &l) {
        got << "1:" + l;
        links.unlisten(second); // unsubscribing while links are delivered is safe
    });
    second = links.listen([&](const QString &l) { got << "2:" + l; });
    // handOver returns how many listeners received the link. Listener 1 removes listener 2 in the
    // middle of this delivery, yet the count is 2, so a delivery already under way still reaches
    // listener 2 and the removal only shows on the next hand-over.
    EXPECT_EQ(links.handOver({"korvel://a"}), 2);
    // An empty list delivers nothing and reports zero.
    EXPECT_EQ(links.handOver({}), 0);
    EXPECT_EQ(links.handOver({"korvel://a"}), 1); // repeats pass; the app drops them
    // Within one hand-over the listeners run in the order they subscribed, and the hand-overs
    // follow the order of the calls.
    EXPECT_EQ(got, (QStringList{"1:korvel://a", "2:korvel://a", "1:korvel://a"}));
}

TEST(AppLinksPlugin, ALinkHandedOverDuringStartUpWaitsForTheFirstListener)
{
    AppLinksPlugin links({});
    // With no listener yet, handOver delivers to nobody and returns 0, but the link is held for
    // the first listener.
    EXPECT_EQ(links.handOver({"korvel://early"}), 0);
    EXPECT_EQ(links.handOver({"korvel://early2"}), 0);
    QStringList got;
    links.listen([&](const QString &l) { got << l; });
    EXPECT_TRUE(got.isEmpty()); // not from inside listen()
    // The held links arrive on a later turn of the event loop, in the order they were handed over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 1000));
    EXPECT_EQ(got, (QStringList{"korvel://early", "korvel://early2"}));
    QStringList late;
    // A second listener that subscribes after the held links went out gets none of them.
    links.listen([&](const QString &l) { late << l; });
    // A zero-time call posted now runs after anything the plugin queued for the new listener.
    bool flushed = false;
    QTimer::singleShot(0, [&] { flushed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return flushed; }, 1000));
    EXPECT_TRUE(late.isEmpty()); // given once, to the first listener
}

// Builds a sysfs-style power-supply tree in a temporary directory: one subdirectory per supply and
// one file per attribute, each holding the value followed by a newline.
class FakePowerSupply {
public:
    void add(const QString &name, const QMap<QString, QString> &values)
    {
        // The supply's folder is created first so that its attribute files can be opened inside
        // it.
        QDir().mkpath(_dir.filePath(name));
        for (auto it = values.begin(); it != values.end(); ++it) {
            QFile f(_dir.filePath(name + "/" + it.key()));
            f.open(QIODevice::WriteOnly);
            f.write((it.value() + "\n").toUtf8());
        }
    }
    QString path() const { return _dir.path(); }

private:
    // The tree lasts as long as this object, because QTemporaryDir removes it on destruction.
    QTemporaryDir _dir;
};

TEST(BatteryPlugin, ReadsTheSystemBatteryAndSkipsPeripherals)
{
    FakePowerSupply none;
    none.add("AC", {{"type", "Mains"}, {"online", "1"}});
    // A tree that holds only a mains supply yields no battery state at all.
    EXPECT_FALSE(BatteryPlugin(none.path()).state());

    FakePowerSupply laptop;
    laptop.add("AC", {{"type", "Mains"}});
    // This battery has scope Device and counts as a peripheral, so it must be skipped; the level
    // expected below is therefore BAT0's 20, not this battery's 5.
    laptop.add("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}, {"status", "Discharging"}});
    laptop.add("BAT0", {{"type", "Battery"}, {"capacity", "20"}, {"status", "Discharging"}});
    auto state = BatteryPlugin(laptop.path()).state();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->level, 20);
    // A status of Discharging means neither charging nor full.
    EXPECT_FALSE(state->charging);
    EXPECT_FALSE(state->full);

    FakePowerSupply charging;
    charging.add("BAT1", {{"type", "Battery"}, {"capacity", "100"}, {"status", "Full"}});
    state = BatteryPlugin(charging.path()).state();
    ASSERT_TRUE(state);
    // A status of Full at capacity 100 sets full.
    EXPECT_TRUE(state->full);
    EXPECT_EQ(state->level, 100);
}

// One parameter row: the interface name, the type Qt reports for it, and the set of connection
// types classify() should return.
struct InterfaceCase {
    const char *name;
    QNetworkInterface::InterfaceType type;
    QSet<ConnectionType> expected;
};

// gtest calls PrintTo to name a parameter in its test output and failure messages; printing only
// the interface name keeps those messages short and readable.
void PrintTo(const InterfaceCase &c, std::ostream *os)
{
    *os << c.name;
}

class Connectivity : public testing::TestWithParam<InterfaceCase> {};

TEST_P(Connectivity, ClassifiesAnInterfaceThatIsUp)
{
    const auto &c = GetParam();
    // The booleans are positional. In the next test, an entry whose second or fourth flag is
    // false, or whose third flag is true, is left out, so this is the combination that counts as
    // up.
    ConnectivityPlugin::InterfaceFacts facts{c.name, c.type, true, true, false, true};
    EXPECT_EQ(ConnectivityPlugin::classify({facts}), c.expected) << c.name;
}

// The name can outweigh the reported type: wlan0 reported as Ethernet becomes Wifi, bnep0 becomes
// Bluetooth, docker0 falls to Other, and wg0 of Unknown type counts as Vpn.
INSTANTIATE_TEST_SUITE_P(
    Interfaces, Connectivity,
    testing::Values(InterfaceCase{"eth0", QNetworkInterface::Ethernet, {ConnectionType::Ethernet}},
                    InterfaceCase{"enp3s0", QNetworkInterface::Ethernet, {ConnectionType::Ethernet}},
                    InterfaceCase{"wlp2s0", QNetworkInterface::Wifi, {ConnectionType::Wifi}},
                    InterfaceCase{"wlan0", QNetworkInterface::Ethernet, {ConnectionType::Wifi}},
                    InterfaceCase{"wwan0", QNetworkInterface::Unknown, {ConnectionType::Mobile}},
                    InterfaceCase{"bnep0", QNetworkInterface::Ethernet, {ConnectionType::Bluetooth}},
                    InterfaceCase{"tun0", QNetworkInterface::Virtual, {ConnectionType::Vpn}},
                    InterfaceCase{"wg0", QNetworkInterface::Unknown, {ConnectionType::Vpn}},
                    InterfaceCase{"docker0", QNetworkInterface::Ethernet, {ConnectionType::Other}}));

TEST(ConnectivityPlugin, InterfacesThatAreDownOrLoopbackDoNotCount)
{
    using F = ConnectivityPlugin::InterfaceFacts;
    // Each entry fails one condition: lo has the third flag set, eth0 lacks the second, eth1 has
    // every flag false, and eth2 lacks the fourth. The result is therefore empty.
    EXPECT_TRUE(ConnectivityPlugin::classify({F{"lo", QNetworkInterface::Loopback, true, true, true, true},
                                              F{"eth0", QNetworkInterface::Ethernet, true, false, false, true},
                                              F{"eth1", QNetworkInterface::Ethernet, false, false, false, false},
                                              F{"eth2", QNetworkInterface::Ethernet, true, true, false, false}})
                    .isEmpty());
    // Several qualifying interfaces give the union of their types.
    EXPECT_EQ(ConnectivityPlugin::classify({F{"tun0", QNetworkInterface::Virtual, true, true, false, true},
                                            F{"eth0", QNetworkInterface::Ethernet, true, true, false, true}}),
              (QSet<ConnectionType>{ConnectionType::Vpn, ConnectionType::Ethernet}));
}

TEST(GallerySaverPlugin, SavesImagesUnderFreeNamesInsidePictures)
{
    test::TempHome home;
    const QString source = home.path() + "/photo.png";
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(source));
    GallerySaverPlugin gallery;
    // The expected paths are built from the same standard Pictures location that the plugin is
    // expected to save into.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    EXPECT_EQ(gallery.saveImage(source, {}), pictures + "/photo.png");
    // A second save under a taken name adds the suffix (1) before the extension instead of
    // overwriting the first file.
    EXPECT_EQ(gallery.saveImage(source, {}), pictures + "/photo(1).png");
    // A non-empty album becomes a subfolder of Pictures.
    EXPECT_EQ(gallery.saveImage(source, "Korvel"), pictures + "/Korvel/photo.png");
    // An album never leads out of Pictures.
    EXPECT_EQ(gallery.saveImage(source, "../../escape"), pictures + "/escape/photo.png");
    // An album made of nothing but a parent step leaves no folder name, and the save fails with an
    // empty string.
    EXPECT_EQ(gallery.saveImage(source, ".."), QString());

    QFile text(home.path() + "/notes.png");
    text.open(QIODevice::WriteOnly);
    text.write("not an image");
    text.close();
    // A file that ends in .png but holds text is refused, so the content is checked and not just
    // the extension.
    EXPECT_EQ(gallery.saveImage(text.fileName(), {}), QString());
    // A source that does not exist also gives an empty path.
    EXPECT_EQ(gallery.saveImage(home.path() + "/missing.png", {}), QString());
}

// Installed through QDesktopServices::setUrlHandler, so opening a URL calls open() here instead of
// launching anything outside the test. open() has to be a slot because the handler is looked up by
// name.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

TEST(UrlLauncherPlugin, OpensOnlyWebMailAndPhoneLinks)
{
    UrlRecorder recorder;
    // Every scheme under test, whether allowed or not, is routed to the recorder, so a refused URL
    // that still reached QDesktopServices would show up as a recorded call.
    for (const char *scheme : {"https", "http", "mailto", "tel", "file", "javascript", "korvel"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    UrlLauncherPlugin launcher;
    // Allowed are http and https with a host, mailto and tel, with the scheme's case ignored.
    // Refused are https without a host, local files, script URLs, the app's own scheme, a bare
    // path and the empty string.
    const QList<QPair<QString, bool>> cases = {
        {"https://example.org/faq?x=1", true}, {"HTTP://example.org", true},
        {"mailto:support@example.org", true}, {"tel:+982100000000", true},
        {"https://", false}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"korvel://open", false}, {"/usr/bin/xterm", false}, {"", false}};
    for (const auto &[text, allowed] : cases) {
        recorder.opened.clear();
        EXPECT_EQ(launcher.launch(QUrl(text)), allowed) << text.toStdString();
        // The return value and the recorded count must agree: an allowed URL is opened exactly
        // once and a refused one never.
        EXPECT_EQ(recorder.opened.size(), allowed ? 1 : 0) << text.toStdString();
    }
    // The handlers are removed so that later tests do not route into the recorder after it has
    // been destroyed.
    for (const char *scheme : {"https", "http", "mailto", "tel", "file", "javascript", "korvel"})
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST(DownloadsPlugin, DownloadsFolderAndShowingAFile)
{
    test::TempHome home;
    DownloadsPlugin downloads;
    const QString path = downloads.downloadsPath();
    // With the scratch home, the folder is Downloads under it, and asking for the path also
    // creates the folder.
    EXPECT_EQ(path, home.path() + "/Downloads");
    EXPECT_TRUE(QDir(path).exists());

    // Without a file manager service the folder holding the file is opened.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    // The file does not exist; the reveal still succeeds by opening its parent folder as a file
    // URL, which the recorder captures.
    EXPECT_TRUE(downloads.revealInFileManager(path + "/report(1).pdf"));
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(recorder.opened.size(), 1);
    // The URL that was opened is the folder, not the file.
    EXPECT_EQ(recorder.opened.first(), QUrl::fromLocalFile(path));
}

TEST(FileSelectorPlugin, FiltersAndTheChosenFile)
{
    // Extensions are normalised: a leading dot is dropped, while a bare wildcard, a name with a
    // space and one with a parenthesis are rejected. A filter left with no extensions is omitted
    // entirely.
    EXPECT_EQ(FileSelectorPlugin::nameFilters({{"Images", {"png", ".jpg", "*", "a b", "tif)"}},
                                               {"Excel", {"xlsx"}},
                                               {"Nothing", {"*"}}}),
              (QStringList{"Images (*.png *.jpg)", "Excel (*.xlsx)"}));

    test::TempHome home;
    QFile file(home.path() + "/book.xlsx");
    file.open(QIODevice::WriteOnly);
    file.close();
    QWidget window;
    FileSelectorPlugin selector(&window);
    // The user picks the file in the dialog; a second time cancels it.
    const auto answer = [&](bool accept) {
        // Answers the dialog that comes up on every tick until it has closed (one still loading
        // its folder may ignore the first accept); after 5 s it is cancelled so the test fails
        // instead of hanging.
        auto *poll = new QTimer;
        // seen and ticks are shared pointers, so the timer's lambda owns them after answer() has
        // returned; QPointer becomes null if the dialog is deleted.
        auto seen = std::make_shared<QPointer<QFileDialog>>();
        auto ticks = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [poll, accept, seen, ticks, &file] {
            // Until a visible QFileDialog has been found, each tick scans the top-level widgets.
            // The timer is started before openFile(), and openFile's modal loop keeps delivering
            // its ticks.
            if (*ticks == 0 && seen->isNull()) {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                        *seen = d;
                if (seen->isNull())
                    return;
            }
            QFileDialog *dialog = seen->data();
            // Once the dialog is gone or hidden, the poll has done its work and removes itself;
            // deleteLater is used because this code runs inside the timer's own signal.
            if (!dialog || !dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                return;
            }
            EXPECT_EQ(dialog->windowTitle(), "Pick a workbook");
            // When cancelling, the tick is only counted and the dialog is rejected below.
            if (!accept)
                ++*ticks;
            // At 20 ms per tick, 250 ticks is the 5 s limit. Past it the dialog is rejected, so
            // openFile returns and the expectation fails instead of the test hanging.
            if (accept && ++*ticks < 250) {
                // Typed as the user would, so the dialog's folder view need not have loaded.
                if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
                    name->setText(file.fileName());
                // accept is invoked by name through the meta-object system.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        poll->start(20);
    };
    answer(true);
    // openFile blocks in the dialog's loop while the poll accepts it, then returns the path that
    // was typed.
    EXPECT_EQ(selector.openFile("Pick a workbook", {{"Excel", {"xlsx"}}}, home.path()), file.fileName());
    answer(false);
    // A rejected dialog gives no result.
    EXPECT_FALSE(selector.openFile("Pick a workbook", {{"Excel", {"xlsx"}}}, home.path()));
}

class HotKeys : public testing::Test {
protected:
    // Shows the window, makes it active and focuses the line edit, so synthesized key events reach
    // the same place a user's typing would.
    HotKeys()
    {
        auto *central = new QWidget(&window);
        auto *layout = new QVBoxLayout(central);
        layout->addWidget(edit = new QLineEdit(central));
        window.setCentralWidget(central);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
    }
    HostWindow window;
    QLineEdit *edit = nullptr;
    // Declared after window, so it is built with a live window and destroyed before the window is.
    HotKeysPlugin keys{&window};
};

TEST_F(HotKeys, ARegisteredCombinationReachesItsHandlerBeforeTheFocusedField)
{
    int down = 0, up = 0;
    // One click is a press and a release, so each callback is expected to run once.
    keys.registerHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_N), [&] { ++down; }, [&] { ++up; });
    QTest::keyClick(edit, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_N); // without Ctrl it is just a letter
    EXPECT_EQ(down, 1);
    EXPECT_EQ(up, 1);
    // Only the plain letter reached the field; the Ctrl+N was consumed before the field saw it.
    EXPECT_EQ(edit->text(), "n");

    // Auto-repeat of a held key fires once.
    QTest::keyEvent(QTest::Press, edit, Qt::Key_N, Qt::ControlModifier);
    // The last constructor argument marks this press as an auto-repeat.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, "", true);
    QApplication::sendEvent(edit, &repeat);
    QTest::keyEvent(QTest::Release, edit, Qt::Key_N, Qt::ControlModifier);
    // down goes from 1 to 2 and not to 3, because the repeated press is ignored.
    EXPECT_EQ(down, 2);
}

TEST_F(HotKeys, OneHandlerPerCombinationAndUnregisteredKeysPassThrough)
{
    int first = 0, second = 0;
    keys.registerHotKey(QKeyCombination(Qt::Key_F5), [&] { ++first; });
    // Registering the same combination again replaces the first handler rather than adding a
    // second one.
    keys.registerHotKey(QKeyCombination(Qt::Key_F5), [&] { ++second; });
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // After it is unregistered, F5 reaches no handler.
    keys.unregisterHotKey(QKeyCombination(Qt::Key_F5));
    EXPECT_FALSE(keys.isRegistered(QKeyCombination(Qt::Key_F5)));
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(second, 1);

    // A key typed in another top-level window is not the main window's.
    keys.registerHotKey(QKeyCombination(Qt::Key_A), [&] { ++first; });
    QLineEdit elsewhere;
    elsewhere.show();
    QTest::keyClick(&elsewhere, Qt::Key_A);
    EXPECT_EQ(first, 0);
    // The letter is typed into the other window as usual.
    EXPECT_EQ(elsewhere.text(), "a");
}

TEST(WindowManagerPlugin, StateChangesAndCloseRequestsBecomeEvents)
{
    HostWindow window;
    WindowManagerPlugin wm(&window);
    QList<WindowEvent> events;
    // Move, resize and focus events are filtered out, so the list holds only the state changes
    // under test.
    wm.addListener([&](WindowEvent e) {
        if (e != WindowEvent::Move && e != WindowEvent::Resize && e != WindowEvent::Focus && e != WindowEvent::Blur)
            events << e;
    });
    wm.show();
    wm.maximize();
    EXPECT_TRUE(wm.isMaximized());
    wm.minimize();
    EXPECT_TRUE(wm.isMinimized());
    wm.restore();
    EXPECT_TRUE(wm.isMaximized()); // back to how it was before minimising
    wm.unmaximize();
    // After show(), each state call adds one event, in call order.
    EXPECT_EQ(events, (QList<WindowEvent>{WindowEvent::Maximize, WindowEvent::Minimize,
                                          WindowEvent::Restore, WindowEvent::Unmaximize}));

    events.clear();
    QSignalSpy shutdown(&window, &HostWindow::shutdownRequested);
    // While closing is prevented, close() only emits Close: the window stays visible and no
    // shutdown is requested.
    wm.setPreventClose(true);
    wm.close();
    EXPECT_EQ(events, QList<WindowEvent>{WindowEvent::Close});
    EXPECT_TRUE(wm.isVisible());
    EXPECT_EQ(shutdown.count(), 0);
    wm.setPreventClose(false);
    // Once closing is allowed, close() reports through the host window's shutdown request.
    wm.close();
    EXPECT_EQ(shutdown.count(), 1);
}

TEST(WindowManagerPlugin, ReadyToShowAppliesTheOptionsThenCallsBack)
{
    HostWindow window;
    window.resize(400, 300);
    window.show();
    // The window is maximised first, so the test can see that applying the options undoes it.
    window.setWindowState(Qt::WindowMaximized);
    WindowManagerPlugin wm(&window);
    platform::WindowOptions options;
    options.titleBarHidden = true;
    options.centerOnPointerDisplay = true;
    options.minimumSize = QSize(500, 400);
    bool ready = false;
    wm.waitUntilReadyToShow(options, [&] { ready = true; });
    EXPECT_FALSE(ready); // not before the next turn of the loop
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready; }, 2000));
    // Applying the options has left the maximised state.
    EXPECT_FALSE(wm.isMaximized());
    // The hidden title bar is achieved with a frameless window.
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.minimumSize(), QSize(500, 400));
    // Centred at the size it had, then grown to the minimum from the same corner.
    const QRect expected = WindowManagerPlugin::centredRect(QSize(400, 300), QCursor::pos());
    EXPECT_EQ(window.frameGeometry().topLeft(), expected.topLeft())
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
    // Centred in the visible area of the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A 200x100 rectangle centred on the centre of the available area keeps that same centre.
    EXPECT_EQ(WindowManagerPlugin::centredRect(QSize(200, 100), area.center()).center(), area.center());
}

TEST(LocalNotificationsPlugin, BannerShowsTheNotificationAndAClickIsATap)
{
    HostWindow window;
    window.resize(1000, 700);
    window.show();
    // With false as the second argument, delivery is expected to go through the in-app banner.
    LocalNotificationsPlugin notifications(&window, false);
    EXPECT_EQ(notifications.delivery(), platform::LocalNotificationsChannel::Delivery::InAppBanner);
    platform::LocalNotification n{42, "basic_channel", "<b>Title</b>", "Body", {{"group", "7"}}};
    EXPECT_FALSE(notifications.show(n)); // no channel declared yet
    EXPECT_FALSE(notifications.isAllowed());
    ASSERT_TRUE(notifications.initialize({{"basic_channel", "Basic Notifications", "", true, true}}));
    // After the channel is declared and permission is granted, show() is expected to succeed.
    EXPECT_TRUE(notifications.requestPermission());
    ASSERT_TRUE(notifications.show(n));
    NotificationBanner *banner = notifications.banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    // The title is kept exactly as given, markup included.
    EXPECT_EQ(banner->title(), "<b>Title</b>");
    // The first label shows plain text, so the tags appear literally instead of being rendered.
    EXPECT_EQ(banner->findChildren<QLabel *>().first()->textFormat(), Qt::PlainText);

    // A tap before anyone listens is kept for start-up, once.
    QTest::mouseClick(banner, Qt::LeftButton);
    // A click hides the banner.
    EXPECT_FALSE(banner->isVisible());
    auto initial = notifications.takeInitialTap();
    ASSERT_TRUE(initial);
    // The payload travels with the tap.
    EXPECT_EQ(initial->payload.value("group"), "7");
    EXPECT_FALSE(notifications.takeInitialTap());

    QList<int> taps;
    // Once a listener exists, taps go to it.
    notifications.onTap([&](const platform::LocalNotification &t) { taps << t.id; });
    n.id = 43;
    notifications.show(n);
    QTest::mouseClick(notifications.banner(), Qt::LeftButton);
    EXPECT_EQ(taps, QList<int>{43});
    // Taps that go to a listener are no longer stored for start-up.
    EXPECT_FALSE(notifications.takeInitialTap());
}

} // namespace
} // namespace korvel::runner

#include "platform_plugins_test.moc"
