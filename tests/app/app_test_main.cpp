// Runs the widget tests on the offscreen platform, under the program's own application object,
// in a scratch folder of their own, since start-up opens its log file in the current folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/qt/kestrune_app.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    CKestruneApp app(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir::setCurrent(scratch.path())) return 2;
    return RUN_ALL_TESTS();
}
