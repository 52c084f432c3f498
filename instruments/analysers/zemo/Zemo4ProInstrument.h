#pragma once

#include "core/PrivateTempDir.h"
#include "database/Progress.h"
#include "instruments/analysers/TransferMessage.h"
#include "instruments/framework/Instrument.h"

#include <QString>

#include <map>
#include <memory>

class CDataCell;
class CZemo4RouteItem;

// The Zemo4 Pro portable analyser as the program sees it: a removable volume, found by its
// label, that holds one folder per kind of work. The other analysers of the family derive
// from it and change the search, the folder names and a few answers.
class CZemo4ProInstrument : public CInstrument, public CProgress {
public:
    CZemo4ProInstrument() = default;
    ~CZemo4ProInstrument() override;

    // A new route of the name without its outer blanks; nothing is read from the drive.
    CInstrumentRoute* CreateRouteProject(const QString& name) override;

    bool CheckConnection() override;
    bool Connect() override;
    // Safe removal; true when the volume may be unplugged (or there is nothing to remove).
    bool Disconnect() override;
    bool IsConnected() override;
    // The user picks the analyser's folder by hand.
    bool Find() override;
    bool IsAvailable() override { return m_attached; }
    QString GetModelName() override { return QStringLiteral("K220 Zemo4 Pro"); }
    int GetInstrumentType() override { return INSTRUMENT_ZEMO4PRO; }
    // Keeps the new routes and reads every project of the drive after them.
    bool ReadProjects() override;
    bool CanFind() override { return true; }
    // The interface's import reads the downloader's "*.rdx", its export writes "*.rdi".
    bool ImportRouteExchange() override { return ReadRouteExchangeFile(); }
    bool ExportRouteExchange(const std::vector<CInstrumentProject*>& selected) override {
        return WriteRouteExchangeFile(selected);
    }
    // The route's folder is on the drive: by its name unchanged, or the folder a send writes.
    bool RouteExistsOnInstrument(CInstrumentRoute* route) override;
    bool SupportsReferenceValues() override { return true; }
    InstrumentProjectList* GetProjects() override { return &m_projects; }
    // Writes the route into its folder of the route folder; the result is the script writer's.
    bool TransferRoute(CInstrumentRoute* route, I_InfoWnd* progress, double fromPercent,
                       double toPercent) override;

    // Fills root with the analyser's root when its volume is there; root stays otherwise.
    virtual bool FindDrive(QString& root);
    // The beginning of the label of the analyser's volume, which FindDrive looks for.
    virtual QString GetVolumeLabelPrefix() const { return QStringLiteral("Zemo4_"); }
    // No volume of the label was found; Find picks the folder by hand.
    QString ConnectFailureText() override;
    virtual QString GetAnalyserFolder() const { return QStringLiteral("Zemo4analyser"); }
    virtual QString GetRouteFolder() const { return QStringLiteral("Zemo4route"); }
    virtual QString GetRunupFolder() const { return QStringLiteral("Zemo4runup"); }
    virtual QString GetBalancerFolder() const { return QStringLiteral("Zemo4balancer"); }
    virtual QString GetRecorderFolder() const { return QStringLiteral("Zemo4recorder"); }
    // The measurement channels the route builder sizes its channel groups by.
    virtual int GetChannelCount() { return 4; }
    virtual int GetFileCodePage() const { return 65001; }

    // The route's folder on the drive (its name unchanged); false while detached.
    bool BuildRouteProjectPath(const CInstrumentProject* route, QString& path) const;
    // Binds the instrument to a folder of this computer (the virtual unit's data folder).
    bool AttachToFolder(const QString& folder);
    // The drive holds at least one of the analyser's folders (routes, analyser, run-up,
    // balancer, recorder).
    bool HoldsAnalyserFolders() const;
    bool HasDataToReceive() override { return HoldsAnalyserFolders(); }
    QString NothingToReceiveText() override;
    // Packs the selected routes into a file the user names; false after an error.
    bool WriteRouteExchangeFile(const std::vector<CInstrumentProject*>& selected);
    // Unpacks a file the user names into a staging folder that becomes the drive, then reads
    // its projects; false after an error, when the project list stays as it was.
    bool ReadRouteExchangeFile();
    // The folder of the last import, while the instrument points at it.
    QString GetImportFolder() const;
    const QString& GetDriveRoot() const { return m_driveRoot; }
    // The route's folder name on the drive: a few characters become blanks, trailing blanks
    // go; empty for a name that would not make a folder of its own.
    static QString RouteFolderName(const QString& routeName);

    // Names of the analyser's own vocabulary.
    bool FindManually() { return Find(); }
    bool IsAttached() { return IsAvailable(); }
    bool ReceiveProjects() { return ReadProjects(); }
    bool RouteFolderExists(CInstrumentRoute* route) { return RouteExistsOnInstrument(route); }
    bool SupportsSendAsReference() { return SupportsReferenceValues(); }

    // --- Transfers of measured items into data cells (transfer/ZemoTransfers.cpp) ---
    // Each one loads the item's data file and runs the copy of its kind into the cell; the copy
    // reports into the messages. 1 without measured data; non-zero on success.
    int TransferStatic(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                       I_InfoWnd* progress, double from, double to);
    int TransferSpeed(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                      I_InfoWnd* progress, double from, double to);
    int TransferTemp(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                     I_InfoWnd* progress, double from, double to);
    int TransferCenterLine(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                           I_InfoWnd* progress, double from, double to);
    int TransferSpec(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                     I_InfoWnd* progress, double from, double to);
    int TransferCepstrum(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                         I_InfoWnd* progress, double from, double to);
    int TransferDensity(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                        I_InfoWnd* progress, double from, double to);
    int TransferFilteredOrbit(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                              I_InfoWnd* progress, double from, double to);
    int TransferThermo(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                       I_InfoWnd* progress, double from, double to);
    int TransferImage(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                      I_InfoWnd* progress, double from, double to);
    int TransferOctave(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                       I_InfoWnd* progress, double from, double to);
    int TransferOrderAnalysis(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                              I_InfoWnd* progress, double from, double to);
    int TransferUltrasound(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                           I_InfoWnd* progress, double from, double to);
    // These give 1 whatever their copy gave: a failure shows only in the messages.
    int TransferAps(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                    I_InfoWnd* progress, double from, double to);
    int TransferDelvan(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                       I_InfoWnd* progress, double from, double to);
    int TransferFreqResponse(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                             I_InfoWnd* progress, double from, double to);
    int TransferPhaseShift(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                           I_InfoWnd* progress, double from, double to);
    int TransferSmaxComplex(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                            I_InfoWnd* progress, double from, double to);
    int TransferTime(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                     I_InfoWnd* progress, double from, double to);
    int TransferOrbit(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                      I_InfoWnd* progress, double from, double to);
    // The item's recording folders as recordings of the cell, each once; a recording that is
    // not stored is reported and gives 0, the others are still stored.
    int TransferRecords(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                        I_InfoWnd* progress, double from, double to);
    // The recorder project's folder as a new recording of the cell, timed now.
    bool StoreRecorderProject(CInstrumentProject* project, CDataCell* cell, I_InfoWnd* progress, double from,
                              double to);
    // --- End of transfers ---

protected:
    // After an import, whether the new routes stay before the projects read.
    virtual bool KeepsNewProjectsOnImport() const { return false; }
    // The first volume whose label begins with the prefix exactly (case counts).
    static bool FindVolumeByLabel(const QString& prefix, QString& root);

    InstrumentProjectList m_projects;
    bool m_attached = false;
    QString m_driveRoot;

private:
    bool IsRemovableRoot();
    void PackRoutes(const std::vector<CInstrumentProject*>& selected, const QString& staging,
                    const QString& path);
    void UnpackProjects(const QString& path);
    // Where a package project of the kind goes below the drive root; empty for a kind that
    // cannot be imported.
    QString ImportTarget(int32_t kind, const QString& name) const;

    std::unique_ptr<PrivateTempDir> m_importStaging;

    std::map<QString, bool> m_removableCache;
};

// The model name of an analyser of this family; empty for any other instrument.
QString GetInstrumentModelName(CInstrument* instrument);
