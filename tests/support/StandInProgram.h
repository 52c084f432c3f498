#pragma once

// A desktop program that commands start through the real launcher, stood in by the test: on a
// PATH that holds nothing else it is missing, refused by the system, or a script that writes
// down its arguments; and the error box that says why it did not start.
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>

#include <cerrno>
#include <cstring>
#include <vector>

namespace testsupport {

class StandInProgram {
public:
    // One way of not starting: no program (empty script) or a script the system refuses to
    // run; why is the reason the box gives, empty for the system's own.
    struct NotStarted {
        const char* name;
        QByteArray script;
        QString why;
    };

    explicit StandInProgram(const QString& name)
        : m_name(name), m_program(m_bin.file(name)), m_arguments(m_bin.file(QStringLiteral("arguments"))),
          m_path("PATH", QFile::encodeName(m_bin.path())) {}

    static std::vector<NotStarted> NotStartedCases() {
        return {{"not installed", {}, QStringLiteral("it is not installed (not found on the PATH).")},
                {"refused", "#!/nonexistent/interpreter\n", {}}};
    }

    // The start of every message of this program.
    QString Prefix() const { return m_name + QStringLiteral(" could not be started: "); }

    // Puts the case's program in place (or none).
    void Arrange(const NotStarted& how) {
        QFile::remove(m_program);
        if (!how.script.isEmpty())
            Install(how.script);
    }
    // A program that starts and writes its arguments, one a line.
    void InstallRecorder() {
        Install("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(m_arguments) + "'\n");
    }
    QByteArray RecordedArguments() const { return ReadBytes(m_arguments); }
    void ForgetArguments() { QFile::remove(m_arguments); }

    // The box says why the program of the case did not start, as an error.
    void ExpectBoxSaysWhy(const modaltest::BoxSeen& seen, const NotStarted& how) const {
        const QString prefix = Prefix();
        EXPECT_TRUE(seen.shown);
        EXPECT_TRUE(seen.text.startsWith(prefix)) << seen.text.toStdString();
        if (!how.why.isEmpty()) {
            EXPECT_EQ(seen.text, prefix + how.why);
        } else {
            // The system's own words for the interpreter that is not there.
            EXPECT_TRUE(seen.text.contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
                << seen.text.toStdString();
            EXPECT_FALSE(seen.text.contains(QStringLiteral("not installed"))) << seen.text.toStdString();
        }
        EXPECT_EQ(seen.caption, QStringLiteral("Error"));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
    }

private:
    void Install(const QByteArray& script) {
        ASSERT_TRUE(WriteBytes(m_program, script));
        QFile::setPermissions(m_program, QFile::permissions(m_program) | QFileDevice::ExeOwner);
    }

    TempFolder m_bin;
    QString m_name;
    QString m_program;
    QString m_arguments;
    ScopedEnv m_path;
};

// A message box as the test saw it: what it showed, whose it was, and whether its picture
// (saved where asked) shows its icon.
struct BoxPicture {
    modaltest::BoxSeen seen;
    QPointer<QWidget> owner;
    bool iconDrawn = false;
};

// Records the next message box, saves its picture and answers it with its first button. A test
// where no box may come deletes the poll it gives before the record goes out of scope.
inline QPointer<QTimer> RecordNextBox(BoxPicture& record, const QString& picture = {}) {
    return modaltest::WhenModalOf<QMessageBox>([&record, picture](QMessageBox* box) {
        record.seen = {true, box->text(), box->windowTitle(), box->icon()};
        record.owner = box->parentWidget();
        const QImage image = box->grab().toImage();
        if (!picture.isEmpty())
            image.save(picture);
        record.iconDrawn = modaltest::IconIsDrawn(box, image);
        box->buttons().front()->click();
    });
}

} // namespace testsupport
