#pragma once

#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItem.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CFloatingCombo;
class CFloatingEdit;
class CPropLB;

// Editor flags of the property list box: 1, 2 and 4 choose how a floating editor stores the
// text; 8 makes a cell read-only.
constexpr int kPropReadOnly = 8;
// A secret: the cell shows and its editor echoes bullets, never the text.
constexpr int kPropMasked = 16;

// The editor of one cell; it writes into the dialog's variable and calls the dialog back.
class CProp : public CEditResponse {
public:
    using ChangeCallback = std::function<void(QWidget* dialog, void* data)>;

    CProp(CPropLB* list, ChangeCallback callback, void* data);
    ~CProp() override = default;

    void NotifyChanged(QWidget* editor) override { (void)editor; }
    virtual void BeginEdit(const platform::ui::RECT& rect) { (void)rect; }
    virtual void Draw(platform::ui::Dc& dc, const platform::ui::RECT& rect) {
        (void)dc;
        (void)rect;
    }
    virtual int GetPreferredWidth() { return 0; }
    virtual void SetFlags(int flags) { m_flags = flags; }
    virtual void SetOptions(int options) { (void)options; }
    virtual void SetCheck(int state) { (void)state; }

    int GetFlags() const { return m_flags; }
    bool IsReadOnly() const { return (m_flags & kPropReadOnly) != 0; }

protected:
    void CallBack();

    CPropLB* m_pList;
    QWidget* m_pDialog;
    ChangeCallback m_callback;
    void* m_pData;
    int m_flags = 0;
};

class CPropCheckBox : public CProp {
public:
    CPropCheckBox(CPropLB* list, int32_t* value, int flags, ChangeCallback callback, void* data);
    void NotifyChanged(QWidget* editor) override;
    void BeginEdit(const platform::ui::RECT& rect) override;
    void Draw(platform::ui::Dc& dc, const platform::ui::RECT& rect) override;
    int GetPreferredWidth() override { return 25; }

    int32_t* m_pValue;
};

class CPropEdit : public CProp {
public:
    CPropEdit(CPropLB* list, QString* value, int flags, ChangeCallback callback, void* data);
    ~CPropEdit() override;
    void NotifyChanged(QWidget* editor) override;
    void BeginEdit(const platform::ui::RECT& rect) override;
    void Draw(platform::ui::Dc& dc, const platform::ui::RECT& rect) override;
    int GetPreferredWidth() override;
    CFloatingEdit* Editor() const { return m_pEditor; }
    // Greyed text shown in place of an empty value, in the row and in its editor.
    void SetPlaceholder(const QString& text) { m_Placeholder = text; }
    const QString& GetPlaceholder() const { return m_Placeholder; }

    CFloatingEdit* m_pEditor = nullptr;
    QString* m_pValue;
    QString m_Placeholder;
};

class CPropCombo : public CProp {
public:
    CPropCombo(CPropLB* list, uint32_t comboStyle, int flags, const QStringList* choices, QString* value,
               ChangeCallback callback, void* data);
    ~CPropCombo() override;
    void NotifyChanged(QWidget* editor) override;
    void BeginEdit(const platform::ui::RECT& rect) override;
    void Draw(platform::ui::Dc& dc, const platform::ui::RECT& rect) override;
    int GetPreferredWidth() override;
    CFloatingCombo* Editor() const { return m_pEditor; }

    CFloatingCombo* m_pEditor = nullptr;
    QString* m_pValue;
    const QStringList* m_pChoices;
    uint32_t m_comboStyle;
};

class CPropRadioBtn : public CProp {
public:
    CPropRadioBtn(CPropLB* list, int state, int options, int flags, ChangeCallback callback, void* data);
    void NotifyChanged(QWidget* editor) override;
    void BeginEdit(const platform::ui::RECT& rect) override;
    void Draw(platform::ui::Dc& dc, const platform::ui::RECT& rect) override;
    int GetPreferredWidth() override { return 25; }
    void SetOptions(int options) override { m_options = options; }
    void SetCheck(int state) override { m_state = state; }

    int m_state;
    int m_options;
};

class CPropTriStateCheckBox : public CProp {
public:
    CPropTriStateCheckBox(CPropLB* list, int state, int options, int flags, ChangeCallback callback,
                          void* data);
    void NotifyChanged(QWidget* editor) override;
    void BeginEdit(const platform::ui::RECT& rect) override;
    void Draw(platform::ui::Dc& dc, const platform::ui::RECT& rect) override;
    int GetPreferredWidth() override { return 25; }
    void SetOptions(int options) override { m_options = options; }
    void SetCheck(int state) override { m_state = state; }

    int m_state;
    int m_options;
};

// A report list that stands in place of a placeholder control: a label and one editor a cell.
class CPropLB : public OwnerDrawListView {
public:
    using SelectionCallback = std::function<void(QWidget* dialog)>;
    using DoubleClickCallback = std::function<void(QWidget* dialog, int row)>;

    struct Row {
        QString label;
        int32_t enabled = 1;
        int32_t editable = 1;
        void* userData = nullptr;
        std::vector<CProp*> editors;
    };

    CPropLB(QWidget* dialog, QWidget* placeholder, SelectionCallback selectionChanged,
            DoubleClickCallback doubleClick, uint32_t extraStyle, bool clientMapping);
    ~CPropLB() override;

    // Grid lines, full-row selection and buffered painting; the extra styles have no further
    // counterpart here.
    void SetExtendedStyle(uint32_t extra) {
        (void)extra;
        m_gridLines = true;
        viewport()->update();
    }
    void InsertColumn(int index, const QString& text, int width);
    bool AddRow(const QString& label, int32_t enabled, int32_t editable);
    bool AddRowWithData(const QString& label, void* data);
    bool AddCheckBox(int32_t* value, int flags, CProp::ChangeCallback callback, void* data);
    bool AddCombo(uint32_t comboStyle, int flags, const QStringList* choices, QString* value,
                  CProp::ChangeCallback callback, void* data);
    bool AddEdit(QString* value, int flags, CProp::ChangeCallback callback, void* data);
    bool AddEditGetEditor(QString* value, int flags, CPropEdit*& editor);
    bool AddRadioButton(int state, int options, int flags, CProp::ChangeCallback callback, void* data,
                        CPropRadioBtn*& editor);
    bool AddTriStateCheckBox(int state, int options, int flags, CProp::ChangeCallback callback, void* data,
                             CPropTriStateCheckBox*& editor);
    bool AddEmptyCell();
    int GetLastRowCellCount() const;
    int GetRowCount() const { return GetItemCount(); }
    int FindRow(const QString& label) const;
    bool RenameRow(const QString& oldLabel, const QString& newLabel);
    void SetRowEnabled(int row, int32_t enabled);
    void SetRowsEnabled(const QStringList& labels, int32_t enabled);
    void GetSelectedRows(std::vector<int>& rows) const { rows = GetSelectedRowsInView(); }
    bool GetColumnFitWidth(int column, int& width);
    void BeginEditCell(int row, int column);
    void RedrawAllRows() { viewport()->update(); }
    void DeleteAllRows();
    void RemoveAll();

    const std::vector<std::unique_ptr<Row>>& Rows() const { return m_rows; }
    QWidget* Dialog() const { return m_pDialog; }
    // Every radio button of the list.
    std::vector<CPropRadioBtn*> RadioButtons() const;
    QFont MeasuringFont() const;

protected:
    void DrawItem(const PropDrawItem& item) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool AddCell(CProp* editor);

    QWidget* m_pDialog;
    SelectionCallback m_selectionChanged;
    DoubleClickCallback m_doubleClick;
    std::vector<std::unique_ptr<Row>> m_rows;
};
