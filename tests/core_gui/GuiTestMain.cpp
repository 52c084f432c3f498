// Main of the GUI tests of core: a QGuiApplication on the offscreen platform instead of
// the shared main's QCoreApplication (this main is linked first, so the shared one is
// never taken from the support library).
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <clocale>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
