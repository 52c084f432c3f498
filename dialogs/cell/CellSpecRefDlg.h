#pragma once

#include "controls/AxisTransform.h"
#include "core/k220/PhysicalUnit.h"
#include "dialogs/cell/CellDlgPage.h"
#include "platform/ui/Dialog.h"

#include <QColor>
#include <QWidget>

#include <vector>

class CDataCell;
class CDataCellDlg;
class QCheckBox;
class QLineEdit;
class QPainter;
class RefSpec;

// The curve of the values over the two transforms: one point per pixel column (the highest
// value wins), from y of 0 at the first frequency to y of 0 at first + n x step.
void DrawSpectrumCurve(QPainter& painter, const std::vector<float>& values, double firstHz, double stepHz,
                       const QColor& colour, const ITransform& x, const ITransform& y);

// The graph background the preview is filled with.
QColor RefPreviewBackground();

// The preview's top-right text: the reference's time, then its speed in the speed unit or "-".
QString RefPreviewCaption(const RefSpec& ref, const k220::PhysicalUnit& speedUnit);

// The reference with its upper tolerance curve in the area, in the cell's unit, and the
// reference's time and speed at the top right; without lines only the hint to the Data page.
void PaintRefPreview(QPainter& painter, const QRect& area, const RefSpec* ref,
                     const k220::PhysicalUnit& cellUnit, const k220::PhysicalUnit& speedUnit);

// The preview area of the reference page.
class CRefSpecPreview : public QWidget {
public:
    explicit CRefSpecPreview(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetReference(const RefSpec* ref, const k220::PhysicalUnit& cellUnit,
                      const k220::PhysicalUnit& speedUnit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const RefSpec* m_ref = nullptr;
    k220::PhysicalUnit m_cellUnit;
    k220::PhysicalUnit m_speedUnit;
};

// The "Reference" page of one spectrum cell: switches the dialog's reference spectrum on or
// off, edits its horizontal and upper tolerances and previews it. The dialog owns the
// reference and its save thread stores it.
class CellSpecRefDlg : public platform::ui::Dialog, public ICellDlgPage {
    DECLARE_MESSAGE_MAP()
public:
    CellSpecRefDlg(CDataCellDlg* dialog, CDataCell* cell);

    platform::ui::Dialog* GetPageWindow() override { return this; }

    // Shows the reference's state and tolerances (also after a refused text).
    void UpdateControls();
    void OnUse();
    void OnHorizontalTolerance();
    void OnVerticalTolerance();

    CRefSpecPreview* GetPreview() const { return m_preview; }
    RefSpec* GetReference() const;

    static constexpr int IDD = 17112;
    static constexpr int IDC_USE = 1665;
    static constexpr int IDC_HOR_LABEL = 1667;
    static constexpr int IDC_HOR = 1666;
    static constexpr int IDC_VER_LABEL = 1668;
    static constexpr int IDC_VER = 1670;
    static constexpr int IDC_PREVIEW = 1669;
    static constexpr int IDC_DELETE = 2297;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The edit's text as a non-negative number; false brings the shown values back.
    bool ReadTolerance(QLineEdit* edit, double& value);

    CDataCellDlg* m_dialog;
    CDataCell* m_cell;
    k220::PhysicalUnit m_freqUnit;
    k220::PhysicalUnit m_speedUnit;
    QCheckBox* m_use = nullptr;
    QLineEdit* m_hor = nullptr;
    QLineEdit* m_ver = nullptr;
    CRefSpecPreview* m_preview = nullptr;
    bool m_initialised = false;
};

// The creator the dialog registers for the reference spectrum page.
std::unique_ptr<ICellDlgPage> CreateCellSpecRefPage(CDataCellDlg& dialog, CellPageKind kind);
