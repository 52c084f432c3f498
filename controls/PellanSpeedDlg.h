#pragma once

#include "platform/ui/Dialog.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class CDataCell;
class I_TreeItem;
class QLineEdit;
class QListWidget;

// What the advisor asks the speed dialog, and the answer.
struct PellanSpeedRequest {
    uint32_t mode = 0;              // 0 the actual reading, 1 the reference reading
    std::vector<double> candidates; // Hz, in the order shown; a typed speed is appended
    CDataCell* cell = nullptr;
    I_TreeItem* machine = nullptr;
    std::vector<double> spectrum; // one amplitude per line
    double lineStep = 0;          // Hz
    double firstLine = 0;         // Hz
    double topFrequency = 0;      // Hz
    double result = -1;           // Hz; DBL_MAX for unknown, -1 when cancelled
};

// The small spectrum beside the speed list: the amplitudes as a red line over a white area,
// with the frequencies of its two ends below.
class CMyPictureCtrl : public QWidget {
public:
    using QWidget::QWidget;
    // The request and the spectrum's largest amplitude (-1 without values).
    void SetRequest(const PellanSpeedRequest* request, double maxAmplitude);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PellanSpeedRequest* m_pRequest = nullptr;
    double m_dMaxAmplitude = -1;
};

// The choice of the machine speed for one reading: the candidates, a "User" entry that opens
// an editor in place, and "Unknown".
class CPellan_Speed : public platform::ui::Dialog {
public:
    CPellan_Speed(PellanSpeedRequest* request, QWidget* parent = nullptr);

    double m_dResult = -1; // Hz; DBL_MAX for unknown, -1 when cancelled

    QLineEdit* GetEditor() const { return m_pEditor; }
    bool IsEditing() const { return m_bEditing; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void OnSelChange();
    void OnDblClick();
    void OpenEditor();
    void CommitEditor();
    void CloseEditor();
    // The marker of the selected entry: a candidate's index, or DBL_MAX / -DBL_MAX; false
    // without a selection.
    bool SelectedMarker(double& marker) const;

    PellanSpeedRequest* m_pRequest;
    double m_dMaxAmplitude = -1;
    QString m_CompareText;
    bool m_bEditing = false;
    int m_nEditIndex = -1;
    QListWidget* m_pList = nullptr;
    QLineEdit* m_pEditor = nullptr;
    CMyPictureCtrl* m_pPicture = nullptr;
};
