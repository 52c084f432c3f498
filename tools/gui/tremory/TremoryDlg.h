#pragma once

#include "platform/ui/Dialog.h"

#include <QRect>
#include <QStringList>

#include <functional>

class CIconButton;
class CTimeSlider;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace Tremory {

class CvShowCtrl;

// The window of the video vibration visualisation: the input video with its frame range and
// marks, the options, the output file, the run and the output video. Modeless and resizable;
// its owner creates it with Create, gives it the close handler and shows it. It deletes
// itself once its window is gone.
class TremoryDlg : public platform::ui::Dialog {
public:
    static constexpr int IDC_INPUT = 2013, IDC_INPUT_BROWSE = 2182, IDC_START = 2180, IDC_OUTPUT = 1582,
                         IDC_OUTPUT_BROWSE = 2184, IDC_OPEN_PLAYER = 2187, IDC_ADVANCED = 2201,
                         IDC_SLIDER_PLACE = 2190, IDC_SLIDER = 2341, IDC_PLAY_INPUT = 2216,
                         IDC_PLAY_OUTPUT = 2217, IDC_INPUT_VIDEO = 2185, IDC_OUTPUT_VIDEO = 2186,
                         IDC_ADVANCED_GROUP = 2218, IDC_COLOR_LABEL = 2214, IDC_COLOR = 1681,
                         IDC_MODE_LABEL = 2215, IDC_MODE = 1682, IDC_FREQUENCY = 2206, IDC_CROP = 2204,
                         IDC_STABILISE = 2197, IDC_FREQUENCY_INFO = 2226, IDC_CROP_INFO = 2227,
                         IDC_STABILISE_INFO = 2229, IDC_INPUT_LABEL = 2181, IDC_OUTPUT_LABEL = 2183;

    explicit TremoryDlg(QWidget* parent = nullptr);
    ~TremoryDlg() override;

    // Run after the window is closed (close box, Esc); the owner destroys the window there.
    std::function<void()> onClose;

    void OpenInputVideo(const QString& path);
    void UpdateControlStates();
    // 1 to 4 select Grayscale/RGB with Frames Diff, then with Max Diff; others change nothing.
    void SelectPreset(int preset);
    // The mode number of the two lists; 0 when they match no combination.
    int GetModeNumber() const;

    void OnStart();
    void OnBrowseInput();
    void OnChooseOutput();
    void OnOpenInPlayer();
    void OnPlayInput();
    void OnPlayOutput();
    void OnFrequencyCheck();
    void OnCropCheck();
    void OnStabiliseCheck();
    void OnAdvanced();
    void RunDemo();
    void OnDropFiles(const QStringList& paths);

    CvShowCtrl* GetInputVideo() const { return m_pInput; }
    CvShowCtrl* GetOutputVideo() const { return m_pOutput; }
    CTimeSlider* GetSlider() const { return m_pSlider; }
    const QString& GetDemoFilePath() const { return m_DemoPath; }
    int GetInputFrameCount() const { return m_nFrameCount; }

    static const QStringList& AcceptedExtensions();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DECLARE_MESSAGE_MAP()

    void ShowAdvancedControls(bool show);
    void StopVideos();
    void WidenSelectionForDetection();
    // The run of Start once the job is checked.
    void RunCalculation();
    bool InputNamesFile() const;
    void SetEditText(QLineEdit* edit, const QString& text);

    CvShowCtrl* m_pInput = nullptr;
    CvShowCtrl* m_pOutput = nullptr;
    CTimeSlider* m_pSlider = nullptr;
    QLineEdit* m_pInputEdit = nullptr;
    QLineEdit* m_pOutputEdit = nullptr;
    QComboBox* m_pColor = nullptr;
    QComboBox* m_pMode = nullptr;
    QCheckBox* m_pAdvanced = nullptr;
    QCheckBox* m_pFrequency = nullptr;
    QCheckBox* m_pCrop = nullptr;
    QCheckBox* m_pStabilise = nullptr;
    CIconButton* m_pPlayInput = nullptr;
    CIconButton* m_pPlayOutput = nullptr;
    int m_nFrameCount = 0;
    double m_dFps = 0;
    QString m_DemoPath;
    int m_nGreyIndex = 0, m_nColourIndex = 1, m_nDiffIndex = 0, m_nMaxIndex = 1;
    bool m_bInitialised = false;
    QRect m_InitClient;
    QRect m_InitInput;
    QRect m_InitOutput;
};

} // namespace Tremory
