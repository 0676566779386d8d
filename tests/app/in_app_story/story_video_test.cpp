// A video story that plays: a short clip served by the fake backend is fetched, played for its own
// length with the progress following the playback, and the viewer moves on when it ends. The
// player is a library of its own, loaded with the first video; without it the story shows its
// unavailable page.
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>

#include "app/in_app_story/story_fixture.h"
#include "in_app_story/story_pages.h"
#include "in_app_story/story_video_player.h"
#include "support/timer_waits.h"

using namespace korvel;

namespace {

// Writes v little-endian as RIFF expects: 0x01020304 becomes the bytes 04 03 02 01.
void put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}
void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}
// A RIFF chunk: four-byte id, 32-bit size of the data only, the data, then one zero pad byte when
// the size is odd; 3 data bytes give a 12-byte chunk whose size field reads 3.
QByteArray chunk(const char *id, const QByteArray &data)
{
    QByteArray c(id, 4);
    put32(c, quint32(data.size()));
    c += data;
    if (data.size() % 2)
        c.append('\0');
    return c;
}
// A LIST chunk carries its four-byte list type in front of the data, and the size counts the type
// too.
QByteArray list(const char *type, const QByteArray &data) { return chunk("LIST", QByteArray(type, 4) + data); }

// A motion-JPEG AVI of `frames` frames at `fps`.
QByteArray mjpegAvi(int frames, int fps, QSize size)
{
    QList<QByteArray> jpegs;
    // Each frame gets its own hue, 36 degrees apart, so consecutive frames differ when decoded.
    for (int i = 0; i < frames; ++i) {
        QImage img(size, QImage::Format_RGB888);
        img.fill(QColor::fromHsv((i * 36) % 360, 200, 230));
        QByteArray jpg;
        QBuffer buf(&jpg);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPG", 80);
        jpegs << jpg;
    }
    QByteArray avih;
    // The main AVI header opens with microseconds per frame: at 10 fps that is 100,000, so 10
    // frames last one second.
    put32(avih, 1000000 / fps);
    put32(avih, 0);
    put32(avih, 0);
    put32(avih, 0x10); // has an index
    put32(avih, quint32(frames));
    put32(avih, 0);
    put32(avih, 1);
    put32(avih, 0);
    put32(avih, quint32(size.width()));
    put32(avih, quint32(size.height()));
    // Four reserved words close the main header.
    for (int i = 0; i < 4; ++i)
        put32(avih, 0);
    // Stream header for a video stream with the MJPG handler; its scale of 1 and rate of fps
    // (written below) give fps frames per second, and its length is the frame count.
    QByteArray strh("vidsMJPG", 8);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put32(strh, 0);
    put32(strh, 1);
    put32(strh, quint32(fps));
    put32(strh, 0);
    put32(strh, quint32(frames));
    put32(strh, 0);
    put32(strh, 0xffffffff);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, quint16(size.width()));
    put16(strh, quint16(size.height()));
    // Stream format is a bitmap info header: its 40-byte size, width, height, one plane, 24 bits,
    // MJPG compression and an uncompressed image size of width × height × 3.
    QByteArray strf;
    put32(strf, 40);
    put32(strf, quint32(size.width()));
    put32(strf, quint32(size.height()));
    put16(strf, 1);
    put16(strf, 24);
    strf += QByteArray("MJPG", 4);
    put32(strf, quint32(size.width() * size.height() * 3));
    for (int i = 0; i < 4; ++i)
        put32(strf, 0);
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    QByteArray movi, idx;
    // Index offsets count from the "movi" list type, so the first frame chunk starts 4 bytes in;
    // each offset then grows by the full padded chunk length.
    quint32 offset = 4;
    for (const QByteArray &j : jpegs) {
        const QByteArray c = chunk("00dc", j);
        idx += QByteArray("00dc", 4);
        // 0x10 marks the frame as a key frame in the idx1 index.
        put32(idx, 0x10);
        put32(idx, offset);
        put32(idx, quint32(j.size()));
        offset += quint32(c.size());
        movi += c;
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", idx);
    return chunk("RIFF", body);
}

QString mappedLibraries()
{
    // Reading the process's memory maps shows which shared libraries are loaded; when the file
    // cannot be opened the result is empty and contains() returns false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? QString::fromUtf8(maps.readAll()) : QString();
}

using StoryVideo = test::StoryFixture;

TEST_F(StoryVideo, APlayableClipRunsForItsOwnLengthAndTheViewerMovesOn)
{
    EXPECT_FALSE(mappedLibraries().contains("libQt6Multimedia")) << "the player waits for the first video";
    // 10 frames at 10 fps make a one-second clip; the blank in the name exercises URL encoding.
    const QString clip = fake.serve("clip one.avi", mjpegAvi(10, 10, {64, 48}), "video/x-msvideo");
    // The story claims 30 s, so the one-second duration checked below must come from the clip
    // itself.
    setStories({video("v", clip.toUtf8().constData(), 30), text("after")});
    InAppStorySr *v = open();
    ASSERT_EQ(v->currentIndex(), 0);
    // Requested with the blank percent-encoded, then played from the story cache.
    WAIT_UNTIL(fake.mediaRequests("clip one.avi") == 1);
    EXPECT_TRUE(backend.requestsTo("/story-media/clip one.avi").at(0).url.toEncoded().contains("clip%20one.avi"));
    WAIT_UNTIL(qobject_cast<StoryVideoWidget *>(v->page()) && static_cast<StoryVideoWidget *>(v->page())->showsPlayer());
    EXPECT_FALSE(v->hasVideoFailed());
    EXPECT_TRUE(mappedLibraries().contains("libkorvel_story_player"));
    // A one-second clip gives 1000 ms, with 150 ms allowed for how the length is read.
    EXPECT_NEAR(v->progress()->duration(), 1000, 150) << "the clip's own length, not the story's 30 s";
    // The playback control pauses the clip and the story's progress together.
    auto *control = v->page()->findChild<QAbstractButton *>("storyPlayPause");
    ASSERT_TRUE(control);
    control->click();
    EXPECT_FALSE(v->progress()->isRunning());
    const int index = v->currentIndex();
    // 1200 ms is longer than the whole clip, so an unpaused clip would have ended and moved the
    // viewer on.
    ASSERT_TRUE(test::waitPastDelay(1200));
    EXPECT_EQ(v->currentIndex(), index) << "a paused clip does not end";
    control->click();
    EXPECT_TRUE(v->progress()->isRunning());
    // Once resumed, the clip ends and the viewer moves to the text story at index 1.
    WAIT_UNTIL(v->currentIndex() == 1);
}

TEST(StoryVideoPlayerLibrary, AFolderWithoutThePlayerSaysSoInsteadOfCrashing)
{
    QTemporaryDir empty;
    // Loading from an empty folder must report a null create function and an error message, not
    // crash.
    const StoryVideoPlayer::Library missing = StoryVideoPlayer::load(empty.path());
    EXPECT_EQ(missing.create, nullptr);
    EXPECT_TRUE(missing.error.startsWith("The video player cannot be loaded: ")) << missing.error.toStdString();
    EXPECT_TRUE(missing.error.contains("korvel_story_player")) << missing.error.toStdString();

    // library() is expected to have found the player, since the video test above plays through it.
    const StoryVideoPlayer::Library &beside = StoryVideoPlayer::library();
    EXPECT_NE(beside.create, nullptr) << beside.error.toStdString();
}

} // namespace
