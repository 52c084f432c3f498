#pragma once

#include "graphs/overlays/ZoomDlg.h"
#include "platform/WinTime.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimeEdit;

// The three pages of the zoom dialog. Each works on copies of its ranges until the dialog is
// confirmed, and offers "Auto": the automatic range the window passes in (its full data range).

// A number range: two boxes, typed with the user's separators.
class CZoomScaleDblWnd : public IZoomScale {
    DECLARE_MESSAGE_MAP()
public:
    CZoomScaleDblWnd(const QString& title, const CScale& current, const CScale& automatic, QString unit,
                     unsigned* outFlag, int anyOrder);

    int CreatePage(QWidget* parent) override { return CreateFromTemplate(parent); }
    int Apply(const std::vector<CScale*>& targets) override;
    // The boxes' numbers; the out flag gets 1 for "Auto" and 2 otherwise.
    int GetScale(CScale* out) override;
    // Both bounds finite and, unless either order is allowed, from < to.
    int Validate() override;

protected:
    bool OnInitDialog() override;

private:
    void OnAuto();
    void ShowRange(const CScale& range);

    CScale m_Scale; // the manual range, kept while "Auto" shows the automatic one
    CScale m_AutoScale;
    QString m_strUnit;
    QGroupBox* m_Group = nullptr;  // 1500
    QCheckBox* m_Auto = nullptr;   // 1270
    QLabel* m_FromLabel = nullptr; // 1493
    QLineEdit* m_From = nullptr;   // 1494
    QLabel* m_ToLabel = nullptr;   // 1496
    QLineEdit* m_To = nullptr;     // 1495
    QLabel* m_Unit = nullptr;      // 1498
    unsigned* m_pOutFlag = nullptr;
};

// A time range: a date and a time picker for each end.
class CZoomScaleDateTimeWnd : public IZoomScale {
    DECLARE_MESSAGE_MAP()
public:
    CZoomScaleDateTimeWnd(const QString& title, const CScale& current, const CScale& automatic, int anyOrder);

    int CreatePage(QWidget* parent) override { return CreateFromTemplate(parent); }
    int Apply(const std::vector<CScale*>& targets) override;
    // "Auto": the automatic range (0); otherwise the pickers' times (1).
    int GetScale(CScale* out) override;
    // Both bounds finite and, unless either order is allowed, from <= to.
    int Validate() override;

protected:
    bool OnInitDialog() override;

private:
    void OnAuto();
    void ShowTimes(const SYSTEMTIME& from, const SYSTEMTIME& to);
    void EnablePickers(bool enable);

    QGroupBox* m_Group = nullptr;    // 1500
    QCheckBox* m_Auto = nullptr;     // 1270
    QLabel* m_FromLabel = nullptr;   // 1493
    QDateEdit* m_FromDate = nullptr; // 1496
    QTimeEdit* m_FromTime = nullptr; // 1501
    QLabel* m_ToLabel = nullptr;     // 1495
    QDateEdit* m_ToDate = nullptr;   // 1497
    QTimeEdit* m_ToTime = nullptr;   // 1499
    SYSTEMTIME m_From, m_To;         // the manual range, kept while "Auto" shows the automatic one
    SYSTEMTIME m_AutoFrom, m_AutoTo;
};

// An x/y pair: the master axis is typed, the other follows by the window's rule, keeping the
// centre it had when the master was chosen.
class CZoomScaleXYWnd : public IZoomScale {
    DECLARE_MESSAGE_MAP()
public:
    CZoomScaleXYWnd(const QString& title, const CScale& currentX, const CScale& currentY, const CScale& autoX,
                    const CScale& autoY, ZoomScaleRule xFromY, ZoomScaleRule yFromX, QString unit,
                    unsigned* outFlag, int anyOrder);

    int CreatePage(QWidget* parent) override { return CreateFromTemplate(parent); }
    // Targets x and y: both read from their boxes, then the master's rule fills the other.
    int Apply(const std::vector<CScale*>& targets) override;
    // Unless either order is allowed, from <= to on both axes.
    int Validate() override;

protected:
    bool OnInitDialog() override;

private:
    enum Axis { X = 0, Y = 1 };

    void OnAuto();
    void OnMasterAxis();
    void OnChangeX() { OnAxisEdited(X); }
    void OnChangeY() { OnAxisEdited(Y); }
    void OnAxisEdited(Axis edited);
    // With "Auto" the automatic ranges.
    void ShowRanges(bool automatic);
    void ShowRange(Axis axis, const CScale& range);
    CScale ReadRange(Axis axis) const;
    void EnableAxis(Axis axis, bool enable);
    void ReadMasterAxis();

    CScale m_ScaleX, m_ScaleY;
    CScale m_AutoX, m_AutoY;
    double m_dDependentCenter = 0;
    unsigned* m_pOutFlag = nullptr;
    ZoomScaleRule m_XFromY;
    ZoomScaleRule m_YFromX;
    QString m_strUnit;
    int m_bNoEcho = 0;            // 1 while a typed change may recompute the other axis
    QCheckBox* m_Auto = nullptr;  // 1270
    int m_nMaster = X;            // radio buttons 1265 (x) and 1266 (y)
    QLineEdit* m_XFrom = nullptr; // 1804
    QLineEdit* m_XTo = nullptr;   // 1806
    QLineEdit* m_YFrom = nullptr; // 1497
    QLineEdit* m_YTo = nullptr;   // 1501
};
