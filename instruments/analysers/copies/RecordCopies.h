#pragma once

// The copies that turn each measured entry carrying a whole signal into one dynamic record of
// the data cell: spectra with one or three values a line, cepstra and low-speed bearing waveforms.
// 0 when the setup is missing or a check fails before the entries, else 1.
#include "instruments/analysers/TransferMessage.h"

#include <cstdint>

class CDataCell;
class I_InfoWnd;

namespace k220 {
class DataBuffer;
struct MeasSetup;
} // namespace k220

int CopySpec(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
             TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
// Cepstra: samples stored as measured, without an ICP flag.
int CopyCepstrum(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                 TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
// Time waveforms in the cell's unit; once-per-turn marks only on the shaft that was measured.
int CopyTime(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
             TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
int CopyVornic(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
               TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
// Density histograms as measured; the unit only has to fit the cell's.
int CopyDensity(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
// Fault-source results: one result block per entry.
int CopyDelvan(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
               TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
// Frequency responses as magnitude, phase and coherence lines, with the two channels' units.
int CopyFreqResponse(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                     TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
