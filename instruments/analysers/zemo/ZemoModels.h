#pragma once

#include "instruments/analysers/zemo/Zemo4ProInstrument.h"

#include <cstdint>

QString GetZemo3ModelText();
QString GetZemo3ShortName();
QString GetZemo5ModelText();

// The older analyser: its data lies in the folder "Zemo3" at the top of its volume.
class CZemo3Instrument : public CZemo4ProInstrument {
public:
    QString GetModelName() override { return GetZemo3ModelText(); }
    int GetInstrumentType() override { return INSTRUMENT_ZEMO3; }
    bool FindDrive(QString& root) override;
    QString GetVolumeLabelPrefix() const override { return QStringLiteral("Zemo3_"); }
    QString GetAnalyserFolder() const override { return QStringLiteral("/analyzer"); }
    QString GetRouteFolder() const override { return QStringLiteral("/route"); }
    QString GetRunupFolder() const override { return QStringLiteral("/runup"); }
    QString GetBalancerFolder() const override { return QStringLiteral("/balancer"); }
    QString GetRecorderFolder() const override { return QStringLiteral("/recorder"); }

protected:
    bool KeepsNewProjectsOnImport() const override { return true; }
};

class CZemo5Instrument : public CZemo4ProInstrument {
public:
    QString GetModelName() override { return GetZemo5ModelText(); }
    int GetInstrumentType() override { return INSTRUMENT_ZEMO5; }
    bool FindDrive(QString& root) override;
    QString GetVolumeLabelPrefix() const override { return QStringLiteral("Zemo5_"); }
};

// A separate program of the installation that acts as an analyser whose drive is a folder
// of this computer.
class CVirtualUnit_Instrument : public CZemo4ProInstrument {
public:
    QString GetModelName() override { return QStringLiteral("Virtual Unit"); }
    int GetInstrumentType() override { return INSTRUMENT_VIRTUAL_UNIT; }
    // Starts the program; the next CanOpenExternal looks at the processes again.
    void OpenExternal() override;
    // True while the program does not run; the processes are looked at once a second at most.
    bool CanOpenExternal() override;
    int GetChannelCount() override;
};

// The tick of program start, when the process check's time begins; tests set it anew after
// replacing the tick source.
void ResetVirtualUnitProcessCheck();
