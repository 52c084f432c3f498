#pragma once

#include "database/IDbError.h"

// The error sink the main program gives its database objects: every report is shown in an
// error box ("Error", error icon, OK) that blocks the reporting thread until it is closed.
class CDbErrorMB : public IDbError {
public:
    void OutputText(const QString& text) override;
};
