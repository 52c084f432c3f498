// The web engine on a real X server (Xvfb): the OpenGL driver comes with the first web page,
// not with the start, and that page shows what it holds.
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

// On a real X server (Xvfb): a start that shows no web page maps no OpenGL driver after its
// first paint, and the first page, which brings the driver, shows what it holds.
TEST(WebEngineGraphics, TheFirstPageAloneBringsTheOpenGlDriverAndShows) {
    if (!testsupport::XvfbServer::Installed())
        GTEST_SKIP() << "needs Xvfb";
    testsupport::XvfbServer xvfb;
    ASSERT_FALSE(xvfb.Start(QStringLiteral("1024x768x24")).isEmpty()) << "Xvfb gave no display";
    QProcessEnvironment env = xvfb.ChildEnvironment();
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(ORVEX_WEB_PAGE_PROBE), {QStringLiteral("gl")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QList<QByteArray> lines = probe.readAllStandardOutput().split('\n');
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
