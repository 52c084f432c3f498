#pragma once
// The configuration of the DIF CSV import: a setup section and one section per imported cell,
// read once at the start of every import run.

#include "core/k220/PhysicalUnit.h"
#include "database/RouteResultItem.h"
#include "settings/IniRW.h"

#include <QString>

#include <cstdint>
#include <vector>

// One accepted data section.
struct DIFCfgSection {
    QString name; // as written: the messages' and a new cell's name
    int32_t id = 0;
    int32_t type = 0; // 0 spectrum, 1 time waveform
    int32_t csvformat = 1;
    double k = 1.0; // divided by 1000 for "mg"
    double q = 0.0;
    k220::PhysicalUnit unit{};
    QString x;
    QString y;
    double dx_hz = -1.0; // read only when x is empty
    int32_t cancel_x_offset = 0;
    int32_t window = 2; // 1 rectangular, 2 hanning
    int32_t detect = 1; // 1 RMS, 2 zero-to-peak, 3 peak-to-peak
    QString timeY;
    double dx_ms = -1.0;
};

class DIFCfg : public cIniRW {
public:
    // The messages go into the caller's vector, which must outlive this object.
    DIFCfg(const QString& path, std::vector<RouteResultItem>* messages);

    QString GetIniPath() override { return m_path; }
    QString GetFileName() const { return m_path; }
    // True when at least one data section was accepted; the messages stand in file order.
    bool Load() override;
    bool Save() override { return false; }

    const std::vector<DIFCfgSection>& Sections() const { return m_sections; }
    bool DeleteAfterImport() const { return m_deleteAfterImport == 1; }

private:
    void Message(int status, const QString& text);
    bool ReadSection(const QString& name, DIFCfgSection& s);
    bool ReadSpectrumKeys(const QString& name, DIFCfgSection& s);

    QString m_path;
    std::vector<DIFCfgSection> m_sections;
    int32_t m_deleteAfterImport = 0;
    std::vector<RouteResultItem>* m_messages;
};
