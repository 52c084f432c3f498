/*
 * Stores one density histogram per record and turns it into a chunk, a carrier's byte list or a
 * text report. The histogram reads and writes its own chunk, so the methods here mostly pick the
 * stream and keep the announced size equal to the written one. Reading a record clears the counts
 * first, and the text report works on whatever histogram and record header are current at that
 * time.
 */
#include "analyser/buffers/DataBufferDensity.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>

namespace k220 {

DataBufferDensity::DataBufferDensity() = default;

DataBufferDensity::~DataBufferDensity() {
    Close();
}

// This size and the bytes from WriteExtraData come from the same histogram, so it must not change
// between the two calls.
uint32_t DataBufferDensity::GetExtraDataSize() {
    return histogram.GetChunkSize();
}

void DataBufferDensity::WriteExtraData(Stream& out) {
    histogram.WriteChunk(out);
}

uint32_t DataBufferDensity::GetDataSize(uint32_t) {
    return histogram.GetChunkSize();
}

void DataBufferDensity::GetValues(DataBufferOld& out) {
    auto* carrier = dynamic_cast<DataBufferOldBytes*>(&out);
    if (carrier == nullptr)
        return;
    // The storage is sized before Attach because WriteChunk fills it in place.
    carrier->bytes.assign(histogram.GetChunkSize(), 0);
    StreamMem memory;
    if (memory.Attach(carrier->bytes.data(), static_cast<uint32_t>(carrier->bytes.size())))
        histogram.WriteChunk(memory);
}

void DataBufferDensity::SetValues(const DataBufferOld& in) {
    const auto* carrier = dynamic_cast<const DataBufferOldBytes*>(&in);
    if (carrier == nullptr)
        return;
    // The memory stream wants a block it may write to.
    std::vector<uint8_t> bytes = carrier->bytes;
    StreamMem memory;
    if (bytes.empty() || !memory.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        // An empty carrier means an empty histogram: the scale falls back to its defaults too,
        // unlike in ClearValues.
        histogram = DensityHistogram{};
        return;
    }
    histogram.ReadChunk(memory);
}

uint32_t DataBufferDensity::QueryItemSize(DataBufferOld&) {
    const MeasDefinition& definition = *currentDefinition;
    // Other data types count as 5 bands, which gives 24 + 800 * 5 = 4024 bytes.
    const uint64_t bands = definition.DataType() == DataTypeDensity ? definition.DensityBands() : 5;
    // A damaged band budget must not wrap round to a small size.
    const uint64_t size = 24 + 800 * bands;
    // 5368709 bands still fit with 4294967224 bytes; one band more exceeds 32 bits and yields the
    // maximum.
    return size > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                       : static_cast<uint32_t>(size);
}

void DataBufferDensity::ClearValues() {
    // Only the counts go; interval and bandsPerInterval stay, as the text report needs them for
    // its limits.
    histogram.zeroCount = 0;
    histogram.positiveBands.clear();
    histogram.negativeBands.clear();
}

uint32_t DataBufferDensity::WriteData(Stream& out) {
    return histogram.WriteChunk(out) ? histogram.GetChunkSize() : 0;
}

bool DataBufferDensity::ReadRecordData(uint32_t index) {
    ClearValues();
    const RecordEntry& entry = records.entries[index];
    const uint32_t length = entry.header.dataLength; // packed: by value
    // A record of four bytes or fewer is not read as a chunk and leaves the histogram cleared.
    if (stream.Seek(static_cast<int64_t>(entry.dataOffset)) && length > 4)
        histogram.ReadChunk(stream);
    return true;
}

bool DataBufferDensity::IsDynamic() const {
    return true;
}

bool DataBufferDensity::HasTextExport() const {
    return true;
}

void DataBufferDensity::WriteTextExport(QTextStream& text) {
    std::ostringstream out;
    WriteTextReport(out);
    text << QString::fromStdString(out.str());
    text.flush();
}

void DataBufferDensity::WriteTextReport(std::ostream& out) {
    // The classic locale fixes the decimal point and leaves out digit grouping, whatever the
    // program's locale is.
    out.imbue(std::locale::classic());
    const int32_t interval = histogram.interval;
    // The step is the width of one band in decades, with interval 0 counted as 2. Interval 10 with
    // 5 bands gives 0.2, so band 3 runs from 10^0.6 (about 3.98) to 10^0.8 (about 6.31).
    const double step = std::log10(interval == 0 ? 2.0 : static_cast<double>(interval)) /
                        static_cast<double>(histogram.bandsPerInterval);
    const auto limit = [step](int64_t k) { return std::pow(10.0, static_cast<double>(k) * step); };
    uint64_t total = histogram.zeroCount;
    for (const auto& [k, count] : histogram.negativeBands)
        total += count;
    for (const auto& [k, count] : histogram.positiveBands)
        total += count;
    const uint32_t seconds = currentHeader->elapsedSeconds; // packed: by value

    out << "interval: " << interval << '\n' << std::flush;
    out << "bands per interval: " << histogram.bandsPerInterval << '\n' << std::flush;
    out << "done [seconds]: " << seconds << '\n' << std::flush;
    out << "total: " << total << '\n' << std::flush;
    // Negative bands swap and negate their limits so that the lower one is printed first: band 3
    // of the example gives -6.31, then -3.98. The index is widened before adding 1 so that the
    // largest one cannot overflow.
    for (const auto& [k, count] : histogram.negativeBands)
        out << k << ';' << -limit(int64_t{k} + 1) << ';' << -limit(k) << ';' << count << ';' << '\n'
            << std::flush;
    if (histogram.zeroCount != 0)
        out << "0;0;" << histogram.zeroCount << ';' << '\n' << std::flush;
    for (const auto& [k, count] : histogram.positiveBands)
        out << k << ';' << limit(k) << ';' << limit(int64_t{k} + 1) << ';' << count << ';' << '\n'
            << std::flush;
}

} // namespace k220
