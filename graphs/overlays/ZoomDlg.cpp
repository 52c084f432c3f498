/*
 * Collects axis pages while the dialog has no window yet, then creates and stacks them when it
 * opens. OK goes through the pages twice, first to validate and then to apply, and Enter inside a
 * page reaches the same handler through the page's parent widget. The page base class has
 * do-nothing defaults and shared helpers; those that check or write a single range get it from the
 * page's own GetScale.
 */
#include "graphs/overlays/ZoomDlg.h"

#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "graphs/overlays/ZoomScalePages.h"

#include <QPushButton>

#include <algorithm>
#include <cfloat>
#include <utility>

using namespace platform::ui;

namespace {

constexpr int IDC_ZOOM_OK = 1459;
constexpr int IDC_ZOOM_CANCEL = 1460;

// The buttons are hidden in the template: the dialog places and shows them under its pages.
constexpr DialogItem kItems528[] = {
    {IDC_ZOOM_OK, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 71, 30, 50, 14, "OK"},
    {IDC_ZOOM_CANCEL, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 125, 30, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate528{"Zoom", 0, 182, 51, "MS Shell Dlg", 8, kItems528};

} // namespace

// Pages -------------------------------------------------------------------------------------

IZoomScale::IZoomScale(const DialogTemplate* dialogTemplate, QString title, int anyOrder)
    : Dialog(dialogTemplate), m_strTitle(std::move(title)), m_bAnyOrder(anyOrder) {}

// The base version creates nothing and answers 0, so OnInitDialog neither names nor places a page
// that does not override it.
int IZoomScale::CreatePage(QWidget* parent) {
    (void)parent;
    return 0;
}

int IZoomScale::Apply(const std::vector<CScale*>& targets) {
    (void)targets;
    return 0;
}

int IZoomScale::GetScale(CScale* out) {
    (void)out;
    return 0;
}

int IZoomScale::Validate() {
    return 0;
}

int IZoomScale::CreateFromTemplate(QWidget* parent) {
    // A second call leaves the existing window alone; the 0 also keeps OnInitDialog from moving
    // the page again.
    if (GetSafeHwnd())
        return 0;
    Create(parent);
    return 1;
}

int IZoomScale::ApplyToFirstTarget(const std::vector<CScale*>& targets) {
    if (targets.empty() || !targets.front())
        return 0;
    // GetScale's own result tells a typed range from an automatic one and is dropped here: both
    // count as written.
    GetScale(targets.front());
    return 1;
}

int IZoomScale::ValidateScale(bool equalBoundsValid) {
    CScale range;
    GetScale(&range);
    // A bound at or beyond the unbounded values (a text such as "1e400" reads as infinite).
    if (range.GetFrom() <= -DBL_MAX || range.GetFrom() >= DBL_MAX || range.GetMax() <= -DBL_MAX ||
        range.GetMax() >= DBL_MAX)
        return 0;
    // The any-order flag waives the order test but not the bound test above, so 10 to 5 passes and
    // an infinite bound does not.
    if (m_bAnyOrder)
        return 1;
    // A range of 5 to 5 passes here with equalBoundsValid and fails the strict comparison below
    // without it.
    if (equalBoundsValid)
        return range.GetFrom() <= range.GetMax() ? 1 : 0;
    return range.GetFrom() < range.GetMax() ? 1 : 0;
}

void IZoomScale::OnOK() {
    if (auto* zoom = dynamic_cast<CZoomDlg*>(parentWidget()))
        zoom->OnOKButton();
}

// The dialog --------------------------------------------------------------------------------

CZoomDlg::CZoomDlg(QWidget* parent) : Dialog(&kTemplate528, parent) {}

CZoomDlg::~CZoomDlg() {
    // The pages are owned by m_Pages, yet may also be Qt children of this dialog. They have to go
    // before the base destructor runs, which would otherwise delete such children a second time.
    for (Page& entry : m_Pages)
        entry.page->DestroyWindow();
    m_Pages.clear();
}

BEGIN_MESSAGE_MAP(CZoomDlg, Dialog)
ON_BN_CLICKED(IDC_ZOOM_OK, OnOKButton)
ON_BN_CLICKED(IDC_ZOOM_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

int CZoomDlg::AddPage(std::unique_ptr<IZoomScale> page, std::vector<CScale*> targets) {
    m_Pages.push_back({std::move(page), std::move(targets)});
    return 1;
}

int CZoomDlg::AddScale(const QString& title, CScale* target, const CScale* autoRange, int anyOrder) {
    if (GetSafeHwnd() || !target)
        return 0;
    // Without an automatic range the current one stands in for it, so both start out equal and
    // "Auto" keeps the range as it is.
    return AddPage(
        std::make_unique<CZoomScaleDateTimeWnd>(title, *target, autoRange ? *autoRange : *target, anyOrder),
        {target});
}

int CZoomDlg::AddScalePair(const QString& title, CScale* target, const CScale* autoRange, const QString& unit,
                           unsigned* outFlag, int anyOrder) {
    if (GetSafeHwnd() || !target)
        return 0;
    return AddPage(std::make_unique<CZoomScaleDblWnd>(title, *target, autoRange ? *autoRange : *target, unit,
                                                      outFlag, anyOrder),
                   {target});
}

int CZoomDlg::AddXYScales(const QString& title, const QString& unit, CScale* xTarget, CScale* yTarget,
                          const CScale* autoX, const CScale* autoY, ZoomScaleRule xFromY,
                          ZoomScaleRule yFromX, unsigned* outFlag, int anyOrder) {
    if (GetSafeHwnd() || !xTarget || !yTarget)
        return 0;
    // The targets must stay in the order x, y: the page's Apply addresses them by position and
    // refuses any other count than two.
    return AddPage(std::make_unique<CZoomScaleXYWnd>(title, *xTarget, *yTarget, autoX ? *autoX : *xTarget,
                                                     autoY ? *autoY : *yTarget, std::move(xFromY),
                                                     std::move(yFromX), unit, outFlag, anyOrder),
                   {xTarget, yTarget});
}

bool CZoomDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strCommon.Zoom);
    m_OK = qobject_cast<QPushButton*>(GetDlgItem(IDC_ZOOM_OK));
    m_Cancel = qobject_cast<QPushButton*>(GetDlgItem(IDC_ZOOM_CANCEL));

    int y = 0;
    int width = 0;
    for (size_t i = 0; i < m_Pages.size(); ++i) {
        IZoomScale* page = m_Pages[i].page.get();
        if (page->CreatePage(this)) {
            page->setObjectName(QStringLiteral("zoomPage%1").arg(i));
            page->move(0, y);
            y += page->height();
        }
        // The widest page sets the dialog's width, while the heights add up in y.
        width = std::max(width, page->width());
    }
    if (m_Cancel && m_OK) {
        m_Cancel->setText(g_strCommon.Cancel);
        m_OK->setText(g_strCommon.OK);
        // Both buttons are placed from the right edge with gaps of 8: at width 400 and buttons 80
        // wide, Cancel starts at 312 and OK at 224, ending at 304.
        m_Cancel->move(width - m_Cancel->width() - 8, y);
        m_OK->move(width - m_Cancel->width() - m_OK->width() - 16, y);
        m_Cancel->show();
        m_OK->show();
        y += m_Cancel->height() + 8;
    }
    setFixedSize(width, y);
    // The page templates lack the visible style, so the pages have to be shown explicitly.
    for (Page& entry : m_Pages)
        entry.page->show();
    return false;
}

void CZoomDlg::OnOKButton() {
    if (m_Pages.empty()) {
        EndDialog(IDCANCEL);
        return;
    }
    for (Page& entry : m_Pages) {
        // The check runs once per non-null target, so an x/y page is validated twice, with the
        // same result for unchanged input.
        for (CScale* target : entry.targets) {
            if (target && !entry.page->Validate()) {
                ShowMessageBox(this, FormatString("Scale %s is invalid", entry.page->GetTitle()),
                               QStringLiteral("Warning"), MB_OK | MB_ICONWARNING);
                return;
            }
        }
    }
    // Writing waits for this second pass because a later page may still fail; applying in the
    // first loop would leave earlier targets changed after the warning.
    for (Page& entry : m_Pages)
        entry.page->Apply(entry.targets);
    EndDialog(IDOK);
}

void CZoomDlg::OnCancelButton() {
    EndDialog(IDCANCEL);
}
