// The web engine on a real X server (Xvfb): the OpenGL driver comes with the first web page,
// not with the start, and that page shows what it holds.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

// On a real X server (Xvfb): a start that shows no web page maps no OpenGL driver after its
// first paint, and the first page, which brings the driver, shows what it holds.
TEST(WebEngineGraphics, TheFirstPageAloneBringsTheOpenGlDriverAndShows) {
    const QString server = QStringLiteral("/usr/bin/Xvfb");
    if (!QFileInfo::exists(server))
        GTEST_SKIP() << "needs Xvfb";
    QProcess xvfb;
    xvfb.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted(5000));
    QByteArray display;
    QElapsedTimer timer;
    timer.start();
    // A busy machine may take longer than one wait to start the server: wait out the whole time.
    while (!display.contains('\n') && timer.elapsed() < 10000 && xvfb.state() == QProcess::Running) {
        xvfb.waitForReadyRead(200);
        display += xvfb.readAllStandardOutput();
    }
    ASSERT_TRUE(display.contains('\n')) << "Xvfb gave no display";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(ORVEX_WEB_PAGE_PROBE), {QStringLiteral("gl")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QList<QByteArray> lines = probe.readAllStandardOutput().split('\n');
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_TRUE(lines.contains("before page 0")) << lines.join('|').constData();
    EXPECT_TRUE(lines.contains("after page 1")) << lines.join('|').constData();
    int dark = -1;
    for (const QByteArray& line : lines)
        if (line.startsWith("dark "))
            dark = line.mid(5).toInt();
    // The box, give or take its edges.
    EXPECT_GE(dark, 200 * 100 * 9 / 10);
    EXPECT_LE(dark, 200 * 100 * 11 / 10);
}
