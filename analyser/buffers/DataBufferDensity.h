#pragma once

#include "analyser/buffers/DataBuffer.h"
#include "core/k220/DensityHistogram.h"

#include <ostream>

// The density measurement: one histogram of a signed quantity over logarithmic bands per record.
namespace k220 {

class DataBufferDensity : public DataBuffer {
public:
    DataBufferDensity();
    ~DataBufferDensity() override;

    uint32_t GetExtraDataSize() override;
    void WriteExtraData(Stream& out) override;
    uint32_t GetDataSize(uint32_t count) override;
    void GetValues(DataBufferOld& out) override;
    void SetValues(const DataBufferOld& in) override;
    // The largest chunk the definition allows.
    uint32_t QueryItemSize(DataBufferOld& item) override;
    void ClearValues() override;
    uint32_t WriteData(Stream& out) override;
    bool ReadRecordData(uint32_t index) override;
    bool IsDynamic() const override;
    bool HasTextExport() const override;
    void WriteTextExport(QTextStream& text) override;

    // The text report, numbers in the classic locale's default form.
    void WriteTextReport(std::ostream& out);

    DensityHistogram histogram;
};

} // namespace k220
