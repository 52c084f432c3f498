/*
 * Shows the thermal images stored for one cell as a false-colour picture, a photo or both.
 * Creation loads the record list and selects the last record; the cursor and the arrow keys then
 * change the record or image index. An update turns that index into a loaded item, corrected
 * temperatures and pixel colours, which the painters read back through the image source interface.
 * The image items, temperatures and pixels are shared with the worker, so the interactive handlers
 * finish a pending update before they change the selection, the graph type or the emissivity.
 */
#include "graphs/windows/GraphWnd_Thermo.h"

#include "controls/EditInput.h"
#include "controls/GraphStyleSet.h"
#include "controls/SimpleMenu.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrPageItems.h"
#include "database/I_Db.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/painters/GraphJpeg.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/Dc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>
#include <QPainter>

#include <cmath>

using platform::ui::Dc;

namespace {

// WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPainterStyle = platform::ui::WS_CHILD | platform::ui::WS_VISIBLE | 0x02000000u;

// Zero must fail because the correction divides by the emissivity. NaN fails too, since both
// comparisons are false for it.
bool IsValidEmissivity(double e) {
    return e > 0 && e <= 1;
}

} // namespace

// The window works on the first cell of the parameters. If the parameters, the database or that
// entry is missing, m_pCell stays null and the record list stays empty.
GraphWnd_Thermo::GraphWnd_Thermo(GraphParams* params, I_Db* db) : GraphWnd_Empty(params, db) {
    cursorBar = std::make_unique<CCursorbar>();
    if (!params || !db)
        return;
    // The lock covers both the count test and the access to the first entry, so the list cannot
    // shrink between the two.
    QMutexLocker guard(&params->Cells.GetLock());
    if (params->Cells.GetCount() > 0 && params->Cells[0])
        m_pCell = db->FindCell(params->Cells[0]->DataCellId);
}

GraphWnd_Thermo::~GraphWnd_Thermo() {
    // The worker reads the painters and the loaded images: it ends before they go.
    EndWorker();
    // A virtual call from the base destructor would no longer reach this class, so its painters
    // have to be deleted here.
    DestroyPainters();
}

// The unchecked cast holds because the constructor puts a CCursorbar into cursorBar. Storing
// another type there would make it undefined behaviour.
CCursorbar* GraphWnd_Thermo::GetCursorbar() const {
    return static_cast<CCursorbar*>(cursorBar.get());
}

GraphView* GraphWnd_Thermo::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

int GraphWnd_Thermo::OnCreate() {
    if (m_pCell)
        m_pCell->LoadBinaryItemList(m_Records);
    // The last record is shown first: with five records the index is 4. Without records it stays
    // at -1, which GetCurrentThermalRecord answers with null.
    if (!m_Records.empty())
        m_CurrentRecord = int(m_Records.size()) - 1;
    const int result = IGraphWnd::OnCreate();
    {
        // The bar needs a drawing context while the window is not being painted, so a one-pixel
        // image supplies it. The painter is declared after the image and therefore ends before the
        // image goes.
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter painter(&scratch);
        Dc dc(painter);
        GetCursorbar()->Create(this, &dc);
    }
    // The painters come after the cursor bar, because GetPainterRects takes the bar's height off
    // the area only once the bar exists.
    CreatePainters();
    PostRefresh();
    return result;
}

void GraphWnd_Thermo::paintEvent(QPaintEvent*) {
    OnNcPaint();
}

// ======== Painters ========

std::vector<IGraph*> GraphWnd_Thermo::Painters() const {
    std::vector<IGraph*> list;
    if (m_pThermo)
        list.push_back(m_pThermo);
    if (m_pPhoto)
        list.push_back(m_pPhoto);
    return list;
}

void GraphWnd_Thermo::GetPainterRects(QRect& thermo, QRect& photo) {
    // The area below the cursor bar goes to one painter for types 1 and 2 and is split in two for
    // type 3. A rectangle left empty means that its painter has no place in this type.
    const RECT client = GetClientRect();
    RECT area = client;
    if (cursorBar && cursorBar->Exists())
        area.top += cursorBar->GetHeight();
    thermo = photo = QRect();
    switch (GetGraphType()) {
    case 2:
        photo = ClientToWidget(area.ToQRect());
        break;
    case 3: {
        std::vector<RECT> halves;
        SplitRectIntoAreas(2, area, halves, 0);
        if (halves.size() == 2) {
            thermo = ClientToWidget(halves[0].ToQRect());
            photo = ClientToWidget(halves[1].ToQRect());
        }
        break;
    }
    default:
        thermo = ClientToWidget(area.ToQRect());
        break;
    }
}

void GraphWnd_Thermo::CreatePainters() {
    // Type 1 creates the thermal painter, type 2 the photo painter and type 3 both. The old
    // painters go first, so the method can be called again after each change of type.
    DestroyPainters();
    QRect thermo, photo;
    GetPainterRects(thermo, photo);
    const int type = GetGraphType();
    if (type != 2) {
        m_pThermo = new CGraphThermo(this, 1, this);
        m_pThermo->SetAbortFlag(&abortRequested);
        m_pThermo->Create(this, RECT::FromQRect(thermo), kPainterStyle, 1);
    }
    if (type != 1) {
        m_pPhoto = new CGraphJpeg(this, 2, this);
        m_pPhoto->SetAbortFlag(&abortRequested);
        m_pPhoto->Create(this, RECT::FromQRect(photo), kPainterStyle, 2);
    }
    // A type change has emptied the bar beforehand, so this call gives it the items that fit the
    // new type.
    FillCursorBar();
}

void GraphWnd_Thermo::DestroyPainters() {
    activePainter = nullptr;
    // Painters() returns a copy of the pointers, so the loop does not depend on the two members.
    // They are set to null afterwards, which makes a second call harmless.
    for (IGraph* painter : Painters()) {
        painter->DestroyWindow();
        delete painter;
    }
    m_pThermo = nullptr;
    m_pPhoto = nullptr;
}

IGraph* GraphWnd_Thermo::GetActivePainter() {
    return m_pThermo;
}

void GraphWnd_Thermo::OnSize(int type, int cx, int cy) {
    GraphWnd_Empty::OnSize(type, cx, cy);
    // The worker may still be drawing with the old sizes, so its update ends before the painters
    // are moved.
    WaitForPendingUpdate();
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    QRect thermo, photo;
    GetPainterRects(thermo, photo);
    if (m_pThermo)
        m_pThermo->setGeometry(thermo);
    if (m_pPhoto)
        m_pPhoto->setGeometry(photo);
    TryRequestUpdate(4);
}

void GraphWnd_Thermo::RefreshPainters(bool now) {
    for (IGraph* painter : Painters())
        painter->RefreshNowOrLater(now);
}

// ======== Update levels ========

int GraphWnd_Thermo::AssignPainterData() {
    if (m_CurrentRecord != m_LoadedRecord) {
        // m_pCurrentItem points into m_LoadedItems, so it is dropped before the vector is cleared
        // and would otherwise dangle.
        m_pCurrentItem = nullptr;
        m_LoadedItems.clear();
        m_LoadedRecord = -1;
        if (m_CurrentRecord >= 0 && m_CurrentRecord < int(m_Records.size()))
            LoadThermalImageItems(m_pCell, m_Records[size_t(m_CurrentRecord)], m_LoadedItems);
        // The record counts as loaded only if it delivered images. After an empty result
        // m_LoadedRecord stays -1, and the next pass tries to load again.
        if (!m_LoadedItems.empty())
            m_LoadedRecord = m_CurrentRecord;
    }
    if (!m_LoadedItems.empty()) {
        // The index starts at -1 and may also exceed the images of a newly chosen record. With two
        // images, -1 becomes 0 and 4 becomes 1.
        m_CurrentImage = std::clamp(m_CurrentImage, 0, int(m_LoadedItems.size()) - 1);
        m_pCurrentItem = &m_LoadedItems[size_t(m_CurrentImage)];
        ComputeTemperatures();
    }
    for (IGraph* painter : Painters())
        painter->SetNoData(!m_pCurrentItem);
    return 1;
}

int GraphWnd_Thermo::DrawPainters() {
    // Types 1 and 2 pass on whether their painter succeeded. Type 3 returns 1 whatever the two
    // painters report, so one failing does not stop the other.
    switch (GetGraphType()) {
    case 2:
        return m_pPhoto && m_pPhoto->DrawContent() ? 1 : 0;
    case 3: {
        if (m_pThermo)
            m_pThermo->DrawContent();
        if (m_pPhoto)
            m_pPhoto->DrawContent();
        return 1;
    }
    default:
        return m_pThermo && m_pThermo->DrawContent() ? 1 : 0;
    }
}

void GraphWnd_Thermo::DrawPainterOverlays() {
    for (IGraph* painter : Painters())
        painter->RedrawOverlays();
}

// ======== Temperatures ========

double GraphWnd_Thermo::GetEmissivity() {
    // The fallback is written into the view, so later calls find a valid value there and a later
    // change of the setting no longer affects this graph. Without view parameters it is worked out
    // anew on each call.
    GraphView* view = GetViewParams();
    if (view && IsValidEmissivity(view->Emissivity))
        return view->Emissivity;
    const double setting = g_UserGlobalSettings.Emissivity;
    const double e = IsValidEmissivity(setting) ? setting : 1.0;
    if (view)
        view->Emissivity = e;
    return e;
}

void GraphWnd_Thermo::ComputeTemperatures() {
    // The limits start reversed so that the first temperature replaces both. Without a current
    // item they stay reversed and the temperature list is empty.
    m_MinTemp = FLT_MAX;
    m_MaxTemp = -FLT_MAX;
    double factor = 1, offset = 0;
    if (!k220::GetUnitConversion(k220::UnitKelvin, m_DisplayUnit, factor, offset)) {
        factor = 1;
        offset = 0;
    }
    // Radiated power grows with the fourth power of the absolute temperature, hence the exponent
    // 0.25. The correction must multiply the kelvin value before the offset is added: at
    // emissivity 0.95 it is about 1.0129, so 300 K becomes 303.87 K, or 30.7 degrees with an
    // offset of -273.15.
    const double correction = std::pow(1.0 / GetEmissivity(), 0.25);
    m_Temperatures.clear();
    if (m_pCurrentItem) {
        m_Temperatures.reserve(m_pCurrentItem->temperatures.size());
        for (float kelvin : m_pCurrentItem->temperatures) {
            const float t = DoubleToFloatSafe(correction * factor * kelvin + offset);
            m_Temperatures.push_back(t);
            m_MinTemp = std::min(m_MinTemp, t);
            m_MaxTemp = std::max(m_MaxTemp, t);
        }
    }
    CColorTransform colors;
    if (!colors.SetPalette(g_UserGlobalSettings.GradZClrs, m_MaxTemp, m_MinTemp))
        return;
    m_Pixels.resize(m_Temperatures.size());
    for (size_t i = 0; i < m_Temperatures.size(); ++i) {
        // For example, the colour 0x00336699 has red 0x99, green 0x66 and blue 0x33 and becomes
        // the opaque pixel 0xFF996633.
        const COLORREF c = colors.ColorAt(m_Temperatures[i]);
        // COLORREF is red, green, blue from the low byte: the pixel wants blue lowest.
        m_Pixels[i] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
}

void GraphWnd_Thermo::SetThermalReadout(const QString& text) {
    // The cursor bar reads the text on the GUI thread: it is set there.
    QMetaObject::invokeMethod(this, [this, text] {
        // The bar item holds the address of m_Readout, so the member is changed in place and
        // UpdateItems then shows the new text.
        m_Readout = text;
        if (CCursorbar* bar = GetCursorbar(); bar && bar->Exists())
            bar->UpdateItems();
    });
}

const ThermalImageRecord* GraphWnd_Thermo::GetCurrentThermalRecord() const {
    if (m_CurrentRecord < 0 || m_CurrentRecord >= int(m_Records.size()))
        return nullptr;
    return &m_Records[size_t(m_CurrentRecord)];
}

// ======== Cursor, caption, cursor bar ========

void GraphWnd_Thermo::SetCursorValue(double x) {
    // Picks the record nearest in time by a linear search, so the records need not be sorted. A
    // tie keeps the earlier index: with records at 1000 and 2000, 1500 selects the first and 1600
    // the second. Without records the index becomes -1.
    FinishPendingUpdate();
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < int(m_Records.size()); ++i) {
        const double distance = std::fabs(m_Records[size_t(i)].time - x);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    m_CurrentRecord = best;
    // The old item no longer belongs to the selected record. AssignPainterData sets the pointer
    // again during the requested update.
    m_pCurrentItem = nullptr;
    PostRefresh();
    if (CCursorbar* bar = GetCursorbar())
        bar->RemoveAllItems();
    TryRequestUpdate(2);
}

bool GraphWnd_Thermo::GetCursorValue(double* out) const {
    const ThermalImageRecord* record = GetCurrentThermalRecord();
    if (!record || !out)
        return false;
    *out = record->time;
    return true;
}

int GraphWnd_Thermo::FillCursorBar() {
    CCursorbar* bar = GetCursorbar();
    if (!bar || !bar->Exists())
        return 0;
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        bar->RemoveAllItems();
    }
    // Existing items are kept, so repeated calls do not add the readout twice. Callers that need
    // other items empty the bar or set cursorBarRebuild first.
    if (bar->HasItems())
        return 0;
    if (GetGraphType() == 2)
        return 1;
    // The item is given the addresses of two members, which have to stay in place as long as the
    // bar shows it.
    bar->AddStaticItem(&m_Readout, &m_DisplayUnit);
    return 1;
}

void GraphWnd_Thermo::GetCaptionTexts(QString* title, QString* subtitle) {
    // Without a cell both texts keep what the caller put in; PaintTo relies on this to fall back
    // to titleText.
    if (!m_pCell)
        return;
    if (title)
        *title = GetTreeItemPath(m_pCell, false);
    if (subtitle) {
        subtitle->clear();
        if (const ThermalImageRecord* record = GetCurrentThermalRecord())
            *subtitle = FormatMsTime(record->time, false);
    }
}

void GraphWnd_Thermo::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    // The second value of each entry is the view number that GetGraphType returns and the context
    // menu compares for its check mark.
    items.push_back({g_strGraphViewType.Thermo, 1, ID_VIEW_THERMO, 29});
    items.push_back({g_strGraphViewType.Photo, 2, ID_VIEW_PHOTO, 29});
    items.push_back({g_strGraphViewType.ThermoPlusPhoto, 3, ID_VIEW_THERMO_PHOTO, 29});
}

int GraphWnd_Thermo::GetGraphType() {
    GraphView* view = GetViewParams();
    const int type = view ? view->ViewType : 1;
    return type >= 1 && type <= 3 ? type : 1;
}

// ======== Keys, menu, commands ========

void GraphWnd_Thermo::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph*) {
    if (key != platform::ui::VK_UP && key != platform::ui::VK_DOWN)
        return;
    FinishPendingUpdate();
    const int records = int(m_Records.size());
    // Down goes through the images of the loaded record before it moves to the next record, and Up
    // does the reverse. With two images and index 0, the first Down selects image 1 and the second
    // moves on a record, if there is one.
    if (key == platform::ui::VK_DOWN) {
        if (m_CurrentImage + 1 < int(m_LoadedItems.size()))
            ++m_CurrentImage;
        else if (m_CurrentRecord < records - 1)
            ++m_CurrentRecord;
    } else {
        if (m_CurrentImage > 0)
            --m_CurrentImage;
        else if (m_CurrentRecord > 0)
            --m_CurrentRecord;
    }
    AssignPainterData();
    // AssignPainterData computes temperatures only when images were loaded. This call also clears
    // the old values when the new record has none.
    ComputeTemperatures();
    NotifyCursorChanged();
    PostRefresh();
    TryRequestUpdate(2);
}

void GraphWnd_Thermo::OnPainterContextMenu(uint32_t, POINT, IGraph*, IMovable*) {
    CSubMenu menu(this);
    CSubMenu types(this);
    std::vector<GraphViewTypeItem> items;
    GetViewTypeItems(items);
    const int current = GetGraphType();
    for (const GraphViewTypeItem& item : items)
        types.AppendItem(item.text, item.command, 1, 1, item.view == current);
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &types);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.Emissivity, ID_EMISSIVITY);
    menu.AppendSeparator();
    CSubMenu position(this);
    AddZOrderMenu(&position);
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
}

void GraphWnd_Thermo::SetGraphType(int type) {
    if (type == GetGraphType())
        return;
    // The worker reads the type and the painters, so its update ends before either changes.
    FinishPendingUpdate();
    if (GraphView* view = GetViewParams())
        view->ViewType = type;
    // FillCursorBar leaves a filled bar alone, so without this the temperature readout would
    // remain in the photo view.
    if (CCursorbar* bar = GetCursorbar(); bar && bar->Exists())
        bar->RemoveAllItems();
    CreatePainters();
    RefreshPainters(true);
    TryRequestUpdate(2);
}

void GraphWnd_Thermo::EditEmissivity() {
    // Each round starts from the emissivity in force, so a rejected entry is not offered again.
    // Cancel leaves without any change.
    while (true) {
        QString text = FormatValueText(GetEmissivity(), 10);
        if (!PromptForText(this, g_strCommon.Emissivity, text, 50))
            return;
        double value = 0;
        if (ParseDoubleText(text, value) && IsValidEmissivity(value)) {
            FinishPendingUpdate();
            if (GraphView* view = GetViewParams())
                view->Emissivity = value;
            ComputeTemperatures();
            RefreshPainters(true);
            TryRequestUpdate(2);
            return;
        }
        ShowMessageBox(g_strCommon.msgInvalidVal, g_strCommon.Emissivity, platform::ui::MB_ICONWARNING);
    }
}

bool GraphWnd_Thermo::OnCommand(int id, int code) {
    switch (id) {
    case ID_VIEW_THERMO:
        SetGraphType(1);
        break;
    case ID_VIEW_PHOTO:
        SetGraphType(2);
        break;
    case ID_VIEW_THERMO_PHOTO:
        SetGraphType(3);
        break;
    case ID_EMISSIVITY:
        EditEmissivity();
        break;
    default:
        break;
    }
    // The base class gets the command too, including the four handled above.
    return IGraphWnd::OnCommand(id, code);
}

// ======== Image output ========

bool GraphWnd_Thermo::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int) {
    // The caption is complete before the first return, so a caller can pass a null context just to
    // get the text.
    QString title = titleText;
    QString subtitle;
    GetCaptionTexts(&title, &subtitle);
    caption = subtitle.isEmpty() ? title : title + QStringLiteral("    ") + subtitle;
    if (!dc)
        return false;
    const RECT client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return false;
    // The window is drawn at its screen size and then stretched to the target, so the proportions
    // follow the target rectangle.
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    image.fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    {
        QPainter painter(&image);
        Dc imageDc(painter);
        // The painters as the screen shows them, below the cursor bar's band.
        QRect thermo, photo;
        // The rectangles start below the cursor bar, so its band keeps the background colour. They
        // are in widget coordinates and are moved back by the client origin for the image.
        GetPainterRects(thermo, photo);
        const QPoint origin = GetClientOrigin();
        for (auto [painter, rect] : {std::pair<IGraph*, QRect>{m_pThermo, thermo}, {m_pPhoto, photo}}) {
            if (!painter || rect.isEmpty())
                continue;
            const RECT r = RECT::FromQRect(rect.translated(-origin));
            painter->RenderToDC(&imageDc, &r);
        }
    }
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), image, 0, 0, image.width(),
                   image.height());
    TryRequestUpdate(4);
    return true;
}
