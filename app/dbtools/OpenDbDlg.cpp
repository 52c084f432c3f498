#include "app/dbtools/OpenDbDlg.h"

#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbList.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "platform/ui/App.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <vector>

using namespace platform::ui;

namespace {

// The code of a connection that failed.
constexpr int kCodeHigherVersion = 4;
constexpr int kCodeDeclined = 7;
// Refused where it was told already: the server and the driver's reason, or the online lock.
constexpr int kCodeTold = 8;

CMainFrame* MainFrame() {
    App* app = App::Instance();
    return app ? dynamic_cast<CMainFrame*>(app->GetMainWnd()) : nullptr;
}

// The window in front, maximised (SW_SHOWMAXIMIZED).
void ActivateMaximised(CMainFrame& frame, CDBChild& child) {
    child.showMaximized();
    frame.MDIActivate(&child);
}

struct OpenTask {
    int code = 1;
    bool opened = false;
    COpenDbDlg* dialog = nullptr;
};

} // namespace

QWidget* COpenDbDlg::GetMessageOwner() const {
    if (isVisible())
        return const_cast<COpenDbDlg*>(this);
    if (QWidget* parent = parentWidget())
        return parent;
    App* app = App::Instance();
    return app ? app->GetMainWnd() : nullptr;
}

void COpenDbDlg::OpenDatabaseTask(ProgressJob* job) {
    if (!job || !job->arg || !job->userData)
        return;
    auto* db = static_cast<I_Db*>(job->arg);
    auto* task = static_cast<OpenTask*>(job->userData);
    task->code = 1;
    task->opened = db->OpenAndCheck(&task->code, nullptr, task->dialog->GetProgressWindow());
}

void COpenDbDlg::ShrinkTask(ProgressJob* job) {
    if (!job || !job->arg || !job->userData)
        return;
    auto* db = static_cast<I_Db*>(job->arg);
    db->Shrink(static_cast<COpenDbDlg*>(job->userData)->GetProgressWindow());
}

bool COpenDbDlg::ConnectAndCreateWindow(COpenDbDlg* dialog, int& code, I_Db* db, bool createWindow) {
    if (!dialog || !db)
        return false;
    std::vector<PartitionEntry> partitions;
    HostWindow* host = ToHostWindow(HandleOf(dialog->GetMessageOwner()));
    if (!db->OpenWithPartitions(&code, host, dialog->GetProgressWindow(), partitions))
        return false;

    I_Db* target = db;
    if (partitions.size() >= 2 && db->GetOpenLastFlag() && db->IsPartitioned()) {
        const PartitionEntry* newest = &partitions.front();
        for (const PartitionEntry& entry : partitions)
            if (entry.time > newest->time)
                newest = &entry;
        CDbList* list = db->GetOwnerList();
        target = list ? list->FindByName(newest->name) : nullptr;
        if (!target && list) {
            I_Db* clone = nullptr;
            db->CloneForDatabase(newest->name, clone);
            target = list->FindByName(newest->name);
        }
        if (!target) {
            code = 0;
            return false;
        }
    }

    CMainFrame* frame = MainFrame();
    if (frame) {
        if (CDBChild* child = frame->FindDbChild(target)) {
            ActivateMaximised(*frame, *child);
            return true;
        }
    }

    OpenTask task;
    task.dialog = dialog;
    dialog->Run(&COpenDbDlg::OpenDatabaseTask, target, g_strDb.TreeReading, &task, false);
    if (!task.opened) {
        code = task.code;
        return false;
    }
    if (createWindow && frame) {
        auto* child = new CDBChild(target);
        if (!frame->AddDatabaseWindow(child, true)) {
            delete child;
            code = 0;
            return false;
        }
        dialog->m_pTreeToFocus = child;
    }
    return true;
}

bool OpenDatabaseWindow(COpenDbDlg* dialog, I_Db* db, bool createWindow) {
    if (!dialog || !db)
        return false;
    if (CMainFrame* frame = MainFrame()) {
        if (CDBChild* child = frame->FindDbChild(db)) {
            ActivateMaximised(*frame, *child);
            return true;
        }
    }
    int code = 1;
    bool opened = false;
    {
        WaitCursor wait;
        opened = COpenDbDlg::ConnectAndCreateWindow(dialog, code, db, createWindow);
    }
    if (opened)
        return true;
    if (code == kCodeDeclined || code == kCodeTold)
        return false;
    QString text = g_strDb.FailToConnect;
    if (code == I_Db::kCodeNotRead)
        text = db->NotReadText();
    if (code == kCodeHigherVersion) {
        text = g_strDb.CantOpenHighVer;
        const QString required = db->GetProgramVersionText();
        if (!required.isEmpty())
            text += QLatin1Char(' ') + FormatString(g_strDb.TryOpenInOrvexVer, required);
    }
    ShowMessageBox(dialog->GetMessageOwner(), text, g_strCommon.Error, MB_OK | MB_ICONERROR);
    return false;
}
