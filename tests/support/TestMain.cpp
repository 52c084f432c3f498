// Test main shared by every test executable.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <clocale>

namespace testsupport {
void SetProcessTempRoot(const QString& root);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);

    // Each process works below its own temporary root, never in the real home.
    QTemporaryDir root(QDir::tempPath() + "/orvex-test-XXXXXX");
    if (!root.isValid())
        return 2;
    const QByteArray base = root.path().toLocal8Bit();
    for (const char* sub :
         {"home", "home/.config", "home/.local/share", "home/.cache", "home/Documents", "runtime"})
        QDir().mkpath(root.path() + "/" + sub);
    qputenv("HOME", base + "/home");
    qputenv("XDG_CONFIG_HOME", base + "/home/.config");
    qputenv("XDG_DATA_HOME", base + "/home/.local/share");
    qputenv("XDG_CACHE_HOME", base + "/home/.cache");
    qputenv("XDG_DATA_DIRS", base + "/home/.local/share");
    qputenv("XDG_CONFIG_DIRS", base + "/home/.config");
    qputenv("XDG_DOCUMENTS_DIR", base + "/home/Documents");
    qputenv("XDG_RUNTIME_DIR", base + "/runtime");
    QFile::setPermissions(root.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    testsupport::SetProcessTempRoot(root.path());

    QCoreApplication app(argc, argv);
    // As in the programs: the C runtime formats numbers in the "C" locale.
    std::setlocale(LC_NUMERIC, "C");

    return RUN_ALL_TESTS();
}
