#pragma once

#include "core/FormatString.h"
#include "database/Progress.h"
#include "instruments/framework/Instrument.h"
#include "instruments/k350/Ftdi.h"
#include "instruments/k350/K350Tree.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class I_InfoWnd;

// One entry of the devices a collector may be: its model code, USB description and baud rate.
struct K350UsbDevice {
    int32_t modelCode = 0;
    std::string description;
    int32_t baudRate = 0;
};

// Reasons of a failed connection, shown with their number.
enum K350ConnectReason : int { K350_REASON_NONE = 0, K350_REASON_NO_VERSION = 1, K350_REASON_NOT_RUNNING = 2,
                               K350_REASON_NOT_FOUND = 3 };

// Largest image a collector may announce: far above its 4,126,720-byte data memory.
inline constexpr uint32_t kK350MaxImageBytes = 64u * 1024u * 1024u;

// The K350 route collector: connects over its USB serial link with a small command protocol,
// takes one route at a time and gives its route and measured data back, or reads a memory
// dump file instead of the device.
class CK350Instrument : public CInstrument, public CProgress {
public:
    CK350Instrument();
    ~CK350Instrument() override;

    CInstrumentRoute* CreateRouteProject(const QString& name) override;
    bool CheckConnection() override { return m_link.GetStatus() == 0; }
    bool Connect() override;
    bool Disconnect() override;
    bool IsConnected() override { return m_connected; }
    // Chooses a memory dump file as the source.
    bool Find() override;
    bool IsAvailable() override;
    QString GetModelName() override;
    int GetInstrumentType() override { return INSTRUMENT_K350; }
    bool CanDeleteProjects() override { return true; }
    bool RemoveProject(CInstrumentProject* project) override;
    bool ReadsProjectsOnConnect() override { return false; }
    bool SendsSingleRoute() override { return true; }
    bool HasDiagnostics() override;
    // The link's log, with the program's version, in "InstrDiag.txt" of the program's
    // temporary folder, shown by the desktop; the path, empty when it could not be written.
    void SaveDiagnostics() override;
    QString WriteDiagnosticsFile();
    // Route exchange packages: the selected route into a *.rvi file, a *.rvx file into the
    // projects.
    bool ExportRouteExchange(const std::vector<CInstrumentProject*>& selected) override;
    bool ImportRouteExchange() override;
    InstrumentProjectList* GetProjects() override { return &m_projects; }
    // Replaces the projects by the route and the analyser read from the collector (or the
    // memory dump file), under the progress window.
    bool ReadProjects() override;
    // Erases the collector and uploads the route's image; status 4 when sent.
    bool TransferRoute(CInstrumentRoute* route, I_InfoWnd* progress, double fromPercent, double toPercent) override;

    virtual bool IsSloamInstrument() { return false; }
    virtual std::vector<K350UsbDevice> GetUsbDeviceList();

    // --- the protocol ---
    // Sends the command and reads the reply into reply; count is the reply limit on entry and
    // the bytes received on return. Text replies end at their ";", binary ones at the count;
    // the time-out bounds the silence between bytes. A short reply is no failure.
    bool Exchange(const uint8_t* command, uint32_t length, uint8_t* reply, uint32_t& count, bool textMode,
                  uint32_t timeoutMs, const QString& caption, double progressFrom = 0.0, double progressTo = 0.0);
    bool Command(const char* command, uint8_t* reply, uint32_t& count, bool textMode, uint32_t timeoutMs,
                 const QString& caption, double progressFrom = 0.0, double progressTo = 0.0);
    bool WaitAck(uint32_t timeoutMs, const QString& caption);
    bool Handshake();
    bool ReadVersion(QString& version);
    // Sends the bytes in the blocks the collector asks for.
    bool UploadBlocks(const char* commandName, const uint8_t* data, uint32_t size, const QString& caption);
    // Asks for an image and reads it; an empty image is a success.
    bool DownloadBlock(const char* command, std::vector<uint8_t>& data, const QString& caption, double progressFrom,
                       double progressTo);
    // Erases the route memory and the data memory.
    bool EraseInstrument();

    // --- information windows ---
    // A given window is the running operation's; without one the instrument makes its own
    // (on the GUI thread only).
    void EnsureInfoWindow(I_InfoWnd* window);
    void CloseInfoWindow();
    I_InfoWnd* GetInfoWindow() const;
    template <typename... Args> void ShowInfo(const QString& format, const Args&... args) {
        ShowText(FormatString(format, args...).left(511));
    }
    void ShowValue(double percent);

    void RemoveAllProjects();
    // The route and the analyser made from the images; the route image may be absent.
    bool BuildProjects(const uint8_t* routeImage, size_t routeSize, const uint8_t* dataImage, size_t dataSize);
    // The progress job of ReadProjects.
    bool ReadInstrument();
    CK350Analyser* GetAnalyser() const { return m_analyser; }
    FTDI& GetLink() { return m_link; }
    int32_t GetModelCode() const { return m_modelCode; }
    bool IsUsbMode() const { return m_usbMode != 0; }
    const QString& GetMemFilePath() const { return m_memFilePath; }
    const QString& GetVersion() const { return m_version; }

    // Tests: the probe of IsAvailable forgets its last answer.
    static void ResetAvailabilityProbe();

protected:
    void ShowText(const QString& text);
    // Before a project leaves the list and is deleted.
    void OnProjectRemoved(CInstrumentProject* project);
    // The abort sequence after a failed block: filler bytes for at most 2 s.
    bool AbortUpload();

    InstrumentProjectList m_projects;
    int32_t m_modelCode = 0;
    int32_t m_usbMode = 1;
    QString m_memFilePath;
    FTDI m_link;
    std::unique_ptr<I_InfoWnd> m_infoWindow;
    I_InfoWnd* m_tempInfoWindow = nullptr; // not owned
    bool m_connected = false;
    QString m_version;
    CK350Analyser* m_analyser = nullptr; // in m_projects
    bool m_readResult = false;
};

// The Sloam variant: the same protocol, its own device and model.
class CK360Instrument : public CK350Instrument {
public:
    QString GetModelName() override { return QStringLiteral("K360 Sloam"); }
    int GetInstrumentType() override { return INSTRUMENT_K360; }
    bool IsSloamInstrument() override { return true; }
    std::vector<K350UsbDevice> GetUsbDeviceList() override;
};

// "K370 Marine" with the marine version, else "K350 Corrin M"; fixed at the first call.
QString GetK350ModelName();
