#pragma once

#include "controls/ChildFrame.h"
#include "platform/ui/CmdRouter.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class CInstrument;
class CProjectsWnd;
class CProjectList;
class QAction;
class QLabel;
class QToolBar;

// Instrument commands.
enum InstrumentCommand : uint32_t {
    ID_INSTR_SEND = 32840,
    ID_INSTR_RECEIVE = 32841,
    ID_INSTR_STORE = 32853,
    ID_INSTR_CONNECT = 32885,
    ID_INSTR_FIND = 32948,
    ID_INSTR_DELETE = 33216,
    ID_INSTR_BDL_IMPORT = 33953,
    ID_INSTR_BDL_EXPORT = 33954,
    ID_INSTR_DIAGNOSE = 34038,
    ID_INSTR_RUN = 34121,
    ID_INSTR_SAFE_REMOVE = 34138,
    ID_INSTR_DISABLE_RECORDS = 34431,
};

// The MDI child through which the user works with one portable instrument: it owns the
// instrument, a toolbar of the kind's commands and the projects window. One subclass per kind
// supplies the instrument, its type code and its buttons.
class CInstrumentWnd : public CMyChildFrame, public platform::ui::CmdTarget {
    DECLARE_CMD_MAP()

public:
    explicit CInstrumentWnd(QWidget* parent = nullptr);
    ~CInstrumentWnd() override;

    // The rest of the creation, once the object is of its final class: the instrument, the
    // toolbar, the projects window, the title (the model name), then OnCreated.
    bool CreateFrame();

    int GetWindowKind() const override { return kInstrumentWindow; }

    virtual void StoreSelectedRoutes();
    virtual CInstrument* CreateInstrument() = 0;
    virtual int GetInstrumentType() const { return 0; }
    // The last step of creation (the analysers bind their drive here).
    virtual void OnCreated() {}
    virtual void BuildToolbar() {}
    // Store reads from the instrument, so it needs the instrument at hand.
    virtual bool StoreNeedsInstrument() const { return true; }
    virtual bool IsProjectListEmpty() const;

    CInstrument* GetInstrument() const { return m_instrument.get(); }
    CProjectsWnd* GetProjectsWnd() const { return m_projects; }
    CProjectList* GetProjectList() const;
    QToolBar* GetToolBar() const { return m_toolBar; }
    // The toolbar's button of the command, or null.
    QAction* FindToolbarAction(uint32_t id) const;
    QAction* GetRecordsAction() const { return m_recordsAction; }

    // Told when the window closes, before it goes.
    void SetCloseNotification(std::function<void(CInstrumentWnd*)> notify) {
        m_closeNotification = std::move(notify);
    }

    // The toolbar's buttons take the states of the update rules.
    void UpdateToolbar();
    // What the status line at the bottom says about the instrument; empty: no status line.
    virtual QString GetStatusText() { return {}; }
    // The status line says GetStatusText anew (the update timer and device events call it).
    void UpdateStatusLine();
    QLabel* GetStatusLine() const { return m_status; }
    // Runs the command as a click of its button does: only while its rule enables it.
    bool RunCommand(uint32_t id);

    // --- commands ---
    void OnConnect();
    void OnReceive();
    void OnFind();
    void OnSend();
    void OnStore();
    void OnDelete();
    void OnDiagnose();
    void OnRun();
    void OnSafeRemove();
    void OnDisableRecords();
    void OnBdlImport();
    void OnBdlExport();
    void OnUpdateReceive(platform::ui::CmdUI& ui);
    void OnUpdateSend(platform::ui::CmdUI& ui);
    void OnUpdateStore(platform::ui::CmdUI& ui);
    void OnUpdateDelete(platform::ui::CmdUI& ui);
    void OnUpdateRun(platform::ui::CmdUI& ui);
    void OnUpdateSafeRemove(platform::ui::CmdUI& ui);
    void OnUpdateBdlExport(platform::ui::CmdUI& ui);

protected:
    // A button of the command with the image of the strip (-1: text only) and the text.
    QAction* AddToolbarButton(uint32_t id, int strip, int image, const QString& text);
    void AddToolbarSeparator();
    // The check-style "Disable Records" button, its look from the records flag.
    void AddRecordsToggle(int strip);
    void ApplyRecordsLook();

    bool OnCommand(int id, int code) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // While a job of the list or of the instrument runs, the rules keep their last answer and
    // leave the instrument alone: it is used by one thread at a time.
    bool JobRunning() const;
    void Decide(platform::ui::CmdUI& ui, const std::function<bool()>& enabled);
    bool SelectionIsRoutes() const;
    // The tooltip of a grey Receive: what is missing for it to read anything.
    QString ReceiveGreyReason() const;

    std::unique_ptr<CInstrument> m_instrument;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_status = nullptr;
    CProjectsWnd* m_projects = nullptr;
    QAction* m_recordsAction = nullptr;
    int m_recordsStrip = -1;
    std::function<void(CInstrumentWnd*)> m_closeNotification;
    std::map<uint32_t, bool> m_lastStates;
};
