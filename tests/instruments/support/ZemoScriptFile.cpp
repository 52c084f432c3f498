#include "tests/instruments/support/ZemoScriptFile.h"

#include "core/k220/Stream.h"

#include <QDir>

#include <cstring>

namespace zemotest {

k220::MeasSetup Record(uint32_t kind, uint32_t number, uint32_t parent, const char* name) {
    k220::MeasSetup setup;
    if (kind == k220::Measurement)
        k220::InitMeasurementNode(setup);
    else
        k220::InitMeasSetup(setup);
    setup.body.kind = kind;
    setup.number = number;
    setup.parentNumber = parent;
    setup.codePage = 65001;
    std::strncpy(setup.name, name, k220::MeasSetupNameSize - 1);
    setup.body.measurement.keepWithoutData = 1;
    return setup;
}

bool WriteScriptFile(const QString& folder, const std::vector<k220::MeasSetup>& records) {
    QDir().mkpath(folder);
    k220::StreamFileBuffered file;
    const uint32_t header[2] = {5, 0};
    if (!file.OpenWrite(folder + QStringLiteral("/script")) || !file.Write(header, sizeof header))
        return false;
    for (const k220::MeasSetup& record : records) {
        if (!k220::WriteMeasSetup(record, file))
            return false;
    }
    return file.Close();
}

} // namespace zemotest
