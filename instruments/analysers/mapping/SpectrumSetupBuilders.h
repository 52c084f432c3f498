#pragma once

// The builders of the dynamic kinds: spectra, waveforms, orbits, order analysis and the signal
// recording. Each fills the definition of the settings from the cell within the limits of the
// instrument type; false refuses the cell (a null cell without a message).
#include "analyser/MeasSetupSection2.h"
#include "instruments/analysers/TransferMessage.h"

#include <cstdint>

class CDataCell;

#define ORVEX_MEAS_BUILDER(name)                                                                             \
    bool name(CDataCell* cell, k220::MeasSetupSection2& settings, int32_t instrumentType,                    \
              TransferMessageList& messages)

ORVEX_MEAS_BUILDER(BuildSpectrumDefinition);
ORVEX_MEAS_BUILDER(BuildFullSpectrumDefinition);
ORVEX_MEAS_BUILDER(BuildEnvelopeSpectrumDefinition);
ORVEX_MEAS_BUILDER(BuildVornicEnvelopeSpectrumDefinition);
ORVEX_MEAS_BUILDER(BuildCepstrumDefinition);
ORVEX_MEAS_BUILDER(BuildOrderSpectrumDefinition);
ORVEX_MEAS_BUILDER(BuildMinMaxSpectrumDefinition);
ORVEX_MEAS_BUILDER(BuildMinMaxEnvelopeSpectrumDefinition);
ORVEX_MEAS_BUILDER(BuildMinMaxOrderSpectrumDefinition);
ORVEX_MEAS_BUILDER(BuildMinMaxOrderDefinition);
ORVEX_MEAS_BUILDER(BuildOctaveDefinition);
ORVEX_MEAS_BUILDER(BuildFrfDefinition);
ORVEX_MEAS_BUILDER(BuildTimeDefinition);
ORVEX_MEAS_BUILDER(BuildEnvelopeTimeDefinition);
// The Vornic time record (cell type 15).
ORVEX_MEAS_BUILDER(BuildVornicTimeDefinition);
ORVEX_MEAS_BUILDER(BuildVornicEnvelopeTimeDefinition);
ORVEX_MEAS_BUILDER(BuildOrbitDefinition);
ORVEX_MEAS_BUILDER(BuildFilteredOrbitDefinition);
ORVEX_MEAS_BUILDER(BuildOrderDefinition);
ORVEX_MEAS_BUILDER(BuildRecordDefinition);
