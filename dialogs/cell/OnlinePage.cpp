// The frame of the online page: its template, the grid over the placeholder, the message map
// and the page's registration with the data cell dialog.
#include "dialogs/cell/OnlinePage.h"

#include "controls/DlgItemUtils.h"
#include "controls/PropertyGridCtrl.h"
#include "dialogs/cell/DataCellDlg.h"
#include "platform/ui/DialogTemplate.h"

using namespace platform::ui;

namespace {

constexpr DialogItem kItems650[] = {
    {CellOnline2::IDC_PLACEHOLDER, ControlKind::Static, WS_CHILD | SS_LEFT, 7, 7, 391, 136, ""},
};
constexpr DialogTemplate kTemplate650{"", WS_CHILD, 405, 150, "MS Shell Dlg", 8, kItems650};

} // namespace

BEGIN_MESSAGE_MAP(CellOnline2, Dialog)
ON_MESSAGE(WM_ONLINE_INTERVAL_ORDER, OnIntervalOrderError)
END_MESSAGE_MAP()

CellOnline2::CellOnline2(std::vector<CDataCell*>* cells, CDataCellDlg* dialog, QWidget* parent)
    : Dialog(&kTemplate650, parent), m_cells(cells), m_dialog(dialog) {}

CellOnline2::~CellOnline2() {
    delete m_grid;
    m_grid = nullptr;
}

const std::vector<CDataCell*>& CellOnline2::Cells() const {
    static const std::vector<CDataCell*> none;
    return m_cells ? *m_cells : none;
}

IPropertyItem* CellOnline2::Row(int32_t id) const {
    return m_grid ? m_grid->FindItemById(id) : nullptr;
}

bool CellOnline2::OnInitDialog() {
    Dialog::OnInitDialog();
    if (m_built) {
        // Back from the parameters page: only the names that carry the unit follow it.
        k220::PhysicalUnit unit;
        if (GetPageUnit(unit) && !k220::UnitsEqual(unit, m_pageUnit)) {
            m_pageUnit = unit;
            if (Row(OnlineRow4mA) && Row(OnlineRow20mA) && Row(OnlineRowRelayValue)) {
                m_grid->SetItemNameById(OnlineRow4mA, Format4mALabel(unit));
                m_grid->SetItemNameById(OnlineRow20mA, Format20mALabel(unit));
                m_grid->SetItemNameById(OnlineRowRelayValue, FormatActivationValueLabel(unit));
                m_grid->viewport()->update();
            }
        }
    } else {
        if (!m_grid) {
            RECT rect;
            if (!GetDialogItemRect(this, IDC_PLACEHOLDER, rect))
                return false;
            m_grid = new CPropertyGridCtrl(rect, this, 1, 0.4, 0.4);
        }
        if (!BuildGrid())
            return false;
        ApplyLoopEnabling();
        ApplyRelayEnabling();
        m_built = true;
    }
    if (m_grid)
        m_grid->setFocus(Qt::OtherFocusReason);
    return false;
}

void CellOnline2::OnCancel() {
    if (m_dialog)
        m_dialog->EndDialog(IDCANCEL);
}

void CellOnline2::OnCallback(void* sender, int32_t code) {
    (void)code;
    OnPropertyChanged(static_cast<IPropertyItem*>(sender));
}

std::unique_ptr<ICellDlgPage> CreateCellOnlinePage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    return std::make_unique<CellOnline2>(dialog.GetCellsPtr(), &dialog);
}
