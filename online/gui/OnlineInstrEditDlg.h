#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>

class COnlineInstrumentsDlg;
class CPropLB;

// The program's integer parser on the text; false, with out = 0, when it fails or the value is
// negative.
bool ParseNonNegativeInt(const QString& text, int32_t& out);

// The modal dialog of one new or changed T516 (type 1) or T600 (type 4) unit: Net ID, name,
// comment and a few settings as rows of a property list. It edits plain values only; the units
// dialog takes them after OK. In add mode OK refuses empty and duplicate names and Net IDs.
class OnlineInstrEditDlg : public platform::ui::Dialog {
public:
    // Add mode: every value starts at its default.
    OnlineInstrEditDlg(int unitType, COnlineInstrumentsDlg* parentDlg, const QString& caption,
                       QWidget* parent = nullptr);
    // Edit mode: the unit's values.
    OnlineInstrEditDlg(int unitType, const QString& name, const QString& netId, const QString& comment,
                       int rdpPort, int enabled, int mpxEnabled, int dataLoggerMode, int mpxTime,
                       int mpxTrigTout, int extLog, COnlineInstrumentsDlg* parentDlg, const QString& caption,
                       QWidget* parent = nullptr);
    ~OnlineInstrEditDlg() override;

    // The change callback of the "MPX" check box: the two MPX time rows follow it.
    void OnMpxChanged();

    CPropLB* GetPropList() const { return m_pPropList; }

    QString m_strCaption;
    bool m_bAddMode = true;
    COnlineInstrumentsDlg* m_pParentDlg = nullptr; // not owned
    int m_nUnitType = 1;
    QString m_strName;
    QString m_strNetId;
    QString m_strComment;
    int32_t m_nEnabled = 1;
    int32_t m_nMPXEnabled = 0;
    int32_t m_nDataLoggerMode = 0;
    int32_t m_nExtLog = 0;
    int32_t m_nRdpPort = 0;
    QString m_strRdpPort;
    int32_t m_nMPXTime = 0;
    QString m_strMPXTime;
    int32_t m_nMPXTrigTout = 10;
    QString m_strMPXTrigTout;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // Enter in the three edit boxes is decided before the boxes see it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key was taken.
    bool OnEnterKey(QWidget* focused);
    // The message of a failed check, then the box's whole text selected and focused.
    void RefuseInBox(const QString& message, int boxId);

    CPropLB* m_pPropList = nullptr; // a child of the dialog
};
