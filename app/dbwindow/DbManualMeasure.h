#pragma once

// The manual and measure-and-save commands of the database window (members of CDBChild, in
// app/dbwindow/DbManualMeasure.cpp) and the line their result boxes list for one unit.
#include <QString>

// A unit that took the command: its name, and for measure-and-save one reading its message
// in brackets when it gave one.
QString UnitAcceptedLine(const QString& name, const QString& message, bool withMessage);
// A unit that refused it: its name, and ": " with the reason when there is one.
QString UnitRefusedLine(const QString& name, const QString& reason);
