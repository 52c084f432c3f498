// The main program: the application object runs the whole start-up, the event loop and
// the shut-down.
#include "app/DbChild.h"
#include "app/PallixApp.h"
#include "controls/web/SimpleBrowser.h"
#include "dataviewer/layout/DvTab.h"
#include "dialogs/RichEditDlg.h"
#include "dialogs/SetSpeedDlg.h"
#include "dialogs/cell/CellDlgPage.h"
#include "dialogs/tree/NotesTab2.h"
#include "graphs/families/FamilyOverlays.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "graphs/tabs/PageFactories.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "importexport/gui/ExportDataDlg.h"
#include "instruments/gui/InstrumentWindows.h"
#include "model/cells/DataCell.h"
#include "online/units/OnlineUnitTypes.h"
#include "reports/HTMLTab.h"

int main(int argc, char** argv) {
    // Before the application object: the web engine's settings.
    PrepareWebEngine();
    // Before any database loads its units.
    RegisterOnlineUnitTypes();
    // The text boxes of the graph pages edit with the rich-text editor, which lives above them.
    InstallRichTextEditor();
    // The static trend window's "Export" opens the data export dialog, which lives above it.
    SetExportDataDialogRunner([](QWidget* parent, CDataCell* cell, const k220::PhysicalUnit& unit) {
        ExportDataDlg dialog(parent, cell, unit);
        dialog.DoModal();
    });
    // The spectrum window's trend "Export" opens it over the trend series.
    SetExportSeriesDialogRunner([](QWidget* parent, INTrendProvider* series, const k220::PhysicalUnit& unit) {
        ExportDataDlg dialog(parent, series, unit);
        dialog.DoModal();
    });
    // The spectrum window's "Set Speed" opens the set-speed dialog, which lives above it.
    GraphWnd_Spec::SetSpeedDialogRunner(
        [](QWidget* parent, CDataCell* cell, double speedHz, int recordId, double from, double to) {
            CSetSpeedDlg dialog(cell, speedHz, recordId, from, to, parent);
            return dialog.DoModal() == platform::ui::IDOK;
        });
    // The graph pages find their database window through it.
    RegisterDbWindowFinder();
    RegisterInstrumentWindows();
    // Before any page makes a graph window.
    RegisterGraphWindowClasses();
    // The spectrum painters lay out and draw the harmonic families through it.
    InstallFamilyMarks();
    // The graph tab control makes its notes page through this.
    SetNotesPageFactory([](CGraphPane* pane) -> CTab* { return new NotesTab2(pane); });
    RegisterDataViewerPages();
    RegisterHtmlTabFactory();
    // The data cell dialog's pages, before it is first opened.
    RegisterCellDlgPages();
    CPallixApp app;
    return app.Run(argc, argv);
}
