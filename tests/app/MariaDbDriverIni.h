/*
 * Writes an odbcinst.ini naming the MariaDB driver on construction and empties that file again on
 * destruction, with `registered` telling the test whether the write succeeded.
 */
#pragma once

// MariaDB's driver registered, while it lives, in the test process's own ODBC ini folder.
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

class MariaDbDriverIni {
public:
    MariaDbDriverIni() {
        const QString folder = qEnvironmentVariable("ORVEX_TEST_ODBCSYSINI");
        EXPECT_FALSE(folder.isEmpty());
        // unixODBC finds odbcinst.ini through ODBCSYSINI, so the entry takes effect only if both
        // variables name one folder.
        EXPECT_EQ(qEnvironmentVariable("ODBCSYSINI"), folder);
        m_File = folder + "/odbcinst.ini";
        QFile ini(m_File);
        registered =
            ini.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            ini.write("[MariaDB Unicode]\nDescription=MariaDB Unicode\nDriver=libmaodbc.so\nThreading=0\n") >
                0;
    }
    ~MariaDbDriverIni() { QFile(m_File).open(QIODevice::WriteOnly | QIODevice::Truncate); }
    MariaDbDriverIni(const MariaDbDriverIni&) = delete;
    MariaDbDriverIni& operator=(const MariaDbDriverIni&) = delete;

    bool registered = false;

private:
    QString m_File;
};
