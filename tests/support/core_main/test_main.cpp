// Entry point of every engine test program: a QGuiApplication (images and colours, no widgets) and a
// private HOME, so no test touches the developer's real data or preferences.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "support/temp_home.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("TZ").isEmpty())
        qputenv("TZ", "Asia/Tehran");
    testing::InitGoogleTest(&argc, argv);
    korvel::test::TempHome home; // lives for the whole run; each fixture may make its own too
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
