#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dialog.h"

#include <QWidget>

#include <vector>

// The strip of coloured cells of the colour list dialog; a click selects a cell, a double click
// asks the dialog to edit it.
class CColorArray : public platform::ui::Wnd<QWidget> {
public:
    static constexpr uint32_t WM_EDIT_COLOR_AT = platform::ui::WM_USER + 11;
    static constexpr uint32_t WM_COLOR_SELECTED = platform::ui::WM_USER + 12;

    explicit CColorArray(QWidget* parent = nullptr) : Wnd<QWidget>(parent) {}

    bool SetColorAt(int index, COLORREF colour);
    int SelectColor(int index);
    bool GetCellRect(int index, platform::ui::RECT& rect) const;

    std::vector<COLORREF> m_colors;
    int m_selected = -1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int CellAt(const QPoint& point) const;
    void PostToParent(uint32_t message, uintptr_t wParam);
};

// Makes the strip over the rectangle of the dialog; null on failure.
CColorArray* CreateColorArray(QWidget* parent, const platform::ui::RECT& rect);

// Edits an ordered list of colours within a lower and an upper count.
class CColorListDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDC_PLACEHOLDER = 1820;
    static constexpr int IDC_ADD = 1391;
    static constexpr int IDC_EDIT = 1262;
    static constexpr int IDC_DELETE = 1261;
    static constexpr int IDC_OK = 1459;
    static constexpr int IDC_CANCEL = 1460;

    CColorListDlg(const QString& caption, int minCount, int maxCount, QWidget* parent);

    void SetColors(const std::vector<COLORREF>& colours) { m_colors = colours; }
    void GetColors(std::vector<COLORREF>& colours) const { colours = m_colors; }
    CColorArray* Strip() const { return m_pArray; }

    // The chooser of one colour; true with the colour chosen. Tests replace it.
    static bool (*s_chooseColour)(COLORREF& colour, QWidget* parent);

protected:
    bool OnInitDialog() override;
    virtual void UpdateButtons();
    virtual void EditColorAt(int index);

private:
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnOk();
    void OnCancelButton();
    intptr_t OnSelected(uintptr_t, intptr_t);
    intptr_t OnEditAt(uintptr_t wParam, intptr_t);

    CColorArray* m_pArray = nullptr;
    std::vector<COLORREF> m_colors;
    QString m_caption;
    int m_minCount;
    int m_maxCount;
};

// The colour chooser started at the colour; true with the colour chosen.
bool ChooseColourDialog(COLORREF& colour, QWidget* parent);
