// The chooser of bearings from the user bearing library.
#include "dialogs/tree/BearingImportDlg.h"

#include "controls/ListColourSet.h"
#include "controls/ListSelection.h"
#include "controls/ZebraList.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ValueText.h"
#include "core/texts/StrBearings.h"
#include "core/texts/StrBearingsDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeDlg.h"
#include "database/I_Db.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QTextStream>
#include <QTreeWidget>

#include <atomic>

using namespace platform::ui;

namespace {

// Set and read atomically, so a reader can be registered while another thread asks for it. The
// pointer does not own the reader.
std::atomic<IBearingLibraryReader*> g_BearingLibraryReader{nullptr};

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

} // namespace

void SetBearingLibraryReader(IBearingLibraryReader* reader) {
    g_BearingLibraryReader.store(reader);
}

IBearingLibraryReader* GetBearingLibraryReader() {
    return g_BearingLibraryReader.load();
}

QString GetUserBearingLibraryPath() {
    return GetDataFolder() + QStringLiteral("/UserBearings.lbr");
}

// A file that cannot be opened leaves the caller's vector as it was; once open, the vector is
// emptied and holds just this file's bearings. One bad line costs that one bearing, not the rest
// of the file.
bool ReadUserBearingFile(const QString& path, std::vector<BearingRec>& bearings) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bearings.clear();
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(';'));
        BearingRec b;
        b.Name = fields.front().trimmed();
        // Field i of the line goes to numbers[i - 1], so this order is the column order of the
        // file. given[] runs in parallel and tells a number that was written from one left blank.
        double* numbers[8] = {&b.NB, &b.BD, &b.PD, &b.CA, &b.FTF, &b.BSF, &b.BPFO, &b.BPFI};
        bool given[8] = {};
        // Nine fields are the name and eight numbers. A longer line is refused here, which also
        // keeps i - 1 inside the two arrays.
        bool valid = !b.Name.isEmpty() && fields.size() <= 9;
        // The loop ends at the first number that does not parse, because valid is then false and
        // the line is dropped below.
        for (qsizetype i = 1; valid && i < fields.size(); ++i) {
            const QString text = fields[i].trimmed();
            if (text.isEmpty())
                continue;
            *numbers[i - 1] = QLocale::c().toDouble(text, &valid);
            given[i - 1] = valid;
        }
        // The fourth number, CA, may be left out of a geometry. The orders count just when all
        // four are there.
        const bool geometry = given[0] && given[1] && given[2];
        const bool orders = given[4] && given[5] && given[6] && given[7];
        if (!valid || (!geometry && !orders))
            continue;
        // Geometry wins when a line gives both forms. "A;9;7.9;39" sets given[0] to given[2] and
        // gets Ver 0; "A;;;;;0.4;2.3;3.6;5.4" sets given[4] to given[7] and gets Ver 1. Ver is set
        // before ComputeBearingFactors gets the record, and the list later reads its lowest bit to
        // choose the columns to show.
        b.Ver = geometry ? 0 : 1;
        ComputeBearingFactors(&b);
        bearings.push_back(b);
    }
    return true;
}

const DialogTemplate* BearingImportDlg::Template() {
    static constexpr DialogItem kItems[] = {
        {IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 420, 180, ""},
        {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 310, 194, 55, 14, "OK"},
        {IDCANCEL, ControlKind::PushButton, kTab, 372, 194, 55, 14, "Cancel"},
    };
    // Static, since the base dialog gets a pointer to it that must outlast this call. The button
    // texts are replaced in OnInitDialog.
    static constexpr DialogTemplate kTemplate{"", 0, 434, 215, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

// The library bearings come first and those of the file after them. Both lists are copied, so the
// caller's vectors may go once the dialog is built. A null checkList turns the check off whatever
// the flag says.
BearingImportDlg::BearingImportDlg(const QString& path, const QString& caption, QWidget* parent,
                                   const std::vector<BearingRec>* checkList, bool check,
                                   const std::vector<BearingRec>& library)
    : Dialog(Template(), parent), m_Caption(caption), m_Library(library), m_bCheck(check && checkList) {
    if (checkList)
        m_CheckList = *checkList;
    // Read into a vector of its own, so that whatever a failed read left behind does not get into
    // the library.
    std::vector<BearingRec> fromFile;
    IBearingLibraryReader* reader = GetBearingLibraryReader();
    if (FileExists(path) &&
        (reader ? reader->ReadBearingLibrary(path, fromFile) : ReadUserBearingFile(path, fromFile)))
        m_Library.insert(m_Library.end(), fromFile.begin(), fromFile.end());
}

// Returns false after giving the focus to the list, the usual sign of a dialog procedure that the
// focus is already placed.
bool BearingImportDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    SetWindowTextOf(GetDlgItem(IDOK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDCANCEL), g_strCommon.Cancel);
    // The placeholder is replaced and the columns are set up once; a further call just refills the
    // rows.
    if (!m_pList) {
        m_pList = ReplaceDialogControl(GetDlgItem(IDC_LIST), new CListColourSetCtrl);
        if (!m_pList)
            return true;
        // The name column takes a fifth of the width and the eight numbers share the rest. A
        // control 630 wide gives w = 600, a name column of 120 and eight columns of 60. resize()
        // keeps the first element and gives its value to the new ones.
        const int w = m_pList->width() - 30;
        std::vector<int> widths{w / 5};
        widths.resize(9, (w - w / 5) / 8);
        m_pList->SetUpColumns({g_strBearingsDlg.name, g_strBearingsDlg.NB, g_strBearingsDlg.BD,
                               g_strBearingsDlg.PD, g_strBearingsDlg.CA, g_strBearingsDlg.FTF,
                               g_strBearingsDlg.BSF, g_strBearingsDlg.BPFO, g_strBearingsDlg.BPFI},
                              widths);
    }
    m_pList->setUpdatesEnabled(false);
    m_pList->clear();
    const int prec = g_UserGlobalSettings.ValPrec;
    // Rows are added in the order of m_Library, and OnOK uses the row number as index into it.
    // Sorting the list would make it return other bearings than those selected.
    for (const BearingRec& b : m_Library) {
        auto* item = new QTreeWidgetItem(m_pList);
        // A bearing given by its orders shows the "none" text in the four geometry columns instead
        // of its stored values.
        const bool byFrequencies = b.Ver & 1;
        item->setText(0, b.Name);
        item->setToolTip(0, b.Name);
        const double geometry[] = {b.NB, b.BD, b.PD, b.CA};
        for (int c = 0; c < 4; ++c)
            item->setText(1 + c, byFrequencies ? g_strCommon.None : FormatValueText(geometry[c], prec));
        const double orders[] = {b.FTF, b.BSF, b.BPFO, b.BPFI};
        for (int c = 0; c < 4; ++c)
            item->setText(5 + c, FormatValueText(orders[c], prec));
    }
    // The names are read whole; the list scrolls sideways to the numbers when it must.
    const int share = m_pList->columnWidth(0);
    // Fitting to the contents could make the column narrower than its share, so the wider of the
    // two is kept.
    m_pList->resizeColumnToContents(0);
    m_pList->setColumnWidth(0, std::max(share, m_pList->columnWidth(0)));
    m_pList->setUpdatesEnabled(true);
    m_pList->setFocus(Qt::OtherFocusReason);
    return false;
}

// Turns the selected rows into bearings and closes, unless a name clashes. With nothing selected
// the dialog closes with an empty choice.
void BearingImportDlg::OnOK() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    std::vector<BearingRec> chosen;
    QStringList existing;
    for (const int row : rows) {
        if (row < 0 || row >= int(m_Library.size()))
            continue;
        const BearingRec& b = m_Library[size_t(row)];
        // Names are compared exactly, case included. The loop goes on after a clash, so that the
        // message can list all the clashing names at once.
        if (m_bCheck && std::any_of(m_CheckList.begin(), m_CheckList.end(),
                                    [&b](const BearingRec& own) { return own.Name == b.Name; }))
            existing.push_back(b.Name);
        chosen.push_back(b);
    }
    if (!existing.isEmpty()) {
        ShowMessageBox(this,
                       FormatString(g_strTreeDlg.MsgBearingsAlreadyExist, existing.join(QLatin1Char('\n'))),
                       g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    // Set after the check, so a refused OK leaves the earlier m_Chosen in place.
    m_Chosen = std::move(chosen);
    EndDialog(IDOK);
}

bool ChooseLibraryBearings(QWidget* parent, I_Db* db, const std::vector<BearingRec>* checkList, bool check,
                           std::vector<BearingRec>& chosen) {
    // Emptied first, so that each return of false leaves the caller with no bearings.
    chosen.clear();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Override cursors are stacked, so each one set needs one restore; the destructor gives it on
    // all the ways out.
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;
    std::vector<BearingRec> library;
    // Without a database, or when its read fails, the library stays empty here and the file alone
    // can still fill the dialog.
    if (db && db->ReadBearings())
        library = db->GetBearingLibrary();
    // A chosen bearing becomes an item's own row: the library's ids stay behind.
    for (BearingRec& b : library)
        b.Id = 0;
    BearingImportDlg dlg(GetUserBearingLibraryPath(), g_strBearings.WndCptBSett, parent, checkList, check,
                         library);
    // Asked before DoModal, so the user gets a message instead of an empty list.
    if (!dlg.HasLibrary()) {
        ShowMessageBox(parent, g_strTreeDlg.MsgUsrBearingsIsEmpty, g_strCommon.Info,
                       MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (dlg.DoModal() != IDOK)
        return false;
    chosen = dlg.GetBearings();
    return true;
}
