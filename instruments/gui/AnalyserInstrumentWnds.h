#pragma once

#include "instruments/gui/InstrumentWnd.h"

// The windows of the Zemo analysers: the toolbar of the model's image strip, the record toggle
// under its setting, and a new binding to the drive each time the window is shown.
class CZemo4ProInstrumentWnd : public CInstrumentWnd {
public:
    using CInstrumentWnd::CInstrumentWnd;
    CInstrument* CreateInstrument() override;
    int GetInstrumentType() const override { return 2; }
    void BuildToolbar() override;

protected:
    virtual int ToolbarStrip() const { return 364; }
    void showEvent(QShowEvent* event) override;
};

class CZemo3InstrumentWnd : public CZemo4ProInstrumentWnd {
public:
    using CZemo4ProInstrumentWnd::CZemo4ProInstrumentWnd;
    CInstrument* CreateInstrument() override;
    int GetInstrumentType() const override { return 6; }

protected:
    int ToolbarStrip() const override { return 547; }
};

class CZemo5InstrumentWnd : public CZemo4ProInstrumentWnd {
public:
    using CZemo4ProInstrumentWnd::CZemo4ProInstrumentWnd;
    CInstrument* CreateInstrument() override;
    int GetInstrumentType() const override { return 15; }

protected:
    int ToolbarStrip() const override { return 742; }
};

// The virtual unit: an analyser whose drive is its data folder on this computer, bound and read
// as soon as the window is made.
class CVirtualUnitWnd : public CZemo4ProInstrumentWnd {
public:
    using CZemo4ProInstrumentWnd::CZemo4ProInstrumentWnd;
    CInstrument* CreateInstrument() override;
    int GetInstrumentType() const override { return 16; }
    void BuildToolbar() override;
    void OnCreated() override;

protected:
    int ToolbarStrip() const override { return 628; }
};
