/*
 * Keeps two parallel lists, value markers and state boxes, and lays them out as zones across the
 * widget. Box i is the state of zone i, and marker i sits on the boundary between zones i and i +
 * 1, so each insertion or removal has to treat both lists together and then call LayOut.
 * BuildFromPack fills the lists from a pack and SaveInto writes them back; edits in between touch
 * only the controls. Removals are reported to the parent, and a change message that reaches this
 * window is forwarded there.
 */
#include "graphs/dialogs/LimitTools.h"

#include "controls/DrawPrimitivesMarkers.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/GuiDrawSet.h"
#include "controls/OneParamDlg.h"
#include "controls/SimpleMenu.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLimitsPack.h"
#include "database/I_Db.h"
#include "model/cells/LimitPacks.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

using namespace platform::ui;

namespace {

constexpr int kCmdAdd = 1;

// The object lives on until the event loop deletes it, so callers drop the pointer from m_Markers
// or m_Boxes right after this call.
void DestroyControl(WndBase* control) {
    // Deferred: a marker may be the one whose command removes it.
    control->DestroyWindow();
    control->GetWidget()->deleteLater();
}

} // namespace

BEGIN_MESSAGE_MAP(CLimitsTool2, platform::ui::Wnd<QWidget>)
ON_MESSAGE(WM_LIMTOOL_CHANGED, NotifyParent)
END_MESSAGE_MAP()

CLimitsTool2::MeasureContext::MeasureContext()
    : image(MakeOffscreenImage(1, 1)), painter(&image), dc(painter) {}

CLimitsTool2::CLimitsTool2(const RECT& rect, I_Db* db, QWidget* parent)
    : m_pParent(parent), m_pDb(db), m_Background(ColorFromRef(GetSysColor(COLOR_BTNFACE))) {
    // A click has to give the widget focus, or keyPressEvent would not see the add and delete
    // keys.
    setFocusPolicy(Qt::ClickFocus);
    Create(parent, rect, WS_CHILD | WS_VISIBLE, 0);
}

// The delegated constructor creates the window first: BuildFromPack computes the zones from the
// widget's current width and height.
CLimitsTool2::CLimitsTool2(const RECT& rect, LimitsPack* pack, I_Db* db, QWidget* parent)
    : CLimitsTool2(rect, db, parent) {
    m_pPack = pack;
    if (m_pPack)
        BuildFromPack(*m_pPack);
}

CLimitsTool2::~CLimitsTool2() {
    for (CPositionEdit* marker : m_Markers) {
        marker->DestroyWindow();
        delete marker;
    }
    for (CColorCombo_v2* box : m_Boxes) {
        box->DestroyWindow();
        delete box;
    }
}

void CLimitsTool2::DestroyAll() {
    for (CPositionEdit* marker : m_Markers)
        DestroyControl(marker);
    for (CColorCombo_v2* box : m_Boxes)
        DestroyControl(box);
    m_Markers.clear();
    m_Boxes.clear();
}

bool CLimitsTool2::GetZoneRect(int i, int n, RECT& rect) const {
    if (n <= 0 || i < 0 || i >= n)
        return false;
    const RECT client{0, 0, width(), height()};
    const int middle = client.top + (client.bottom - client.top) / 2;
    // The width is rounded, and the last zone takes up the difference by ending at the client
    // edge. Neighbours share one pixel column: for width 100 and n = 3, w is 33 and the zones run
    // 0 to 34, 33 to 67 and 66 to 100, with the right edge exclusive.
    const int w = int(std::lround(double(client.Width()) / n));
    rect.top = middle;
    rect.bottom = client.bottom;
    rect.left = client.left + i * w;
    rect.right = (i == n - 1) ? client.right : rect.left + w + 1;
    return true;
}

// The anchor is the last pixel column of zone i, at the widget's middle height. With width 100 and
// three zones, markers 0 and 1 stand at x = 33 and 66. i must lie within 0 to n - 1, since the
// result of GetZoneRect is not checked.
POINT CLimitsTool2::MarkerAnchor(int i, int n) const {
    RECT zone;
    GetZoneRect(i, n, zone);
    return {zone.right - 1, zone.top};
}

CColorCombo_v2* CLimitsTool2::NewStateBox(const RECT& rect) {
    auto* box = new CColorCombo_v2(m_Background);
    box->CreateBox(this, rect);
    box->setEnabled(isEnabled());
    if (m_pDb)
        for (const SeverityRec& level : m_pDb->GetSeverityLevels())
            box->AddEntry(level.Name, COLORREF(level.Color), level.Id);
    return box;
}

// Appends to both lists, so they must be empty on entry: the constructor starts that way and
// LoadFromPack calls DestroyAll first.
void CLimitsTool2::BuildFromPack(const LimitsPack& pack) {
    const std::vector<int32_t> states = GetPackAlarmIds(pack);
    const std::vector<double> values = GetPackLimits(pack);
    const int n = int(states.size());
    RECT zone;
    for (int i = 0; i < int(values.size()); ++i) {
        // The number of states decides the number of zones; values beyond it have no zone and get
        // no marker.
        if (!GetZoneRect(i, n, zone))
            break;
        auto* marker = new CPositionEdit(this, MarkerAnchor(i, n), values[size_t(i)], m_Background);
        marker->setEnabled(isEnabled());
        m_Markers.push_back(marker);
    }
    for (int i = 0; i < n; ++i) {
        GetZoneRect(i, n, zone);
        CColorCombo_v2* box = NewStateBox(zone);
        box->SelectId(states[size_t(i)]);
        m_Boxes.push_back(box);
    }
}

void CLimitsTool2::LayOut() {
    const int n = int(m_Boxes.size());
    RECT zone;
    for (int i = 0; i < n; ++i) {
        GetZoneRect(i, n, zone);
        m_Boxes[size_t(i)]->setGeometry(zone.ToQRect());
        if (size_t(i) < m_Markers.size())
            m_Markers[size_t(i)]->MoveToAnchor(MarkerAnchor(i, n));
    }
}

void CLimitsTool2::AddValue() {
    OneParamDlg dlg(g_strLimitsPack.AddLimitVal, g_strCommon.Value, QString(), this);
    if (dlg.DoModal() != IDOK)
        return;
    double value = 0;
    // Input that does not parse as a number is taken as 0.
    if (!dlg.GetDouble(value))
        value = 0;
    size_t k = 0;
    // Searches from the top for the last marker not above the new value; k is the place after it,
    // or 0 if there is none. With 10, 20, 30 and a new 25, the marker 20 at index 1 gives k = 2.
    for (size_t i = m_Markers.size(); i-- > 0;)
        if (m_Markers[i]->GetValue() <= value) {
            k = i + 1;
            break;
        }
    const int n = int(m_Boxes.size()) + 1;
    auto* marker = new CPositionEdit(this, MarkerAnchor(int(k), n), value, m_Background);
    marker->setEnabled(isEnabled());
    RECT zone;
    // This rectangle is provisional, as LayOut below places every box for the new count. The clamp
    // keeps the index inside 0 to n - 1 when the editor had no boxes yet.
    GetZoneRect(int(k) + 1 < n ? int(k) + 1 : n - 1, n, zone);
    CColorCombo_v2* box = NewStateBox(zone);

    // The new zone starts one state more severe than the zone it splits.
    bool selected = false;
    int splitId = 0;
    SeverityRec split;
    // Box k is the zone the value falls into. It keeps its state for the part below the value, and
    // the new box takes the part above.
    if (k < m_Boxes.size() && m_Boxes[k]->GetSelectedId(splitId) && m_pDb &&
        m_pDb->FindSeverityLevel(splitId, split)) {
        for (const SeverityRec& level : m_pDb->GetSeverityLevels())
            if (level.Severity > split.Severity) {
                selected = box->SelectId(level.Id);
                break;
            }
    }
    // With no database, no selected state or no level of higher severity, the first entry is
    // chosen so that the box is not left blank.
    if (!selected && box->count() > 0)
        box->setCurrentIndex(0);

    // The marker goes to k but the box to k + 1. With values 10, 20, 30 and states A, B, C, D,
    // adding 25 gives 10, 20, 25, 30 and A, B, C, new, D.
    m_Markers.insert(m_Markers.begin() + std::ptrdiff_t(k), marker);
    if (k + 1 < m_Boxes.size())
        m_Boxes.insert(m_Boxes.begin() + std::ptrdiff_t(k + 1), box);
    else
        m_Boxes.push_back(box);
    LayOut();
    update();
}

// The value must lie strictly between the neighbouring markers, which keeps the list ascending.
// Among 10, 20, 30 the middle marker may become 15 but not 10 or 30. A single marker accepts any
// value, and a marker not in the list is refused.
bool CLimitsTool2::CanPlaceValue(CPositionEdit* marker, double value) {
    const auto it = std::find(m_Markers.begin(), m_Markers.end(), marker);
    if (it == m_Markers.end())
        return false;
    const size_t i = size_t(it - m_Markers.begin());
    const size_t n = m_Markers.size();
    if (n == 1)
        return true;
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (i > 0 && !(value > m_Markers[i - 1]->GetValue()))
        return false;
    if (i + 1 < n && !(value < m_Markers[i + 1]->GetValue()))
        return false;
    return true;
}

// Changes the lists without a new layout or message, so the caller finishes with AfterRemoval.
// Removing 20 from 10, 20, 30 with states A, B, C, D destroys box C and leaves 10, 30 with A, B,
// D; B then covers 10 to 30.
void CLimitsTool2::RemoveAt(size_t i) {
    DestroyControl(m_Markers[i]);
    m_Markers.erase(m_Markers.begin() + std::ptrdiff_t(i));
    // The zone above the value merges into the one below and keeps its state.
    if (i + 1 < m_Boxes.size()) {
        DestroyControl(m_Boxes[i + 1]);
        m_Boxes.erase(m_Boxes.begin() + std::ptrdiff_t(i + 1));
    }
}

void CLimitsTool2::AfterRemoval() {
    LayOut();
    update();
    SendMsg(HandleOf(m_pParent), WM_LIMTOOL_CHANGED, 0, 0);
}

void CLimitsTool2::RemoveValue(CPositionEdit* marker) {
    const auto it = std::find(m_Markers.begin(), m_Markers.end(), marker);
    if (it == m_Markers.end())
        return;
    RemoveAt(size_t(it - m_Markers.begin()));
    AfterRemoval();
}

void CLimitsTool2::DeleteSelectedValues() {
    bool removed = false;
    // Runs from the top down because RemoveAt shifts the later entries; the indices still to be
    // visited stay valid. The layout and the parent's message follow once for the whole batch.
    for (size_t i = m_Markers.size(); i-- > 0;)
        if (m_Markers[i]->IsSelected()) {
            RemoveAt(i);
            removed = true;
        }
    if (removed)
        AfterRemoval();
    else
        ShowMessageBox(this, g_strLimitsPack.Msg_LimMustBeSel, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

bool CLimitsTool2::SaveInto(LimitsPack* pack) const {
    if (!pack)
        return false;
    bool complete = true;
    {
        // The inner block releases the lock on the limits before the one on the alarm ids is
        // taken, so the two are not held together.
        QMutexLocker lock(&pack->limits.GetLock());
        pack->limits.RemoveAll();
        for (CPositionEdit* marker : m_Markers) {
            if (!marker) {
                complete = false;
                continue;
            }
            pack->limits.Add(new SDS_DOUBLE(marker->GetValue()));
        }
    }
    QMutexLocker lock(&pack->alarmId.GetLock());
    pack->alarmId.RemoveAll();
    int previous = 0;
    for (CColorCombo_v2* box : m_Boxes) {
        if (!box) {
            complete = false;
            continue;
        }
        // Preset with the state of the zone before it, or 0 for the first, for a box that has no
        // selection to give.
        int id = previous;
        box->GetSelectedId(id);
        pack->alarmId.Add(new SDS_INT(id));
        previous = id;
    }
    return complete;
}

bool CLimitsTool2::SaveToPack() {
    return SaveInto(m_pPack);
}

// Gives a device context outside of painting, drawn on a 1 x 1 offscreen image. It is created on
// first use and kept for the editor's lifetime, which is why ReleaseDC has nothing to free. In
// MeasureContext the painter needs the image and the dc needs the painter, so the order of its
// members matters.
Dc* CLimitsTool2::GetDC() {
    if (!m_pMeasure)
        m_pMeasure = std::make_unique<MeasureContext>();
    return &m_pMeasure->dc;
}

void CLimitsTool2::ReleaseDC(Dc* dc) {
    (void)dc;
}

intptr_t CLimitsTool2::NotifyParent(uintptr_t wParam, intptr_t lParam) {
    return SendMsg(HandleOf(m_pParent), WM_LIMTOOL_CHANGED, wParam, lParam);
}

void CLimitsTool2::paintEvent(QPaintEvent*) {
    const GuiDrawSet& set = GetGuiDrawSet();
    QPainter painter(this);
    Dc dc(painter);
    dc.FillSolidRect({0, 0, width(), height()}, m_Background);
    const COLORREF symbol = RefFromColor(isEnabled() ? set.clrText : set.clrTextDisabled);
    const int n = int(m_Boxes.size());
    RECT zone;
    for (int i = 0; i < n; ++i) {
        GetZoneRect(i, n, zone);
        // The zone covers the lower half, so half its height, counted from the top of the widget,
        // is the middle of the upper half. At a height of 80 the zone is 40 high and the symbol is
        // centred at y = 20.
        const POINT centre{(zone.left + zone.right) / 2, zone.Height() / 2};
        DrawMarkerShape(&dc, 9, centre, 3, symbol, symbol, 1.f);
        DrawMarkerShape(&dc, 2, centre, 12, symbol, symbol, 1.f);
    }
    // The markers and boxes paint over this in the same pass; asking them to repaint from
    // here would only start another pass.
}

void CLimitsTool2::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled())
        return;
    if (event->button() == Qt::LeftButton) {
        AddValue();
    } else if (event->button() == Qt::RightButton) {
        CSubMenu menu(this);
        menu.AppendItem(g_strCommon.Add, kCmdAdd);
        menu.TrackAtCursor();
    }
}

void CLimitsTool2::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled())
        return;
    const uint32_t key = VirtualKeyFromEvent(*event);
    if (key == VK_ADD)
        AddValue();
    else if (key == VK_DELETE)
        DeleteSelectedValues();
    else
        Wnd<QWidget>::keyPressEvent(event);
}

// Receives the Add entry of the right-click menu; false tells the caller that the command was not
// handled here.
bool CLimitsTool2::OnCommand(int id, int code) {
    (void)code;
    if (id != kCmdAdd || !isEnabled())
        return false;
    AddValue();
    return true;
}

// Passes the enabled state on to the boxes and markers, and repaints because the symbols' colour
// depends on it.
void CLimitsTool2::changeEvent(QEvent* event) {
    Wnd<QWidget>::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    for (CColorCombo_v2* box : m_Boxes)
        box->setEnabled(isEnabled());
    for (CPositionEdit* marker : m_Markers)
        marker->setEnabled(isEnabled());
    update();
}

CLimitsTool3::CLimitsTool3(const RECT& rect, I_Db* db, QWidget* parent) : CLimitsTool2(rect, db, parent) {}

// The checks come before DestroyAll, so a failed call leaves the current contents in place. The
// pack is read but not remembered, so saving needs a pack passed to SaveToPack.
bool CLimitsTool3::LoadFromPack(const LimitsPack* pack) {
    if (!pack || !m_pDb)
        return false;
    DestroyAll();
    BuildFromPack(*pack);
    update();
    return true;
}

bool CLimitsTool3::SaveToPack(LimitsPack* pack) const {
    return SaveInto(pack);
}
