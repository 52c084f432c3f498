#pragma once

// The 29 measurement types of the K350 and K360 collectors: one row each of one constant
// table, and small classes over the rows.
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrK350Text.h"
#include "instruments/k350/K350Tree.h"

#include <cstdint>
#include <vector>

class CDataCell;

enum class K350Kind : uint8_t { Static, Spectrum, Time, Delvan };
// Which collectors take the type in a route: every one, only the K350, none.
enum class K350Support : uint8_t { All, K350Only, Never };
// What a value goes through before it is kept.
enum class K350Preparation : uint8_t { None, ProxFft200, ProxFft2k5, VelTime };

struct K350MeasType {
    const char* className;
    QString strK350Text::*nameKey; // null: no name
    K350Kind kind;
    bool demod;
    bool ownSpeed;
    K350Support support;
    int32_t index;
    uint8_t routeByte;
    uint8_t routeBits; // 0: the resolution code, or the speed for the fault-source type
    uint8_t measCode;
    uint8_t detection;
    uint8_t signalType;
    uint8_t unitCode;
    k220::PhysicalUnit unit;
    k220::PhysicalUnit sourceUnit; // spectra: the unit they arrive in
    int32_t cellType;              // 0: no cell
    void (*setUpCell)(CDataCell* cell);
    K350Preparation preparation;
};

// Every row, by class name ("CK350StatMeas_Vel_RMS"); null for an unknown one.
const K350MeasType* FindK350MeasType(const char* className);
const std::vector<const K350MeasType*>& AllK350MeasTypes();
// The pool of a new point of the instrument type: 26 for the K350, 3 for the K360, else none.
const std::vector<const K350MeasType*>& K350PoolTypes(int instrumentType);

// The family bases and the classes over the rows.
class CK350StatMeas : public CK350Meas {
public:
    using CK350Meas::CK350Meas;
};
class CK350SpecMeas : public CK350Meas {
public:
    using CK350Meas::CK350Meas;
};
class CK350TimeMeas : public CK350Meas {
public:
    using CK350Meas::CK350Meas;
};

#define ORVEX_K350_MEAS(Class, Base)                                                                   \
    class Class : public Base {                                                                        \
    public:                                                                                            \
        explicit Class(CK350MeasPoint* point) : Base(point, *FindK350MeasType(#Class)) {}              \
    };
ORVEX_K350_MEAS(CK350StatMeas_Vel_RMS, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Vel_PEAK, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Acc_RMS, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Acc_PEAK, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Disp_RMS, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Disp_0P, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Disp_PP, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Demod_RMS, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Demod_PEAK, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Temp, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Speed, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Prox_VDC, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Prox_RMS, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Prox_0P, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Prox_PP, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Prox_Speed, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Vel_RMS_Sloam, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Vel_PEAK_Sloam, CK350StatMeas)
ORVEX_K350_MEAS(CK350StatMeas_Acc_RMS_Sloam, CK350StatMeas)
ORVEX_K350_MEAS(CK350SpecMeas_Vel_FFT, CK350SpecMeas)
ORVEX_K350_MEAS(CK350SpecMeas_Acc_FFT, CK350SpecMeas)
ORVEX_K350_MEAS(CK350SpecMeas_Demod_FFT, CK350SpecMeas)
ORVEX_K350_MEAS(CK350SpecMeas_Prox_FFT_200, CK350SpecMeas)
ORVEX_K350_MEAS(CK350SpecMeas_Prox_FFT_2k5, CK350SpecMeas)
ORVEX_K350_MEAS(CK350TimeMeas_Acc_Time, CK350TimeMeas)
ORVEX_K350_MEAS(CK350TimeMeas_Vel_Time, CK350TimeMeas)
ORVEX_K350_MEAS(CK350TimeMeas_Demod_Time, CK350TimeMeas)
ORVEX_K350_MEAS(CK350TimeMeas_Prox_Time_REV, CK350TimeMeas)
ORVEX_K350_MEAS(CK350DelvanMeas, CK350Meas)
#undef ORVEX_K350_MEAS
