#pragma once

#include "core/gui/WavePlayer.h"
#include "platform/ui/Dialog.h"
#include "tools/gui/SoundRefusalNotice.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CDataCell;
class CIconButton;
class CIconTextButton;
class CTimePreview;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

// The player of the wav player dialog under the names the dialog uses.
class CPcmPlayer : public WavePlayer {
public:
    uint32_t GetLengthMs() const { return GetDurationMs(); }
    void SetRepeat(bool repeat) { SetLoop(repeat); }
};

// The speed steps: two small arrow buttons and a position that only the dialog sets. A
// click reports +1 or -1 and leaves the position as it is.
class CSpeedSpin : public QWidget {
public:
    explicit CSpeedSpin(QWidget* parent = nullptr);
    void SetRange(int low, int high) { m_low = low, m_high = high; }
    void SetPos(int pos) { m_pos = pos; }
    int GetPos() const { return m_pos; }
    int Low() const { return m_low; }
    int High() const { return m_high; }
    std::function<void(int delta)> onDelta;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;

private:
    int m_low = 0, m_high = 0, m_pos = 0;
};

// Plays one record of a cell as sound: a time waveform, or one channel of a recorder record.
class WavPlayerDlg : public platform::ui::Dialog {
public:
    static constexpr int IDC_PREVIEW = 2289, IDC_PLAY = 2287, IDC_VOLUME = 2286, IDC_REPEAT = 2288,
                         IDC_POSITION = 2247, IDC_VOLUME_TEXT = 2290, IDC_SPEED = 2291,
                         IDC_SPEED_LABEL = 1726, IDC_SPEED_SPIN = 2091, IDC_SAVE = 2294;
    static constexpr std::array<float, 7> kSpeeds = {0.1f, 0.25f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f};

    // Throws std::invalid_argument("NULL reference") without a cell.
    WavPlayerDlg(CDataCell* cell, int32_t recordId, QWidget* parent = nullptr);
    ~WavPlayerDlg() override;

    void OnPlayStop();
    void OnRepeat();
    void OnSaveWav();
    void OnSpeedChange();
    void OnSpeedSpin(int delta);
    void OnVolumeChange();
    void OnPlaybackEnded();
    // Timer 1: the position text and the marker.
    void UpdatePosition();

    CPcmPlayer& Player() { return m_player; }
    CTimePreview* Preview() const { return m_preview; }
    int TimerPeriodMs() const { return m_timerPeriod; }
    int Volume() const { return m_volume; }

    // The remembered settings go back to those of a new process.
    static void ForgetRememberedSettings();

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnTimer(uintptr_t id) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadSamples();
    bool LoadTimeRecord(std::vector<double>& samples, double& spacing);
    bool LoadRecorderRecord(std::vector<double>& samples, double& spacing);
    void FillSpeedList();
    void SelectSpeed(int index);
    void ApplySpeed();
    void RefreshPlayButton();
    void ShowVolumeText();
    int SelectedSpeedIndex() const;

    CDataCell* m_cell;
    int32_t m_recordId;
    CPcmPlayer m_player;
    SoundRefusalNotice m_soundRefusal;
    CTimePreview* m_preview = nullptr;
    QCheckBox* m_repeat = nullptr;
    CIconTextButton* m_play = nullptr;
    QSlider* m_volumeSlider = nullptr;
    QLabel* m_volumeText = nullptr;
    QLabel* m_position = nullptr;
    QComboBox* m_speed = nullptr;
    CSpeedSpin* m_spin = nullptr;
    CIconButton* m_save = nullptr;
    int m_volume = 80;
    int m_timerPeriod = 0;
    int m_previewRightGap = 0;
};
