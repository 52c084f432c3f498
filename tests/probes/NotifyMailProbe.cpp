// Sends one notification mail in a process of its own, so that the kept login option of
// cfg.ini is read afresh and the process's standard error can be looked at.
//
//     notify_mail_probe URL USER PASSWORD TLS_LEVEL
//
// Prints "sent=<0|1> result=<libcurl code>".
#include "core/ProgramLog.h"
#include "settings/NotifyMail.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    InitLog();
    CNotifyMail mail(QStringLiteral("one@example.org;two@example.org"), QStringLiteral("probe@example.org"),
                     QStringLiteral("Probe"), QStringLiteral("From the probe"), QStringLiteral("Hello"),
                     false);
    mail.SetTimeouts(10, 10);
    const bool sent = mail.Send(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]),
                                QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]).toInt());
    std::printf("sent=%d result=%d\n", sent ? 1 : 0, mail.m_lastResult);
    CloseLog();
    return 0;
}
