#pragma once

#include "core/I_InfoWnd.h"

#include <QStringList>

namespace testsupport {

// A progress window that keeps the texts of the boxes it was asked to show.
class BoxRecordingWindow : public I_InfoWnd {
public:
    int ShowMessageBox(const QString& text, const QString&, uint32_t) override {
        boxes << text;
        return 1;
    }
    QStringList boxes;
};

} // namespace testsupport
