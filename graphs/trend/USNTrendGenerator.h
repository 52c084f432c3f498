#pragma once

#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/TrendGenerators.h"

#include <memory>

class CBuffer_Usound;
class CDataCellUltrasound;
class CUSBufferNTrendGenData;
class CUSNTrendGenerator;
class CUSTrendLimit;

// One ultrasound trend with its limit line, made on first demand for the level trend of a
// window with one cell.
class CUSNTrendGen_GenData : public CNTrendGen_GenData {
public:
    CUSNTrendGen_GenData(CUSBufferNTrendGenData* buffer, CUSNTrendGenerator* generator, int series);
    ~CUSNTrendGen_GenData() override;

    // Null for the shock factor and with several cells.
    CUSTrendLimit* GetTrendLimit();

private:
    CUSNTrendGenerator* m_pGenerator; // borrowed
    std::unique_ptr<CUSTrendLimit> m_pLimit;
};

// The trends of one ultrasound generator, one per cell.
class CUSBufferNTrendGenData final : public CBufferNTrendGenData {
public:
    explicit CUSBufferNTrendGenData(CUSNTrendGenerator* generator);

    // One trend per cell of the generator; false without generator.
    bool Rebuild() override;
    CUSNTrendGen_GenData* GetTrendAt(int index) const;

private:
    CUSNTrendGenerator* m_pGenerator; // borrowed
};

// The level (kind 1) or shock-factor (kind 2) trends of an ultrasound buffer.
class CUSNTrendGenerator final : public INTrendGenerator {
public:
    CUSNTrendGenerator(CBuffer_Usound* buffer, int kind);
    ~CUSNTrendGenerator();
    CUSNTrendGenerator(const CUSNTrendGenerator&) = delete;
    CUSNTrendGenerator& operator=(const CUSNTrendGenerator&) = delete;

    int GetTrendCount() override;
    // One point a record of the cell's vector: its time, its value (-1 when it cannot be
    // read) and for the level its severity; flag 1 gives value kind 2. False for a trend
    // index outside the cells; an empty trend when the index cannot be loaded.
    bool ReadTrendValues(int series, std::vector<MeasValue>& values, int flag) override;
    k220::PhysicalUnit GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) override;
    int GetTrendXAxisKind() override;
    int GetTrendPhaseType() override;
    I_Db* GetTrendDatabase() override;
    // "[Level]" or "[Shock Factor]".
    QString GetTrendAxisText(QString& text, INTrendProvider* asking, QWidget* window) override;

    // The cell of the buffer's active record when it is an ultrasound cell.
    CDataCellUltrasound* GetActiveCell();
    // A fresh trend data object in place of the old one.
    void ResetTrendData();

    CUSBufferNTrendGenData* GetTrendData() const { return m_pData.get(); }
    CBuffer_Usound* GetBuffer() const { return m_pBuffer; }
    int GetKind() const { return m_Kind; }

private:
    CBuffer_Usound* m_pBuffer; // borrowed
    int m_Kind;
    std::unique_ptr<CUSBufferNTrendGenData> m_pData;
};
