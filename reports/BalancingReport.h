#pragma once

#include <QString>

namespace k220 {
class ProjectBalancer;
}

// The cells of the reading of the run (a group of the project) in the plane: the amplitude and
// the phase; one centred "---" cell over both columns when the run has no reading there.
QString WriteReadingCells(const k220::ProjectBalancer& job, int run, int plane, const QString& unitText);
// The cells of the correction of the run in the plane, in its form; out keeps the centred
// "---" cell for a correction spread over the job's fixed positions. False without correction.
bool WriteCorrectionCells(const k220::ProjectBalancer& job, int run, int plane, const QString& unitText,
                          QString& out);
inline QString FormatBalancingReading(const k220::ProjectBalancer& job, int run, int plane,
                                      const QString& unit) {
    return WriteReadingCells(job, run, plane, unit);
}
inline bool FormatBalancingMass(const k220::ProjectBalancer& job, int step, int plane, const QString& unit,
                                QString& out) {
    return WriteCorrectionCells(job, step, plane, unit, out);
}
// One table of the runs and masses; nothing for a job without runs.
void WriteBalancingTableOnePlane(const k220::ProjectBalancer& job, QString& html);
void WriteBalancingTableTwoPlanes(const k220::ProjectBalancer& job, QString& html);
inline void WriteOnePlaneBalancingTables(const k220::ProjectBalancer& job, QString& html) {
    WriteBalancingTableOnePlane(job, html);
}
inline void WriteTwoPlaneBalancingTables(const k220::ProjectBalancer& job, QString& html) {
    WriteBalancingTableTwoPlanes(job, html);
}
