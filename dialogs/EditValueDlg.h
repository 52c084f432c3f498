#pragma once

#include "core/k220/PhysicalUnit.h"
#include "platform/WinTime.h"
#include "platform/ui/Dialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPointer>
#include <QTimeEdit>

#include <memory>
#include <vector>

class CDataCell;
class CEICheckValue;
class QLabel;
class QLineEdit;
struct DataListRow;
struct MeasValue;

// The date or time picker of the value editor. Ctrl+C is handed to the parent dialog as
// WM_COPY, which copies the editor's date and time to the clipboard.
template <class Picker> class CDateTimeCtrlEx : public platform::ui::Wnd<Picker> {
public:
    using platform::ui::Wnd<Picker>::Wnd;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
            platform::ui::PostMsg(platform::ui::HandleOf(this->parentWidget()), platform::ui::WM_COPY, 0, 0);
            event->accept();
            return;
        }
        Picker::keyPressEvent(event);
    }
};

// The label of a check-value item: a click enables the owner's editor while it is checked. A
// three-state box steps unchecked, checked, indeterminate.
class CCheckBox : public platform::ui::Wnd<QCheckBox> {
public:
    explicit CCheckBox(const QString& text, QWidget* parent = nullptr);

    // 0 unchecked, 1 checked, 2 indeterminate.
    int GetCheck() const;
    void SetCheck(int state);

    CEICheckValue* m_pOwner = nullptr;

protected:
    void nextCheckState() override;
};

// One edit item of the value editor: a label above an editor. The item keeps its value; its
// controls exist only while the dialog runs (OnInitDialog to its destruction).
class CEItem {
public:
    explicit CEItem(QString label);
    virtual ~CEItem();
    CEItem(const CEItem&) = delete;
    CEItem& operator=(const CEItem&) = delete;

    // Makes the label and the editor at their rectangles with the next ids; unionRect gets
    // the union of both. The editor, or null.
    virtual QWidget* CreateControls(const platform::ui::RECT& labelRect, const platform::ui::RECT& editRect,
                                    QWidget* parent, int& nextId, platform::ui::RECT& unionRect);
    virtual void DestroyControls();
    // Copies the editor's content into the item; a difference sets the modified flag.
    virtual bool StoreFromControls();
    virtual bool Validate();
    virtual int GetKind() const { return 0; }
    virtual QLabel* CreateLabel(const platform::ui::RECT& rect, QWidget* parent, int id);
    virtual bool GetDate(SYSTEMTIME& out) const;
    virtual bool GetTime(SYSTEMTIME& out) const;
    virtual bool GetValueText(QString& out) const;
    virtual bool GetCheckValue(QString& text, int& checkState) const;

    QWidget* GetEditor() const { return m_pEditCtrl; }

    QString m_Label;
    bool m_bModified = false; // never cleared
    QPointer<QWidget> m_pLabelCtrl;
    QPointer<QWidget> m_pEditCtrl;

protected:
    // The union of both controls' rectangles in the parent's client coordinates.
    platform::ui::RECT ControlsUnion() const;
    // The value editors' edit box, with the text.
    QLineEdit* CreateValueEdit(const platform::ui::RECT& rect, QWidget* parent, int id, const QString& text);
};

// A date, or a time of day, as a SYSTEMTIME.
class CEIDate : public CEItem {
public:
    CEIDate(const SYSTEMTIME& value, QString label) : CEItem(std::move(label)), m_Value(value) {}

    QWidget* CreateControls(const platform::ui::RECT& labelRect, const platform::ui::RECT& editRect,
                            QWidget* parent, int& nextId, platform::ui::RECT& unionRect) override;
    bool StoreFromControls() override;
    bool Validate() override { return true; }
    int GetKind() const override { return 1; }
    bool GetDate(SYSTEMTIME& out) const override;

    SYSTEMTIME m_Value;
};

class CEITime : public CEItem {
public:
    CEITime(const SYSTEMTIME& value, QString label) : CEItem(std::move(label)), m_Value(value) {}

    QWidget* CreateControls(const platform::ui::RECT& labelRect, const platform::ui::RECT& editRect,
                            QWidget* parent, int& nextId, platform::ui::RECT& unionRect) override;
    bool StoreFromControls() override;
    bool Validate() override { return true; }
    int GetKind() const override { return 2; }
    bool GetTime(SYSTEMTIME& out) const override;

    SYSTEMTIME m_Value;
};

// A number as text. OK takes only a text that reads as a number.
class CEIValue : public CEItem {
public:
    CEIValue(QString value, QString label) : CEItem(std::move(label)), m_Value(std::move(value)) {}

    QWidget* CreateControls(const platform::ui::RECT& labelRect, const platform::ui::RECT& editRect,
                            QWidget* parent, int& nextId, platform::ui::RECT& unionRect) override;
    bool StoreFromControls() override;
    bool Validate() override;
    int GetKind() const override { return 3; }
    bool GetValueText(QString& out) const override;

    QString m_Value;
};

// A number behind a check box; the editor is enabled while the box is checked, and only then
// must its text read as a number.
class CEICheckValue : public CEItem {
public:
    CEICheckValue(QString value, int checkState, int threeState, QString label)
        : CEItem(std::move(label)), m_nThreeState(threeState), m_nCheck(checkState),
          m_Value(std::move(value)) {}

    QWidget* CreateControls(const platform::ui::RECT& labelRect, const platform::ui::RECT& editRect,
                            QWidget* parent, int& nextId, platform::ui::RECT& unionRect) override;
    bool StoreFromControls() override;
    bool Validate() override;
    int GetKind() const override { return 4; }
    bool GetCheckValue(QString& text, int& checkState) const override;
    virtual CCheckBox* CreateCheckBox(const platform::ui::RECT& rect, QWidget* parent, int id);

    // The box was clicked: the editor follows its state.
    void OnCheckClicked();

    int m_nThreeState = 0;
    int m_nCheck = 1; // 0 unchecked, 1 checked, 2 indeterminate
    QString m_Value;
};

// The value editor: the time stamp, the values and the speed of one measured value or record,
// or the speed of a selection, as a grid of label and editor items. Fill, DoModal, read back;
// the caller stores the record.
class EditValueDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    EditValueDlg(QString caption, int columns, QWidget* parent = nullptr);
    ~EditValueDlg() override;

    // Each appends an item and gives its index.
    int AddDateItem(const SYSTEMTIME& value, const QString& label);
    int AddTimeItem(const SYSTEMTIME& value, const QString& label);
    int AddValueTextItem(const QString& value, const QString& label);
    int AddValueItem(double value, const QString& label);
    int AddCheckValueItem(const QString& value, int checkState, int threeState, const QString& label);

    // After IDOK. False for an index outside the list or an item of another kind.
    bool ReadValueItem(int index, double& value, bool& changed) const;
    bool ReadCheckValueItem(int index, double& value, int& checkState, bool& changed) const;

    // A measured value of a static or dynamic cell; false without a cell.
    bool FillFromMeasValue(const MeasValue& value, const CDataCell* cell);
    // False when an expected item is missing or a required number is no value; the caller
    // then stores nothing.
    bool ReadBackMeasValue(MeasValue& value, const CDataCell* cell, bool& changed) const;
    // A row of the record list; false without a cell or with an undefined speed unit.
    bool FillFromRecordRow(const DataListRow& row, const CDataCell* cell,
                           const k220::PhysicalUnit& speedUnit);
    bool ReadBackRecordRow(DataListRow& row, const CDataCell* cell, bool& changed) const;
    // The speed (Hz, DBL_MAX for none) of one or several values; false for an undefined unit.
    bool FillSpeedForSelection(double speedHz, const k220::PhysicalUnit& speedUnit, bool several);
    // The speed in the speed unit, DBL_MAX to clear it; an untouched indeterminate box reads
    // back unchanged.
    bool ReadBackSpeedForSelection(double& speed, bool& changed) const;

    // The names the record lists and the data cell dialog use.
    bool SetValue(const MeasValue& value, const CDataCell* cell) { return FillFromMeasValue(value, cell); }
    bool SetupMeasValue(const MeasValue& value, const CDataCell* cell) {
        return FillFromMeasValue(value, cell);
    }
    bool GetValue(MeasValue& value, const CDataCell* cell, bool& changed) const {
        return ReadBackMeasValue(value, cell, changed);
    }
    bool GetMeasValue(MeasValue& value, const CDataCell* cell, bool& changed) const {
        return ReadBackMeasValue(value, cell, changed);
    }
    bool SetRecordRow(const DataListRow& row, const CDataCell* cell, const k220::PhysicalUnit& speedUnit) {
        return FillFromRecordRow(row, cell, speedUnit);
    }
    bool GetRecordRow(DataListRow& row, const CDataCell* cell, bool& changed) const {
        return ReadBackRecordRow(row, cell, changed);
    }
    bool SetSpeedOnly(double speedHz, const k220::PhysicalUnit& speedUnit, bool several) {
        return FillSpeedForSelection(speedHz, speedUnit, several);
    }
    bool SetupSpeed(double speedHz, const k220::PhysicalUnit& speedUnit, bool several) {
        return FillSpeedForSelection(speedHz, speedUnit, several);
    }
    bool GetSpeed(double& speed, bool& changed) const { return ReadBackSpeedForSelection(speed, changed); }

    const std::vector<std::unique_ptr<CEItem>>& Items() const { return m_Items; }

    QString m_Caption;
    int m_nColumns = 2;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    intptr_t OnCopyMsg(uintptr_t wParam, intptr_t lParam);
    int Add(std::unique_ptr<CEItem> item);
    CEItem* ItemAt(int index, int kind) const;
    // The combined date and time of the date item at the index and the time item after it.
    bool ReadDateTime(int index, SYSTEMTIME& combined, bool& changed) const;
    // The speed item at the index: Hz when checked with a number above 0, else DBL_MAX.
    bool ReadSpeedItem(int index, double& speedHz, bool& changed) const;
    void AddSpeedItem(double speed, const k220::PhysicalUnit& unit, bool convertFromHz);

    std::vector<std::unique_ptr<CEItem>> m_Items;
};

// The label of a value with its unit: "Amplitude [mm/s]"; channel "A" gives "DC A [mm/s]".
QString MakeUnitLabel(const QString& text, const k220::PhysicalUnit& unit,
                      const QString& channel = QString());
