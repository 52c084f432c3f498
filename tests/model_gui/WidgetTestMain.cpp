// Main of the widget tests of the model: a QApplication on the offscreen platform, each
// process below a temporary root of its own as the shared main gives it (this main is
// linked first, so the shared one is never taken from the support library).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <clocale>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir root(QDir::tempPath() + "/orvex-test-XXXXXX");
    if (!root.isValid())
        return 2;
    qputenv("HOME", root.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", root.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
