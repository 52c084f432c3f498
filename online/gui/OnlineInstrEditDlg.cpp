#include "online/gui/OnlineInstrEditDlg.h"

#include "controls/DlgItemUtils.h"
#include "controls/FloatingEditors.h"
#include "controls/PropLB.h"
#include "core/CLocaleNumbers.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/IOnlineUnit.h"
#include "online/gui/OnlineInstrumentsDlg.h"
#include "settings/UserGlobalSettings.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

using namespace platform::ui;

namespace {

constexpr int IDC_NETID_LABEL = 1555;
constexpr int IDC_NETID = 1557;
constexpr int IDC_NAME_LABEL = 1554;
constexpr int IDC_NAME = 1343;
constexpr int IDC_COMMENT_LABEL = 1556;
constexpr int IDC_COMMENT = 1558;
constexpr int IDC_PROPERTIES = 1026;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems568[] = {
    {IDC_NETID_LABEL, ControlKind::Static, kShown, 7, 7, 140, 8, "Net ID:"},
    {IDC_NETID, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 17, 141, 14, ""},
    {IDC_NAME_LABEL, ControlKind::Static, kShown, 157, 7, 93, 8, "Name:"},
    {IDC_NAME, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 157, 17, 93, 14, ""},
    {IDC_COMMENT_LABEL, ControlKind::Static, kShown, 7, 37, 62, 8, "Comment:"},
    {IDC_COMMENT, ControlKind::Edit, kTab | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL, 7, 47, 243, 39, ""},
    // Beneath the comment box, which ends at 86.
    {IDC_PROPERTIES, ControlKind::Custom, WS_CHILD, 5, 90, 243, 87, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 147, 184, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 200, 184, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate568{"", 0, 257, 205, "MS Shell Dlg", 8, kItems568};

QString DecimalOrEmpty(int value, bool emptyForZero) {
    return emptyForZero && value <= 0 ? QString() : QString::number(value);
}

// The decimal number that starts the text once blanks and the user's thousands separator are
// gone; 0 when it does not start with one.
int32_t LeadingInt(QString text) {
    text.remove(QLatin1Char(' '));
    const QString thousands = GetLocaleThousandSeparator();
    if (!thousands.isEmpty())
        text.remove(thousands);
    return CLocaleStrtol32(text);
}

QString BoxText(QWidget* box) {
    if (auto* multi = qobject_cast<QPlainTextEdit*>(box))
        return multi->toPlainText();
    return GetWindowTextOf(box);
}

void SelectAllAndFocus(QWidget* box) {
    if (!box)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->selectAll();
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(box))
        multi->selectAll();
    box->setFocus(Qt::OtherFocusReason);
}

bool IsAsciiDigits(const QString& text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

bool ParseNonNegativeInt(const QString& text, int32_t& out) {
    int32_t value = 0;
    if (!ParseIntText(text, value) || value < 0) {
        out = 0;
        return false;
    }
    out = value;
    return true;
}

OnlineInstrEditDlg::OnlineInstrEditDlg(int unitType, COnlineInstrumentsDlg* parentDlg, const QString& caption,
                                       QWidget* parent)
    : Dialog(&kTemplate568, parent), m_strCaption(caption), m_bAddMode(true), m_pParentDlg(parentDlg),
      m_nUnitType(unitType) {}

OnlineInstrEditDlg::OnlineInstrEditDlg(int unitType, const QString& name, const QString& netId,
                                       const QString& comment, int rdpPort, int enabled, int mpxEnabled,
                                       int dataLoggerMode, int mpxTime, int mpxTrigTout, int extLog,
                                       COnlineInstrumentsDlg* parentDlg, const QString& caption,
                                       QWidget* parent)
    : Dialog(&kTemplate568, parent), m_strCaption(caption), m_bAddMode(false), m_pParentDlg(parentDlg),
      m_nUnitType(unitType), m_strName(name), m_strNetId(netId), m_strComment(comment), m_nEnabled(enabled),
      m_nMPXEnabled(mpxEnabled), m_nDataLoggerMode(dataLoggerMode), m_nExtLog(extLog), m_nRdpPort(rdpPort),
      m_nMPXTime(mpxTime), m_nMPXTrigTout(mpxTrigTout) {}

OnlineInstrEditDlg::~OnlineInstrEditDlg() = default;

bool OnlineInstrEditDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const strCommon& c = g_strCommon;
    SetWindowText(m_strCaption);
    SetDialogItemText(this, IDC_NETID_LABEL, c.NetworkId + QLatin1Char(':'));
    SetDialogItemText(this, IDC_NAME_LABEL, c.Name + QLatin1Char(':'));
    SetDialogItemText(this, IDC_COMMENT_LABEL, c.Comment + QLatin1Char(':'));
    SetDialogItemText(this, IDOK, c.OK);
    SetDialogItemText(this, IDCANCEL, c.Cancel);

    m_pPropList = new CPropLB(this, GetDlgItem(IDC_PROPERTIES), {}, {}, 0, true);
    m_pPropList->SetExtendedStyle(0);
    m_pPropList->InsertColumn(0, QString(), 170);
    m_pPropList->InsertColumn(1, QString(), 190);

    auto nothing = [](QWidget*, void*) {};
    m_pPropList->AddRow(c.Use, 1, 1);
    m_pPropList->AddCheckBox(&m_nEnabled, 0, nothing, nullptr);

    // The texts are set even where their rows are not shown, so that OK keeps the values.
    m_strMPXTime = QString::number(m_nMPXTime);
    m_strMPXTrigTout = QString::number(m_nMPXTrigTout);
    bool mpxRowShown = false;
    int32_t timeRowsEnabled = 1;
    if (m_nUnitType == OnlineUnitType::T516 && (g_UserGlobalSettings.IsShowQTXMPX() || m_nMPXEnabled != 0)) {
        // A unit that uses the multiplexer shows the MPX rows from now on.
        if (!g_UserGlobalSettings.IsShowQTXMPX())
            g_UserGlobalSettings.ShowQTXMPXOn();
        m_pPropList->AddRow(c.Multiplexer, 1, 1);
        m_pPropList->AddCheckBox(
            &m_nMPXEnabled, 0,
            [](QWidget* dialog, void*) { static_cast<OnlineInstrEditDlg*>(dialog)->OnMpxChanged(); },
            nullptr);
        mpxRowShown = true;
        timeRowsEnabled = m_nMPXEnabled != 0 ? 1 : 0;
    }
    if (m_nUnitType == OnlineUnitType::T600 || g_UserGlobalSettings.IsShowQTXMPX()) {
        const int32_t enabled = mpxRowShown ? timeRowsEnabled : 1;
        m_pPropList->AddRow(c.MPXInterval, enabled, 1);
        m_pPropList->AddEdit(&m_strMPXTime, kFloatStoreText, nothing, nullptr);
        m_pPropList->AddRow(c.MPXTriggerTimeout, enabled, 1);
        m_pPropList->AddEdit(&m_strMPXTrigTout, kFloatStoreText, nothing, nullptr);
    }
    if (g_UserGlobalSettings.IsShowDataLogger() || m_nDataLoggerMode != 0) {
        if (!g_UserGlobalSettings.IsShowDataLogger())
            g_UserGlobalSettings.ShowDataLoggerOn();
        m_pPropList->AddRow(c.DataLoggerMode, 1, 1);
        m_pPropList->AddCheckBox(&m_nDataLoggerMode, 0, nothing, nullptr);
    }
    if (g_UserGlobalSettings.IsTrexoShowExtLog()) {
        m_pPropList->AddRow(QStringLiteral("ExtLog"), 1, 1);
        m_pPropList->AddCheckBox(&m_nExtLog, 0, nothing, nullptr);
    }
    m_strRdpPort = DecimalOrEmpty(m_nRdpPort, true);
    m_pPropList->AddRow(g_strT516InstrDlg.RdpPort, 1, 1);
    // Empty, the unit uses the default port: the field shows which.
    CPropEdit* rdpPort = nullptr;
    if (m_pPropList->AddEditGetEditor(&m_strRdpPort, kFloatStoreText, rdpPort) && rdpPort)
        rdpPort->SetPlaceholder(QString::number(g_UserGlobalSettings.GetRdpPortOf(0)));

    SetDialogItemText(this, IDC_NETID, m_strNetId);
    SetDialogItemText(this, IDC_NAME, m_strName);
    if (auto* comment = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_COMMENT)))
        comment->setPlainText(m_strComment);
    for (int id : {IDC_NETID, IDC_NAME, IDC_COMMENT})
        if (QWidget* box = GetDlgItem(id))
            box->installEventFilter(this);
    if (auto* netId = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NETID)))
        netId->home(false);
    SelectAllAndFocus(GetDlgItem(IDC_NETID));
    return false;
}

void OnlineInstrEditDlg::OnMpxChanged() {
    if (!m_pPropList)
        return;
    m_pPropList->SetRowsEnabled({g_strCommon.MPXInterval, g_strCommon.MPXTriggerTimeout},
                                m_nMPXEnabled != 0 ? 1 : 0);
    m_pPropList->RedrawAllRows();
}

bool OnlineInstrEditDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched->isWidgetType() &&
            OnEnterKey(static_cast<QWidget*>(watched)))
            return true;
    }
    return Dialog::eventFilter(watched, event);
}

bool OnlineInstrEditDlg::OnEnterKey(QWidget* focused) {
    QWidget* netIdBox = GetDlgItem(IDC_NETID);
    QWidget* nameBox = GetDlgItem(IDC_NAME);
    if (focused == netIdBox) {
        QString prefix;
        if (m_nUnitType == OnlineUnitType::T516)
            prefix = g_strCommon.T516;
        else if (m_nUnitType == OnlineUnitType::T600)
            prefix = g_strCommon.T600;
        else
            return true;
        const QString netId = GetWindowTextOf(netIdBox);
        // Six digits are a unit's serial number: its usual Net ID and name follow from it.
        if (netId.size() == 6 && IsAsciiDigits(netId)) {
            SetWindowTextOf(netIdBox, prefix + QLatin1Char('-') + netId);
            SetWindowTextOf(nameBox, prefix + QLatin1Char('_') + netId);
        }
        if (!netId.isEmpty())
            SelectAllAndFocus(nameBox);
        return true;
    }
    if (focused == nameBox || focused == GetDlgItem(IDC_COMMENT)) {
        if (GetWindowTextOf(nameBox).isEmpty() || GetWindowTextOf(netIdBox).isEmpty())
            return true;
        OnOK();
        return true;
    }
    return false;
}

void OnlineInstrEditDlg::RefuseInBox(const QString& message, int boxId) {
    ShowMessageBox(this, message, g_strCommon.Error, MB_OK | MB_ICONERROR);
    SelectAllAndFocus(GetDlgItem(boxId));
}

void OnlineInstrEditDlg::OnOK() {
    const QString name = GetWindowTextOf(GetDlgItem(IDC_NAME));
    const QString netId = GetWindowTextOf(GetDlgItem(IDC_NETID));
    if (m_bAddMode) {
        const strT516InstrDlg& t = g_strT516InstrDlg;
        if (netId.isEmpty()) {
            RefuseInBox(t.Msg_EnterNetID, IDC_NETID);
            return;
        }
        if (name.isEmpty()) {
            RefuseInBox(t.Msg_EnterUnitName, IDC_NAME);
            return;
        }
        if (m_pParentDlg && m_pParentDlg->UnitNameExists(name)) {
            RefuseInBox(t.Msg_UnitNameExistsAlready, IDC_NAME);
            return;
        }
        if (m_pParentDlg && m_pParentDlg->UnitNetIdExists(netId)) {
            RefuseInBox(t.Msg_UnitNetIDExistsAlready, IDC_NETID);
            return;
        }
    }
    m_strName = name;
    m_strNetId = netId;
    m_strComment = BoxText(GetDlgItem(IDC_COMMENT));
    m_nRdpPort = LeadingInt(m_strRdpPort);
    ParseNonNegativeInt(m_strMPXTime, m_nMPXTime);
    ParseNonNegativeInt(m_strMPXTrigTout, m_nMPXTrigTout);
    EndDialog(IDOK);
}

bool COnlineInstrumentsDlg::RunEditDialog(bool addMode, const QString& caption,
                                          OnlineInstrEditValues& values) {
    std::unique_ptr<OnlineInstrEditDlg> dlg;
    if (addMode)
        dlg = std::make_unique<OnlineInstrEditDlg>(values.unitType, this, caption, this);
    else
        dlg = std::make_unique<OnlineInstrEditDlg>(values.unitType, values.name, values.netId, values.comment,
                                                   values.rdpPort, values.enabled, values.mpxEnabled,
                                                   values.dataLoggerMode, values.mpxTime, values.mpxTrigTout,
                                                   values.extLog, this, caption, this);
    if (dlg->DoModal() != IDOK)
        return false;
    values.name = dlg->m_strName;
    values.netId = dlg->m_strNetId;
    values.comment = dlg->m_strComment;
    values.enabled = dlg->m_nEnabled;
    values.rdpPort = dlg->m_nRdpPort;
    values.mpxEnabled = dlg->m_nMPXEnabled;
    values.dataLoggerMode = dlg->m_nDataLoggerMode;
    values.mpxTime = dlg->m_nMPXTime;
    values.mpxTrigTout = dlg->m_nMPXTrigTout;
    values.extLog = dlg->m_nExtLog;
    return true;
}
