#pragma once

#include "core/k220/PhysicalUnit.h"

#include <functional>
#include <memory>

class CDataCellDlg;
class I_InfoWnd;
class LimPackVect;
class XmlSubtypePar;

namespace platform::ui {
class Dialog;
}

// The kinds of page the data cell dialog can show, one per page member of the dialog.
enum class CellPageKind {
    Params,
    Route,
    Image,
    File,
    Balance,
    Bands,
    StatLimits,       // value limits of static cells
    OctLimits,        // value limits of octave spectra
    UltrasoundLimits, // value limits of ultrasound cells
    DelvanLimits,
    OrdALimits,
    SpecAbsLimits,
    EditData,
    StatRef,
    SpecRef,
    Online,
    CenterLine,
};
constexpr int kCellPageKindCount = int(CellPageKind::CenterLine) + 1;

// One page of the data cell dialog: its child dialog and the steps the dialog and its save
// thread call. Every step answers neutrally here, so a page overrides only what it takes
// part in. A page that may refuse to be left makes its window an IInfoTab.
class ICellDlgPage {
public:
    virtual ~ICellDlgPage() = default;

    // The page window (a child dialog template); the data cell dialog creates it on its tab
    // control and adds it with the page's title.
    virtual platform::ui::Dialog* GetPageWindow() = 0;

    // --- Save, in the save thread's order ---
    // On the GUI thread right before the save thread starts: copies into plain members what
    // the later steps read of the page's controls (the worker touches no widget).
    virtual void PrepareSave() {}
    // On the worker: hands the edited values to the cells.
    virtual void ApplyToCells() {}
    // On the worker: stores what the page holds; changed 1 when the cells must be evaluated
    // again. The page reports progress between from and to percent to the window (may be null).
    // False when something the page was to write could not be written.
    virtual bool SaveStep(int& changed, I_InfoWnd* progress, double from, double to) {
        (void)progress, (void)from, (void)to;
        changed = 0;
        return true;
    }
    // On the worker, the bands page: changed 1 when the bands changed, limitPacksAffected 1
    // when a changed or removed band is used by a limit pack.
    virtual void ApplyBands(int& changed, int& limitPacksAffected) {
        changed = 0;
        limitPacksAffected = 0;
    }
    // On the worker, after the cell rows exist: images and files of binary cells. False when
    // something the page was to write could not be written.
    virtual bool SaveBinary() { return true; }
    // On the GUI thread after the database undid a save: the page forgets what that save's
    // writes gave it, so that the next save writes it all again.
    virtual void ForgetUndoneSave() {}

    // --- Reading templates: the page's part of the template's settings ---
    virtual void ReadTemplate(XmlSubtypePar& set) { (void)set; }
    virtual void WriteTemplate(XmlSubtypePar& set) { (void)set; }

    // --- What the dialog tells or asks the page ---
    // The parameters page's measured unit changed.
    virtual void OnUnitChanged(const k220::PhysicalUnit& unit) { (void)unit; }
    // The values the page depends on changed: it reads them again.
    virtual void Refresh() {}
    // The spectrum limits page's limit packs (the bands page's list), else null.
    virtual LimPackVect* GetLimitPacks() { return nullptr; }
    // The centre-line page shows the two values as its gap reference; false elsewhere.
    virtual bool SetGapReference(double first, double second, const k220::PhysicalUnit& unit, double time) {
        (void)first, (void)second, (void)unit, (void)time;
        return false;
    }
};

// Makes the page of the kind for the dialog (its parent and the source of its cells).
using CellPageCreator = std::function<std::unique_ptr<ICellDlgPage>(CDataCellDlg& dialog, CellPageKind kind)>;

// The creator of the kind; null unregisters it. A kind without a creator gives no page.
void RegisterCellDlgPage(CellPageKind kind, CellPageCreator creator);
// The registered creator, or null.
const CellPageCreator& FindCellDlgPageCreator(CellPageKind kind);
// Registers the creators of every page kind that exists; idempotent.
void RegisterCellDlgPages();
