#pragma once

#include "dialogs/cell/CellDlgPage.h"
#include "platform/WinTime.h"
#include "platform/ui/Dialog.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CDataCell;
class CDataCellDlg;
class CPropLB;
class XmlRoutePar;

// The "Route" page of the data cell dialog: whether the cells go to the instruments' routes,
// their measurement interval, whether the reading may be typed in on the instrument, and for a
// single cell the time of its last reading. The rows show the cells' common values and
// "< Various >" where they differ; the save thread writes them into the cells.
class CDataCellRoute : public platform::ui::Dialog, public ICellDlgPage {
public:
    CDataCellRoute(CDataCellDlg* dialog, std::vector<CDataCell*>* cells);
    ~CDataCellRoute() override;

    // --- The page's steps ---
    platform::ui::Dialog* GetPageWindow() override { return this; }
    // On the save thread: the shown settings into every cell; a cell taken off the routes is
    // first removed from the database window's routes (on the GUI thread).
    void ApplyToCells() override;
    void ReadTemplate(XmlSubtypePar& set) override;
    void WriteTemplate(XmlSubtypePar& set) override;

    // The template's route part; false for a null record.
    bool ReadTemplate(XmlRoutePar* route);
    bool WriteTemplate(XmlRoutePar* route) const;

    // "< Various >" and the various marker -1, "< None >" 0, else the number (0 when none).
    static int32_t ParseIntervalCount(const QString& text);
    // -1 "< Various >", above 0 the grouped number, else "< None >".
    static QString FormatIntervalCount(int32_t count);
    // "Day" 1, "Week" 2, "Month" 3; "< Various >" and the various marker 0; else 1.
    static int32_t ParseIntervalType(const QString& text);
    // 1 yes, 2 no, 0 neither.
    int32_t GetToRouteCode() const;
    // 3 yes, 2 no, 1 neither.
    int32_t GetManualEntryCode() const;

    // --- Change handlers of the rows ---
    void OnIntervalChanged();
    void OnRouteSettingChanged();

    CPropLB* GetPropList() const { return propList; }

    static constexpr int IDD = 17085;
    static constexpr int IDC_PLACEHOLDER = 1026;

    std::vector<CDataCell*>* cells; // the dialog's list
    CDataCellDlg* dialog;
    CPropLB* propList = nullptr; // owned once made
    QStringList intervalTypeChoices;
    QString intervalTypeValue;
    QString intervalCountValue;
    QStringList intervalCountChoices;
    QStringList toRouteChoices;
    QString toRouteValue;
    QStringList manualEntryChoices;
    QString manualEntryValue;
    QString lastReadingValue;
    SYSTEMTIME lastMeasured{};

protected:
    // Builds the rows the first time only.
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    void AddRows();
};

// The creator the dialog registers for the route page.
std::unique_ptr<ICellDlgPage> CreateCellRoutePage(CDataCellDlg& dialog, CellPageKind kind);
