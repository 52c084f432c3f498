#pragma once

#include "graphs/common/OffscreenBitmap.h"
#include "model/tree/MachineReport.h"
#include "platform/ui/Dialog.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CBranch;
class CMachTemplateDlg;
class CPropLB;
class ITreeHost;
class QLineEdit;
class QListWidget;
class QPushButton;

// A copy of a rectangle of the image (clipped to it); a null image for an empty rectangle.
QImage CaptureDcRegion(const QImage& dc, const QRect& rect);

// The picture area of the machine template dialog: it shows the dialog's drawing and hands
// the left button's press, moves and release to the dialog.
class CMachTemplatePicture : public QWidget {
public:
    CMachTemplatePicture(CMachTemplateDlg* dialog, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CMachTemplateDlg* m_pDialog;
};

// The machine templates: their list, the current template's picture with its points, the
// points' measurements, and the generation of a machine tree from a template.
class CMachTemplateDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 770;
    static constexpr int IDC_TEMPLATE_LIST = 1037;
    static constexpr int IDC_PICTURE = 1262;
    static constexpr int IDC_NAME_LABEL = 1342;
    static constexpr int IDC_NAME = 1013;
    static constexpr int IDC_CUSTOMER_LABEL = 1343;
    static constexpr int IDC_CUSTOMER = 1014;
    static constexpr int IDC_COMPANY_LABEL = 1344;
    static constexpr int IDC_COMPANY = 1015;
    static constexpr int IDC_POINT_LIST = 1026;
    static constexpr int IDC_MEAS_LIST = 1027;
    static constexpr int IDC_ADD_POINT = 33037;
    static constexpr int IDC_DELETE_POINT = 33039;
    static constexpr int IDC_CHECK_ALL = 33041;
    static constexpr int IDC_UNCHECK_ALL = 33043;
    static constexpr int IDC_NEW = 33038;
    static constexpr int IDC_DELETE = 33042;
    static constexpr int IDC_IMAGE = 33040;
    static constexpr int IDC_GENERATE = 4;

    // One place a point's label may take, in the picture area's pixels (right and bottom
    // lie just outside, as a window rectangle's do).
    struct LabelCandidate {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t score = 0;
        QString tag;
        int32_t Width() const { return right - left; }
        int32_t Height() const { return bottom - top; }
    };

    explicit CMachTemplateDlg(ITreeHost* tree, QWidget* parent = nullptr);
    ~CMachTemplateDlg() override;

    // --- Templates and their lists ---
    bool SaveTemplate();
    void ShowTemplate();
    void FillPointList();
    // Null for the defaults item.
    void FillMeasurementList(MachineReport::Item* point);
    void UpdateControls();

    // --- Handlers ---
    void OnTemplateSelChange();
    void OnPointListSelChange();
    void OnNew();
    void OnDelete();
    void OnAddPoint();
    void OnDeletePoints();
    void OnImage();
    void OnCheckAll();
    void OnUncheckAll();
    void OnClose();

    // --- Generating a machine tree ---
    void OnGenerateTree();
    void GenerateItem(CBranch* parent, MachineReport& report, MachineReport::Item& item);

    // --- The picture ---
    void DrawPicture();
    void DrawPointMarker(const MachineReport::Item& point, QColor colour,
                         std::vector<LabelCandidate>& placed);
    LabelCandidate ChooseLabelPlace(const QString& name, const std::vector<LabelCandidate>& candidates,
                                    const std::vector<LabelCandidate>& placed) const;
    // The point under the pointer (dialog client coordinates), or null.
    MachineReport::Item* HitTestPoint(QPoint pointer) const;
    // The left button and the mouse over the picture area (dialog client coordinates).
    void OnLButtonDown(QPoint point);
    void OnMouseMove(QPoint point);
    void OnLButtonUp(QPoint point);

    // --- State, read by the tests ---
    const std::vector<std::unique_ptr<MachineReport>>& GetTemplates() const { return m_Templates; }
    MachineReport* GetCurrentTemplate() const { return m_pCurrent; }
    MachineReport::Item* GetCurrentPoint() const { return m_pCurrentPoint; }
    MachineReport::Item& GetDefaultsItem() { return m_Defaults; }
    const std::vector<MachineReport::Item*>& GetPointRows() const { return m_PointRows; }
    CPropLB* GetPointList() const { return m_pPointList; }
    CPropLB* GetMeasurementList() const { return m_pMeasList; }
    QListWidget* GetTemplateList() const { return m_pTemplateList; }
    CMachTemplatePicture* GetPictureArea() const { return m_pPicture; }
    const QImage& GetAreaImage() const { return m_AreaImage; }
    QRect GetImageRect() const { return m_ImageRect; }
    MachineReport::Item* GetDraggedPoint() const { return m_pDragged; }

    static const platform::ui::DialogTemplate* Template();

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    DECLARE_MESSAGE_MAP()

    std::vector<const MachineReport*> OtherTemplates(const MachineReport* report) const;
    // Empties both lists before the points they are bound to go.
    void ClearLists();
    void SetAllFlags(int32_t value);
    // The pixel of a point in the area: the image rectangle scaled by its position.
    QPoint PointPixel(const MachineReport::Item& point) const;

    ITreeHost* m_pTree;
    std::vector<std::unique_ptr<MachineReport>> m_Templates;
    MachineReport* m_pCurrent = nullptr;
    MachineReport::Item m_Defaults;
    MachineReport::Item* m_pCurrentPoint = nullptr;
    std::vector<MachineReport::Item*> m_PointRows;

    QListWidget* m_pTemplateList = nullptr;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pCustomer = nullptr;
    QLineEdit* m_pCompany = nullptr;
    CPropLB* m_pPointList = nullptr;
    CPropLB* m_pMeasList = nullptr;

    // The picture: the area in its own pixels, where the image was drawn last, the area's
    // drawing surface and the last complete drawing.
    CMachTemplatePicture* m_pPicture = nullptr;
    QRect m_AreaRect;
    QRect m_ImageRect;
    QImage m_AreaImage;
    COffscreenBitmap m_Offscreen;
    MachineReport::Item* m_pDragged = nullptr;
    std::optional<QPoint> m_DragPos; // screen coordinates
};

// Makes sure the templates folder exists and runs the dialog for the tree; true when it
// ended with Close.
bool ShowMachineTemplateDlg(ITreeHost* tree);
