// The machine template dialog: the template list, the current template's boxes, its point
// list and the measurement list of the current point, and the template and point buttons.
#include "dialogs/tree/MachTemplateDlg.h"

#include "controls/DlgItemUtils.h"
#include "controls/EditInput.h"
#include "controls/PropLB.h"
#include "controls/TreeHost.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrMachineReport.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>

using namespace platform::ui;

namespace {

// The template list sorts as a sorted list box does: without regard to case.
class TemplateEntry : public QListWidgetItem {
public:
    // The entry carries the template's address as a number and does not own it; TemplateOf turns
    // it back. The template in m_Templates must therefore live as long as its entry.
    TemplateEntry(const QString& text, MachineReport* report) : QListWidgetItem(text) {
        setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(report)));
    }
    // Names equal but for case are ordered by the exact comparison, so that the order stays
    // definite: "Pump" comes before "pump".
    bool operator<(const QListWidgetItem& other) const override {
        const int order = text().compare(other.text(), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : text() < other.text();
    }
};

// A null entry gives a null template, so callers have one result to test.
MachineReport* TemplateOf(const QListWidgetItem* entry) {
    return entry ? reinterpret_cast<MachineReport*>(entry->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// The picture copy beside a template: the picture re-encoded as JPEG. A copy that already is
// the picture is left as it is, so that saving again does not wear it down.
bool CopyPictureAsJpeg(const QString& source, const QString& jpegPath) {
    // canonicalFilePath is empty for a file that does not exist, so two missing files would
    // compare equal. The exists() test rules that out.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(jpegPath).canonicalFilePath() &&
        QFileInfo::exists(jpegPath))
        return true;
    QImageReader reader(source);
    // The picture is read completely before a writer is made, so a source that cannot be read
    // leaves an existing copy alone.
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    QImageWriter writer(jpegPath, "jpg");
    // JPEG stores no transparency, so a picture with an alpha channel is converted first.
    return writer.write(picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_RGB32) : picture);
}

} // namespace

// Buttons and boxes start disabled, apart from IDOK, and UpdateControls enables what the current
// state allows. The two lists are hidden static placeholders that OnInitDialog hands to the
// property lists.
const DialogTemplate* CMachTemplateDlg::Template() {
    constexpr uint32_t kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED;
    constexpr uint32_t kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | WS_DISABLED;
    constexpr uint32_t kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT;
    static constexpr DialogItem kItems[] = {
        {IDC_TEMPLATE_LIST, ControlKind::ListBox, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL,
         7, 7, 106, 288, ""},
        {IDC_PICTURE, ControlKind::Custom, WS_CHILD | WS_VISIBLE, 121, 7, 391, 185, ""},
        {IDC_NAME_LABEL, ControlKind::Static, kLabel, 124, 198, 116, 8, ""},
        {IDC_NAME, ControlKind::Edit, kEdit, 122, 207, 126, 14, ""},
        {IDC_CUSTOMER_LABEL, ControlKind::Static, kLabel, 252, 197, 116, 8, ""},
        {IDC_CUSTOMER, ControlKind::Edit, kEdit, 250, 206, 123, 14, ""},
        {IDC_COMPANY_LABEL, ControlKind::Static, kLabel, 377, 197, 116, 8, ""},
        {IDC_COMPANY, ControlKind::Edit, kEdit, 378, 206, 121, 14, ""},
        {IDC_POINT_LIST, ControlKind::Static, WS_CHILD | SS_LEFT, 114, 206, 170, 135, ""},
        {IDC_MEAS_LIST, ControlKind::Static, WS_CHILD | SS_LEFT, 287, 206, 124, 135, ""},
        {IDC_ADD_POINT, ControlKind::PushButton, kButton, 423, 225, 89, 14, ""},
        {IDC_DELETE_POINT, ControlKind::PushButton, kButton, 424, 244, 88, 14, ""},
        {IDC_CHECK_ALL, ControlKind::PushButton, kButton, 423, 279, 89, 14, ""},
        {IDC_UNCHECK_ALL, ControlKind::PushButton, kButton, 423, 296, 89, 14, ""},
        {IDC_NEW, ControlKind::PushButton, kButton, 7, 297, 106, 14, ""},
        {IDC_DELETE, ControlKind::PushButton, kButton, 7, 314, 106, 14, ""},
        {IDC_IMAGE, ControlKind::PushButton, kButton, 7, 330, 106, 14, ""},
        {IDC_GENERATE, ControlKind::PushButton, kButton, 7, 348, 105, 14, ""},
        {IDOK, ControlKind::PushButton, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 429, 348, 83, 14, ""},
    };
    static constexpr DialogTemplate kTemplate{"", 0, 519, 369, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

BEGIN_MESSAGE_MAP(CMachTemplateDlg, Dialog)
ON_BN_CLICKED(IDC_NEW, OnNew)
ON_BN_CLICKED(IDC_DELETE, OnDelete)
ON_BN_CLICKED(IDC_ADD_POINT, OnAddPoint)
ON_BN_CLICKED(IDC_DELETE_POINT, OnDeletePoints)
ON_BN_CLICKED(IDC_IMAGE, OnImage)
ON_BN_CLICKED(IDC_CHECK_ALL, OnCheckAll)
ON_BN_CLICKED(IDC_UNCHECK_ALL, OnUncheckAll)
ON_BN_CLICKED(IDC_GENERATE, OnGenerateTree)
END_MESSAGE_MAP()

CMachTemplateDlg::CMachTemplateDlg(ITreeHost* tree, QWidget* parent)
    : Dialog(Template(), parent), m_pTree(tree) {}

CMachTemplateDlg::~CMachTemplateDlg() {
    // The template list goes with the dialog's base: its last selection change must not reach
    // the handler of a dialog that is gone.
    if (m_pTemplateList)
        QObject::disconnect(m_pTemplateList, nullptr, this, nullptr);
    // The lists go first: their rows point into the templates, and emptying them must not
    // call back into a dialog that is going.
    for (CPropLB** list : {&m_pPointList, &m_pMeasList}) {
        // Works through pointers to the members, so each member is null once its list is deleted.
        // This happens in the destructor's body, while the templates that the rows point into
        // still exist.
        if (*list) {
            (*list)->selectionModel()->blockSignals(true);
            delete *list;
            *list = nullptr;
        }
    }
}

bool CMachTemplateDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const strMachineReport& s = g_strMachineReport;
    setWindowTitle(s.MachineReportCaption);
    SetDialogItemText(this, IDC_GENERATE, s.GenerateTree);
    SetDialogItemText(this, IDC_NAME_LABEL, s.Name);
    SetDialogItemText(this, IDC_CUSTOMER_LABEL, s.Customer);
    SetDialogItemText(this, IDC_COMPANY_LABEL, s.Company);
    SetDialogItemText(this, IDC_ADD_POINT, s.AddPt);
    SetDialogItemText(this, IDC_DELETE_POINT, s.DeletePt);
    SetDialogItemText(this, IDC_IMAGE, s.SelImg);
    SetDialogItemText(this, IDC_NEW, s.NewReport);
    SetDialogItemText(this, IDC_DELETE, s.DeleteReport);
    SetDialogItemText(this, IDC_CHECK_ALL, s.CheckAll);
    SetDialogItemText(this, IDC_UNCHECK_ALL, s.UncheckAll);
    SetDialogItemText(this, IDOK, g_strCommon.Close);
    m_pName = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME));
    m_pCustomer = qobject_cast<QLineEdit*>(GetDlgItem(IDC_CUSTOMER));
    m_pCompany = qobject_cast<QLineEdit*>(GetDlgItem(IDC_COMPANY));

    // The entries keep raw pointers to these templates. Each template is held by its own smart
    // pointer, so its address stays the same when m_Templates grows.
    m_Templates = ListMachineTemplates();
    m_pTemplateList = qobject_cast<QListWidget*>(GetDlgItem(IDC_TEMPLATE_LIST));
    if (m_pTemplateList) {
        m_pTemplateList->setSortingEnabled(true);
        for (const auto& report : m_Templates)
            m_pTemplateList->addItem(new TemplateEntry(report->GetName(), report.get()));
        // Connected after the filling, so that adding the entries does not run the handler.
        connect(m_pTemplateList, &QListWidget::itemSelectionChanged, this, [this] { OnTemplateSelChange(); });
    }

    // The placeholders overlap the boxes above them: the lists take the room below the boxes,
    // beside each other, down to the dialog's margin.
    const auto placeBelowBoxes = [this](int id, RECT units) {
        QWidget* placeholder = GetDlgItem(id);
        if (!placeholder)
            return placeholder;
        // Turns dialog units into pixels. The numbers below are edges (left, top, right, bottom),
        // unlike the x, y, width and height of the template: the boxes end at 221 at the latest,
        // the lists start at 225 and end at 362, 7 above the dialog's lower edge.
        MapDialogRect(units);
        placeholder->setGeometry(units.ToQRect());
        return placeholder;
    };
    placeBelowBoxes(IDC_POINT_LIST, {116, 225, 284, 362});
    placeBelowBoxes(IDC_MEAS_LIST, {287, 225, 417, 362});
    // Selecting a point changes what the measurement list shows, so this list alone gets a
    // selection handler.
    m_pPointList = new CPropLB(
        this, GetDlgItem(IDC_POINT_LIST), [this](QWidget*) { OnPointListSelChange(); }, {}, 0, true);
    m_pMeasList = new CPropLB(this, GetDlgItem(IDC_MEAS_LIST), {}, {}, 0, true);
    for (CPropLB* list : {m_pPointList, m_pMeasList})
        list->setSelectionMode(QAbstractItemView::SingleSelection);

    // The picture area: a widget of ours in the frame's place, drawn from an image of its size.
    if (QWidget* frame = GetDlgItem(IDC_PICTURE)) {
        m_pPicture = ReplaceDialogControl(frame, new CMachTemplatePicture(this, this));
        // The rectangle is in the picture widget's own coordinates, starting at 0, 0, and the
        // image has the same size with a ratio of 1. The fill is needed because a new QImage holds
        // undefined pixels.
        m_AreaRect = QRect(QPoint(0, 0), m_pPicture->size());
        m_AreaImage = QImage(m_AreaRect.size(), QImage::Format_ARGB32);
        m_AreaImage.setDevicePixelRatio(1);
        m_AreaImage.fill(Qt::white);
    }
    UpdateControls();
    return true;
}

// OK is the Close button here: it goes through OnClose, so the current template is saved before
// the dialog ends.
void CMachTemplateDlg::OnOK() {
    OnClose();
}

// Gives the templates that a save path has to be chosen among. The pointers are borrowed from
// m_Templates and are meant for immediate use.
std::vector<const MachineReport*> CMachTemplateDlg::OtherTemplates(const MachineReport* report) const {
    std::vector<const MachineReport*> others;
    for (const auto& other : m_Templates) {
        if (other.get() != report)
            others.push_back(other.get());
    }
    return others;
}

// --- Refreshing ---

void CMachTemplateDlg::UpdateControls() {
    // Sets the enabled state from the current template, the selected rows and the flags of the
    // current point. It changes no data, so handlers call it after each change.
    const auto enable = [this](int id, bool on) {
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(on);
    };
    const bool current = m_pCurrent != nullptr;
    for (int id : {IDC_NAME, IDC_CUSTOMER, IDC_COMPANY, IDC_ADD_POINT, IDC_IMAGE, IDC_GENERATE})
        enable(id, current);
    std::vector<int> rows;
    if (m_pPointList)
        m_pPointList->GetSelectedRows(rows);
    enable(IDC_DELETE_POINT, !rows.empty());
    enable(IDC_NEW, true);
    enable(IDC_DELETE, m_pTemplateList && !m_pTemplateList->selectedItems().isEmpty());
    // The pointer is null between ClearLists and the next FillMeasurementList, hence the test.
    if (m_pCurrentPoint) {
        const int sum = m_pCurrentPoint->FlagSum();
        // With a sum of 0 just "check all" is offered, with a sum of kFlagCount just "uncheck
        // all", and in between both.
        enable(IDC_UNCHECK_ALL, sum > 0);
        enable(IDC_CHECK_ALL, MachineReport::kFlagCount - sum > 0);
    }
}

// Shows the current template in the boxes, the picture and the lists; without one the boxes are
// emptied. The lists are rebuilt, so a selected point is no longer selected afterwards.
void CMachTemplateDlg::ShowTemplate() {
    if (m_pName)
        m_pName->setText(m_pCurrent ? m_pCurrent->GetName() : QString());
    if (m_pCustomer)
        m_pCustomer->setText(m_pCurrent ? m_pCurrent->m_Customer : QString());
    if (m_pCompany)
        m_pCompany->setText(m_pCurrent ? m_pCurrent->m_Company : QString());
    DrawPicture();
    FillPointList();
}

// Builds the list anew, columns included. m_PointRows gets one point for each row added, in the
// same order, since the handlers go from a row number to its point through it.
void CMachTemplateDlg::FillPointList() {
    if (!m_pPointList)
        return;
    m_pPointList->RemoveAll();
    m_PointRows.clear();
    m_pPointList->InsertColumn(0, g_strMachineReport.Point, 170);
    m_pPointList->InsertColumn(1, g_strMachineReport.Enabled, 70);
    if (m_pCurrent) {
        for (MachineReport::Item* point : m_pCurrent->m_Root.CollectPoints()) {
            m_pPointList->AddRowWithData(point->m_Name, point);
            // The check box is given the address of the point's own flag, so the point must not be
            // deleted while its row exists. A click redraws the picture.
            m_pPointList->AddCheckBox(
                &point->m_bEnabled, 0, [this](QWidget*, void*) { DrawPicture(); }, point);
            m_PointRows.push_back(point);
        }
    }
    // No row is selected in a fresh list, so the measurement list goes back to the defaults.
    FillMeasurementList(nullptr);
}

// Shows the flags of a point or, for null, those of m_Defaults. The defaults can be ticked like a
// point's flags, and OnAddPoint copies them into a point added while none is selected.
void CMachTemplateDlg::FillMeasurementList(MachineReport::Item* point) {
    MachineReport::Item* item = point ? point : &m_Defaults;
    if (m_pMeasList) {
        m_pMeasList->RemoveAll();
        m_pMeasList->InsertColumn(0, g_strMachineReport.Measurement, 140);
        m_pMeasList->InsertColumn(1, QString(), 20);
        for (int flag = 0; flag < MachineReport::kFlagCount; ++flag) {
            m_pMeasList->AddRow(MachineReport::FlagText(flag), 1, 1);
            m_pMeasList->AddCheckBox(
                &item->m_Flags[flag], 0, [this](QWidget*, void*) { UpdateControls(); }, item);
        }
    }
    // Set before UpdateControls, which reads the flags of the current point for the two check
    // buttons.
    m_pCurrentPoint = item;
    UpdateControls();
}

// --- Handlers of the lists ---

void CMachTemplateDlg::OnPointListSelChange() {
    UpdateControls();
    std::vector<int> rows;
    m_pPointList->GetSelectedRows(rows);
    // One row shows its point and no row shows the defaults; with several rows the list stays as
    // it is. The range test covers a row that m_PointRows does not hold.
    if (rows.size() == 1 && rows.front() >= 0 && size_t(rows.front()) < m_PointRows.size())
        FillMeasurementList(m_PointRows[rows.front()]);
    else if (rows.empty())
        FillMeasurementList(nullptr);
}

// Saves the template being left, then switches to the selected one. The save comes first because
// m_pCurrent and the boxes still belong to the old template.
void CMachTemplateDlg::OnTemplateSelChange() {
    if (m_pCurrent)
        SaveTemplate();
    const QList<QListWidgetItem*> selected = m_pTemplateList->selectedItems();
    m_pCurrent = selected.isEmpty() ? nullptr : TemplateOf(selected.front());
    if (m_pCurrent) {
        // The boxes still show the template just left, so a company or customer missing from the
        // new one is taken over from it. Going from one with the company "North" to one without
        // gives the second "North" too. This has to come before ShowTemplate, which overwrites the
        // boxes.
        if (m_pCurrent->m_Company.isEmpty() && m_pCompany)
            m_pCurrent->m_Company = m_pCompany->text();
        if (m_pCurrent->m_Customer.isEmpty() && m_pCustomer)
            m_pCurrent->m_Customer = m_pCustomer->text();
    }
    ShowTemplate();
    UpdateControls();
}

// Takes the boxes into the current template and writes it. An empty company or customer box does
// not erase the stored value; ShowTemplate puts that value back into the box.
bool CMachTemplateDlg::SaveTemplate() {
    if (!m_pCurrent)
        return false;
    if (m_pCompany && !m_pCompany->text().isEmpty())
        m_pCurrent->m_Company = m_pCompany->text();
    if (m_pCustomer && !m_pCustomer->text().isEmpty())
        m_pCurrent->m_Customer = m_pCustomer->text();
    // A failed write shows nothing; the template keeps its file path.
    m_pCurrent->Save(OtherTemplates(m_pCurrent), CopyPictureAsJpeg);
    // Rebuilds the point list as well, so the measurement list returns to the defaults after each
    // save.
    ShowTemplate();
    UpdateControls();
    return true;
}

// --- Templates ---

void CMachTemplateDlg::OnNew() {
    const strMachineReport& s = g_strMachineReport;
    QString name;
    for (;;) {
        if (!PromptForText(this, s.EnterReportName, name, 50))
            return;
        // Case is ignored, so "pump" is refused when "Pump" exists. The question is repeated until
        // the name is free or the user cancels, and nothing has been created up to then.
        bool taken = false;
        for (int row = 0; row < m_pTemplateList->count() && !taken; ++row)
            taken = m_pTemplateList->item(row)->text().compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            break;
        ShowMessageBox(this, s.OneOfReportsHasSameName, g_strCommon.Info, MB_OK | MB_ICONERROR);
    }
    auto report = std::make_unique<MachineReport>();
    report->SetName(name);
    // The raw pointer stays valid when the smart pointer is moved into m_Templates below, since
    // the template itself does not move.
    m_pCurrent = report.get();
    {
        // Selecting the new entry is no user's choice: the template is not switched again.
        const QSignalBlocker blocker(m_pTemplateList);
        auto* entry = new TemplateEntry(name, m_pCurrent);
        m_pTemplateList->addItem(entry);
        m_pTemplateList->clearSelection();
        m_pTemplateList->setCurrentItem(entry);
        entry->setSelected(true);
    }
    m_Templates.push_back(std::move(report));
    // Writes the new template at once. SaveTemplate reads the boxes, which still show the previous
    // template, so the new one starts with the company and customer found there.
    SaveTemplate();
    UpdateControls();
}

// Deletes the selected template with its files after a confirmation. The order matters: first the
// rows that point into the template, then its files, its list entry, and last the template.
void CMachTemplateDlg::OnDelete() {
    const QList<QListWidgetItem*> selected = m_pTemplateList->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem* entry = selected.front();
    MachineReport* report = TemplateOf(entry);
    if (!report)
        return;
    const QString question =
        g_strMachineReport.ConfirmDeletingReport + QStringLiteral("\r\n") + report->GetName();
    if (ShowMessageBox(this, question, g_strCommon.Question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The lists' check boxes point into the template: they go before it.
    ClearLists();
    // Worked out while the template still exists. It is the picture's place for the path a save
    // would choose now, which need not be the path in m_FilePath.
    const QString picture = MachineReport::PicturePathOf(report->SavePathAmong(OtherTemplates(report)));
    // The path is empty for a template that has no file yet. Removing a file that does not exist
    // just returns false, so the results are not looked at.
    if (!report->m_FilePath.isEmpty()) {
        QFile::remove(MachineReport::PicturePathOf(report->m_FilePath));
        QFile::remove(report->m_FilePath);
    }
    QFile::remove(picture);
    // Cleared before the template goes, so that ShowTemplate below does not read it.
    if (m_pCurrent == report)
        m_pCurrent = nullptr;
    {
        // Deleting the selected entry changes the selection. With the signals blocked,
        // OnTemplateSelChange does not run halfway through the deletion, and clearSelection leaves
        // no template chosen.
        const QSignalBlocker blocker(m_pTemplateList);
        delete entry;
        m_pTemplateList->clearSelection();
    }
    // This frees the template, and report must not be used after it. The entry had to go before,
    // since it holds the same address.
    std::erase_if(m_Templates, [report](const auto& owned) { return owned.get() == report; });
    ShowTemplate();
    UpdateControls();
}

// Drops everything that points into points: rows, m_PointRows and the current point. Callers need
// it before they delete points or a template, and refill the lists afterwards.
void CMachTemplateDlg::ClearLists() {
    if (m_pPointList)
        m_pPointList->DeleteAllRows();
    m_PointRows.clear();
    if (m_pMeasList)
        m_pMeasList->DeleteAllRows();
    m_pCurrentPoint = nullptr;
}

// --- Points ---

void CMachTemplateDlg::OnAddPoint() {
    if (!m_pCurrent)
        return;
    const strMachineReport& s = g_strMachineReport;
    // Taken once for both the name check and the choice of a place, as no point is added before
    // the end.
    const std::vector<MachineReport::Item*> points = m_pCurrent->m_Root.CollectPoints();
    QString name;
    for (;;) {
        if (!PromptForText(this, s.EnterPointName, name, 50))
            return;
        // Unlike the names of templates, point names are compared with their case, so "A1" and
        // "a1" can stand together.
        const bool taken =
            std::any_of(points.begin(), points.end(),
                        [&name](const MachineReport::Item* point) { return point->m_Name == name; });
        if (!taken)
            break;
        ShowMessageBox(this, s.RecordAlreadyContainSamePoint, g_strCommon.Info, MB_OK | MB_ICONERROR);
    }
    // The first free place of nine along the diagonal, so that new points do not hide each other.
    double place = 0.5;
    // The places run from 0.5 to 0.9 in steps of 0.05. With points at 0.5 and 0.55 the third try,
    // 0.6, is free and is taken. When all nine are taken, the place stays 0.5.
    for (int i = 0; i < 9; ++i) {
        const double b = 0.5 + 0.05 * i;
        // The exact comparison of doubles works for points placed here, because their m_X came
        // from this same expression.
        const bool taken = std::any_of(points.begin(), points.end(), [b](const MachineReport::Item* point) {
            return point->m_X == b && point->m_Y != 0.0;
        });
        if (!taken) {
            place = b;
            break;
        }
    }
    auto point = std::make_unique<MachineReport::Item>();
    point->m_Name = name;
    point->m_X = point->m_Y = place;
    // The new point starts with the ticks now shown: those of the selected point, or the defaults
    // when none is selected.
    if (m_pCurrentPoint)
        point->m_Flags = m_pCurrentPoint->m_Flags;
    m_pCurrent->m_Root.AddChild(std::move(point));
    DrawPicture();
    FillPointList();
    UpdateControls();
}

// Deletes the selected points after a question that names them all.
void CMachTemplateDlg::OnDeletePoints() {
    if (!m_pCurrent || !m_pPointList)
        return;
    std::vector<int> rows;
    m_pPointList->GetSelectedRows(rows);
    // The points are collected now because ClearLists empties m_PointRows, after which a row
    // number leads nowhere.
    std::vector<MachineReport::Item*> points;
    for (int row : rows) {
        if (row >= 0 && size_t(row) < m_PointRows.size())
            points.push_back(m_PointRows[row]);
    }
    if (points.empty())
        return;
    QString question = g_strMachineReport.ConfirmDeletingFollowingPoint + QStringLiteral("\r\n");
    for (const MachineReport::Item* point : points)
        question += QStringLiteral("\r\n") + point->m_Name;
    if (ShowMessageBox(this, question, g_strCommon.Question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The check boxes point to the enabled mark and the flags inside the points, so the rows go
    // before RemovePoint does its work.
    ClearLists();
    for (const MachineReport::Item* point : points)
        m_pCurrent->m_Root.RemovePoint(point);
    DrawPicture();
    FillPointList();
    UpdateControls();
}

void CMachTemplateDlg::OnImage() {
    if (!m_pCurrent)
        return;
    QString path;
    // The filter is a row of pairs, a shown text and its patterns, divided by bars and closed by
    // two of them.
    const QString filter = QStringLiteral("(*.jpg; *.jpeg; *.png)|*.jpg;*.jpeg;*.png|(*.*)|*.*||");
    if (!ShowOpenFileDialog(this, QString(), filter, QString(), path, GetReportTemplatesFolder()))
        return;
    // Just the path is kept here. The JPEG copy beside the template is made with the next save,
    // for which SaveTemplate passes CopyPictureAsJpeg.
    m_pCurrent->m_Image = path;
    DrawPicture();
    FillPointList();
    UpdateControls();
}

// Sets each flag of the current point, or of the defaults when no point is selected. The values
// change without a click in the list, so the rows are redrawn here and UpdateControls is called
// directly.
void CMachTemplateDlg::SetAllFlags(int32_t value) {
    if (m_pCurrentPoint) {
        m_pCurrentPoint->m_Flags.fill(value);
        if (m_pMeasList)
            m_pMeasList->RedrawAllRows();
    }
    UpdateControls();
}

void CMachTemplateDlg::OnCheckAll() {
    SetAllFlags(1);
}

void CMachTemplateDlg::OnUncheckAll() {
    SetAllFlags(0);
}

// Saves while the boxes can still be read, then ends the dialog. Without a current template
// SaveTemplate does nothing and the dialog closes all the same.
void CMachTemplateDlg::OnClose() {
    SaveTemplate();
    EndDialog(IDOK);
}

// Makes the folder if it is missing, before the dialog opens and lists the templates. A null tree
// is allowed and gives a dialog without a parent.
bool ShowMachineTemplateDlg(ITreeHost* tree) {
    const QString folder = GetMachineReportsFolder();
    if (!PathExists(folder))
        CreateFolderForEveryone(folder);
    CMachTemplateDlg dialog(tree, tree ? tree->GetHostWidget() : nullptr);
    return dialog.DoModal() == IDOK;
}
