#pragma once

#include "core/k220/PhysicalUnit.h"
#include "platform/ColorRef.h"
#include "platform/ui/Dialog.h"

#include <QLineEdit>
#include <QString>

#include <cstdint>

class QLabel;

namespace platform::ui {
class Dc;
}

// An edit that keeps only numbers: after a typed character that makes the text no longer a
// number (integers in mode 0, reals in mode 1, nothing in any other mode) it puts back the
// text and selection it had before that character. An empty text is a number.
class CNumEdit : public platform::ui::Wnd<QLineEdit> {
public:
    explicit CNumEdit(int mode = 1, QWidget* parent = nullptr);

    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    // The selection saved before the last typed character: start in the low 16 bits, end in
    // the high 16 bits.
    uint32_t GetSavedSelection() const { return m_savedSelection; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnUpdate();
    bool IsValid(const QString& text) const;

    int m_mode;
    QString m_lastValid;
    uint32_t m_savedSelection = 0;
    bool m_restoring = false;
};

class StatisticsLimDlg;

// The small picture of the three severity bands with the limits at their borders, the unit
// and an example trend that runs from the lowest band into the highest.
class CLimitInfo : public platform::ui::Wnd<QWidget> {
public:
    // The owner gives the font of the texts; without one only the face colour is drawn.
    CLimitInfo(QWidget* owner, QWidget* parent);

    void SetTexts(const QString& warning, const QString& danger, const QString& unit, COLORREF lower,
                  COLORREF middle, COLORREF upper);

    const QString& GetWarningText() const { return m_warning; }
    const QString& GetDangerText() const { return m_danger; }

    // The plot's rows of the band borders for a client height: y1 (lower to middle) and y2
    // (middle to upper).
    static void BandBorders(int top, int bottom, int& y1, int& y2);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawLimitInfoExampleTrend(platform::ui::Dc& dc, const platform::ui::RECT& plot);

    QWidget* m_owner;
    QString m_warning;
    QString m_danger;
    QString m_unit;
    COLORREF m_lower = 0;
    COLORREF m_middle = 0;
    COLORREF m_upper = 0;
};

// "Set Limits by Statistics": shows the pooled statistics of the selected cells, offers the
// proposed warning and danger limits for editing and hands back the two limits on OK.
class StatisticsLimDlg : public platform::ui::Dialog {
public:
    // The colours are those of the first, the second and the fourth severity level.
    StatisticsLimDlg(double variance, double median, double minimum, double maximum, double warning,
                     double danger, const k220::PhysicalUnit& unit, COLORREF level1, COLORREF level2,
                     COLORREF level4, QWidget* parent = nullptr);
    ~StatisticsLimDlg() override;

    void GetLimits(double& warning, double& danger) const {
        warning = m_warning;
        danger = m_danger;
    }
    const QString& GetUnitText() const { return m_unitText; }
    CLimitInfo* GetPicture() const { return m_picture; }

    static constexpr uintptr_t kRefreshTimer = 1;
    static constexpr int kRefreshMs = 1500;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnTimer(uintptr_t id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    DECLARE_MESSAGE_MAP()

private:
    void OnEditChange();
    void RefreshPicture();

    QString m_unitText;
    double m_warning;
    double m_danger;
    double m_median;
    double m_variance;
    double m_minimum;
    double m_maximum;
    COLORREF m_level1;
    COLORREF m_level2;
    COLORREF m_level4;
    CNumEdit* m_warningEdit = nullptr;
    CNumEdit* m_dangerEdit = nullptr;
    CLimitInfo* m_picture = nullptr; // a child: deleted with the dialog
};
