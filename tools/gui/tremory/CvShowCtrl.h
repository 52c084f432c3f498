#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"
#include "platform/ui/WinTypes.h"
#include "platform/ui/Wnd.h"
#include "tools/videoio/VideoIo.h"

#include <QRect>
#include <QWidget>

#include <opencv2/core/mat.hpp>

#include <functional>
#include <memory>
#include <vector>

class CFont;
class QPushButton;

namespace Tremory {

// Shows a video letterboxed into the window, plays a range of its frames in a loop on a timer,
// takes a dropped file, closes from its context menu and can show a caption button.
class CvShowCtrl : public platform::ui::Wnd<QWidget> {
public:
    static constexpr int kButtonId = 4678;
    static constexpr uintptr_t kFrameTimer = 6543;
    // wParam: the timer interval in ms; 0 stops.
    static constexpr uint32_t WM_TM_INTERVAL = 6544;
    static constexpr uint32_t WM_TM_STOPPED = 6545;

    CvShowCtrl();
    ~CvShowCtrl() override;

    // Over the dialog's placeholder of the id; throws OrvexException when it cannot be made.
    void CreateControl(QWidget* dialog, int placeholderId);
    // Opens the video, or empties the control for an empty path; false for a video of fewer
    // than 3 frames. Throws OrvexException before CreateControl and for a file that is no video.
    bool SetSource(const QString& path);
    void SetDropHandler(std::function<void(const QStringList&)> handler);
    void SetButton(bool visible, std::function<void()> handler, const QString& caption);
    void ShowButton(bool visible);
    bool SetSelection(int start, int end);
    void StartPlayback();
    void StopPlayback();
    void TogglePlayback();
    // After the owner resized the control.
    void RefitToWindow();
    void SetEmptyText(const QString& text);
    void SetShowInformation(bool show);
    QPoint ClientToFrame(const QPoint& point) const;

    bool IsLoaded() const { return m_bLoaded; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsEnded() const { return m_bEnded; }
    double GetProgress() const { return m_dProgress; }
    int GetFrameCount() const;
    // The index of the next frame to read.
    int GetPosition() const;
    int GetSelectionStart() const { return m_nSelStart; }
    int GetSelectionEnd() const { return m_nSelEnd; }
    double GetFrameRate() const { return m_dFps; }
    const QString& GetSourcePath() const { return m_Source; }
    const cv::Mat& GetFrame() const { return m_Frame; }
    QRect GetDisplayRect() const { return m_Display; }
    QRect GetFrameRect() const { return m_FrameRect; }
    QPushButton* GetButton() const { return m_pButton; }
    const CFont* GetFont() const { return m_pFont; }
    // --- Marks: the frequency point with its area, the crop, the stabilisation points ---
    using AreaSizeRule = std::function<int(int width, int height)>;
    void SetFrequencyMode(bool on, AreaSizeRule rule);
    void SetCropMode(bool on);
    void ClearCrop();
    void SetStabilizationMode(bool on);
    bool IsFrequencyMode() const { return m_bFreqMode; }
    bool IsCropMode() const { return m_bCropMode; }
    bool IsStabilizationMode() const { return m_bStabMode; }
    bool IsCropEmpty() const;
    // In frame coordinates: ordered and limited to the frame.
    platform::ui::RECT GetCropRect() const;
    // Not above 0 when unset.
    QPoint GetFrequencyPoint() const;
    std::vector<QPoint> GetStabilizationPoints() const;
    void SetAreaBaseSize(int size) { m_nAreaBase = size; }
    void SetHintTexts(const QString& frequency, const QString& crop, const QString& stabilisation);
    int GetMarkerRadius() const { return m_nMarkerRadius; }
    platform::ui::RECT GetFrequencyArea() const { return m_FreqArea; }
    const std::vector<QPoint>& GetStabilizationClientPoints() const { return m_StabPoints; }
    platform::ui::RECT GetCropClientRect() const { return m_CropRect; }

    // The interval the frame timer was last started with, in ms.
    int GetTimerInterval() const { return m_nInterval; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void OnTimer(uintptr_t id) override;

private:
    DECLARE_MESSAGE_MAP()
    intptr_t OnInterval(uintptr_t interval, intptr_t);
    intptr_t OnStopped(uintptr_t, intptr_t);

    void Release();
    // Scales the frame into a black image of the client size, width padded to 4.
    void FitFrame(cv::Mat& frame);
    void PlaceButton();
    void ShowContextMenu();
    bool ReadFrame(cv::Mat& frame);
    void UpdateMarkerRadius();
    QPoint FrameToClient(const QPoint& point) const;
    QRect AreaAround(const QPoint& point) const;
    void SetFrequencyPointAt(const QPoint& click);
    int ToggleStabilizationPointAt(const QPoint& click);
    // From the old display rectangle to the current one.
    void MapMarks(const QRect& from);
    void PaintMarks(platform::ui::Dc& dc);

    bool m_bCreated = false;
    bool m_bLoaded = false;
    std::unique_ptr<IVideoReader> m_Reader;
    cv::Mat m_Frame;
    QString m_Source;
    double m_dProgress = 1.0;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    bool m_bPlayRequested = false;
    bool m_bPlaying = false;
    bool m_bEnded = false;
    CFont* m_pFont = nullptr;
    QString m_EmptyText;
    std::function<void(const QStringList&)> m_DropHandler;
    QPushButton* m_pButton = nullptr;
    bool m_bButtonVisible = false;
    std::function<void()> m_ButtonHandler;
    QString m_ButtonText;
    QRect m_Display;
    QRect m_FrameRect;
    double m_dFps = 1.0;
    QPoint m_Mouse{-1, -1};
    bool m_bShowInfo = false;
    bool m_bKeyHeld = false;
    int m_nInterval = 0;

    static constexpr int kMaxStabPoints = 4;
    int m_nMarkerRadius = 14;
    bool m_bStabMode = false;
    std::vector<QPoint> m_StabPoints;
    int m_nAreaBase = 30;
    bool m_bCropMode = false;
    QPoint m_CropFirst{-1, -1};
    QPoint m_CropSecond{-1, -1};
    bool m_bCropFinished = false;
    platform::ui::RECT m_CropRect; // client coordinates, the ordered corners
    bool m_bLeftDown = false;
    bool m_bFreqMode = false;
    AreaSizeRule m_AreaRule;
    QPoint m_FreqPoint{-1, -1};
    platform::ui::RECT m_FreqArea;
    QString m_FreqHint, m_CropHint, m_StabHint;
};

} // namespace Tremory
