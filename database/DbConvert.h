#pragma once

#include <QString>

#include <vector>

class CBranch;
class I_InfoWnd;

// The tree walks of the conversion of older databases. Each gives true when every write it made
// succeeded; a walk goes on after a failed write where the conversion rules say so.

// Tacho factors and gear ratios of the branch and of the branches below it, progress from a to b;
// the collisions of a factor with the point's gear ratio are appended to errors.
bool ConvertTachoFactors(CBranch* branch, I_InfoWnd* progress, double a, double b,
                         std::vector<QString>& errors);
// Channel-sensor limits of exactly -1 or 0 become unset, walking on below a branch whose store
// succeeded or that needed none.
bool RepairSensorLimits(CBranch* branch, I_InfoWnd* progress);
// Channel-sensor angles of exactly -1 or 0, or beyond +-360 degrees, become unset.
bool RepairSensorAngles(CBranch* branch, I_InfoWnd* progress);
// The conversion log: a new private file in the user's temporary folder (its name begins with
// "convlog"), UTF-16LE with the heading and one line per error, then opened for the user. The
// path, or an empty text when no file could be made.
QString WriteConversionLog(const std::vector<QString>& errors);
// The same file with another heading (its lines end with "\n", written as "\r\n"); opened, when
// given, says whether a program could be started to open it.
QString WriteConversionLogWithHeading(const QString& heading, const std::vector<QString>& errors,
                                      bool* opened = nullptr);
