#pragma once

#include "core/FormatString.h"
#include "instruments/framework/InstrumentProject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The instrument's projects, in the order they were read, new routes at the end.
using InstrumentProjectList = std::vector<std::unique_ptr<CInstrumentProject>>;

// Instrument type codes.
enum InstrumentType : int {
    INSTRUMENT_NONE = 0,
    INSTRUMENT_K350 = 1,
    INSTRUMENT_ZEMO4PRO = 2,
    INSTRUMENT_ZEMO3 = 6,
    INSTRUMENT_K360 = 8,
    INSTRUMENT_ZEMO5 = 15,
    INSTRUMENT_VIRTUAL_UNIT = 16,
};

// Every portable instrument (route collectors, analysers, the virtual unit) as the instrument
// window and the project list drive it. Each operation has a neutral default, so a concrete
// instrument overrides only what it supports.
class CInstrument {
public:
    CInstrument() = default;
    CInstrument(const CInstrument&) = delete;
    CInstrument& operator=(const CInstrument&) = delete;

    // A route project of this instrument, not yet in the project list.
    virtual CInstrumentRoute* CreateRouteProject(const QString& name) {
        (void)name;
        return nullptr;
    }
    virtual ~CInstrument();
    virtual bool CheckConnection() { return false; }
    virtual bool Connect() { return false; }
    // True when the instrument may be unplugged now.
    virtual bool Disconnect() { return false; }
    virtual bool IsConnected() { return false; }
    // The user points at the instrument's data by hand (a memory image, a folder).
    virtual bool Find() { return false; }
    virtual bool IsAvailable() { return false; }
    // Whether Receive has something to read from the instrument at hand (a fresh drive holds
    // nothing yet, though routes can be sent to it).
    virtual bool HasDataToReceive() { return true; }
    // Why HasDataToReceive is false, for the grey Receive button; asked only when it is.
    virtual QString NothingToReceiveText() { return {}; }
    // Why the last Connect failed and what the user can do, told after "Can't connect"; empty
    // when the instrument knows no more.
    virtual QString ConnectFailureText() { return {}; }
    virtual QString GetModelName() { return {}; }
    virtual int GetInstrumentType() { return INSTRUMENT_NONE; }
    virtual bool CanDeleteProjects() { return false; }
    virtual bool RemoveProject(CInstrumentProject* project) {
        (void)project;
        return false;
    }
    // Replaces the project list by what the instrument holds.
    virtual bool ReadProjects() { return false; }
    virtual bool ReadsProjectsOnConnect() { return true; }
    // One route per send, which erases the route memory.
    virtual bool SendsSingleRoute() { return false; }
    virtual bool CanFind() { return false; }
    virtual void OpenExternal() {}
    virtual bool CanOpenExternal() { return false; }
    virtual bool ImportRouteExchange() { return false; }
    virtual bool ExportRouteExchange(const std::vector<CInstrumentProject*>& selected) {
        (void)selected;
        return false;
    }
    virtual bool HasDiagnostics() { return false; }
    virtual void SaveDiagnostics() {}
    virtual bool RouteExistsOnInstrument(CInstrumentRoute* route) {
        (void)route;
        return false;
    }
    // A route project (not another kind) of exactly that name is in the list.
    virtual bool HasRouteNamed(const QString& name);
    virtual bool SupportsReferenceValues() { return false; }
    // Sends the route, moving the progress from one percentage to the other; the reasons of a
    // failure go to the messages and the route's results.
    virtual bool TransferRoute(CInstrumentRoute* route, I_InfoWnd* progress, double fromPercent,
                               double toPercent) {
        (void)route;
        (void)progress;
        (void)fromPercent;
        (void)toPercent;
        return false;
    }
    // The list itself; null for an instrument without projects.
    virtual InstrumentProjectList* GetProjects() { return nullptr; }

    // A formatted text of at most 511 characters.
    template <typename... Args> void AddMessage(const QString& format, const Args&... args) {
        m_messages.append(FormatString(format, args...).left(kInstrumentTextMaxChars));
    }
    void ClearMessages() { m_messages.clear(); }
    // Every message followed by ";".
    QString GetMessagesText() const;
    // Every message followed by CR LF.
    QString GetMessageLines() const;
    const QStringList& GetMessages() const { return m_messages; }
    // The messages in one error box, then none; false when there were none.
    bool ShowMessages();
    // A route with the parameters' selection rules, not put into the list.
    CInstrumentRoute* CreateRouteWithParams(const QString& name, const RouteParams& params);

private:
    QStringList m_messages;
};

// The path text of a tree item up to below the stop item, shortened to fit an instrument's
// display of maxLength characters: ancestors are abbreviated first, the item's own name last.
QString BuildRoutePathText(const I_TreeItem* item, const I_TreeItem* stop, int maxLength);
inline QString MakeShortRouteName(const I_TreeItem* item, const I_TreeItem* stop, int maxLength) {
    return BuildRoutePathText(item, stop, maxLength);
}
