#pragma once

#include "instruments/gui/InstrumentWnd.h"

#include <memory>

namespace platform {
class UsbDeviceWatch;
struct UsbDeviceEvent;
} // namespace platform

// The K350 collector's window: its toolbar, and the plugging and pulling of FTDI devices, which
// redraw the window and, for a pulled collector whose link is open, disconnect it.
class CK350InstrumentWnd : public CInstrumentWnd {
public:
    explicit CK350InstrumentWnd(QWidget* parent = nullptr);
    ~CK350InstrumentWnd() override;

    CInstrument* CreateInstrument() override;
    int GetInstrumentType() const override { return 1; }
    bool StoreNeedsInstrument() const override { return false; }
    void BuildToolbar() override;
    // Whether a collector is on USB, so a grey Send has its reason in view.
    QString GetStatusText() override;

    void OnDeviceChange(const platform::UsbDeviceEvent& event);
    // Null when the device events could not be watched.
    platform::UsbDeviceWatch* GetDeviceWatch() const { return m_deviceNotification.get(); }

protected:
    virtual int ToolbarStrip() const { return 474; }

private:
    std::unique_ptr<platform::UsbDeviceWatch> m_deviceNotification;
};

// The K360 collector's window: the K350's with its own instrument and images.
class CK360InstrumentWnd : public CK350InstrumentWnd {
public:
    using CK350InstrumentWnd::CK350InstrumentWnd;
    CInstrument* CreateInstrument() override;
    int GetInstrumentType() const override { return 8; }

protected:
    int ToolbarStrip() const override { return 594; }
};
