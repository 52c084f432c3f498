#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "dialogs/cell/CellDlgPage.h"
#include "model/cells/MeasParamBlock.h"
#include "platform/ui/Dialog.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CDataCell;
class CDataCellDlg;
class CPropLB;

// The page of the dialog's parameters (the creator of CellPageKind::Params).
std::unique_ptr<ICellDlgPage> CreateDataCellParamsPage(CDataCellDlg& dialog, CellPageKind kind);

// The key of the octave range table for a range code 1 to 9; false for other codes.
bool OctaveRangeKey(int32_t rangeCode, int32_t& key);

// Rows of the parameters page, by the number the page's flags and appliers use.
enum CellParamRow : int32_t {
    RowQuantity = 1,
    RowSpeedQuantity = 2,
    RowQuantityB = 3,
    RowInput = 4,
    RowInputA = 5,
    RowInputB = 6,
    RowChannel = 7,
    RowPulses = 8,
    RowTachoLevel = 9,
    RowTriggerControl = 10,
    RowTriggers = 11,
    RowLength = 12,
    RowFmin = 13,
    RowFmax = 14,
    RowFs = 15,
    RowTrackFmax = 16,
    RowRange = 17,
    RowDelvanVelFmin = 18,
    RowDelvanAccFmin = 19,
    RowLines = 20,
    RowOrders = 21,
    RowWindow1 = 22,
    RowWindow2 = 23,
    RowFrfResult = 24,
    RowDemodFmin = 25,
    RowDemodFmax = 26,
    RowVfdFmin = 27,
    RowVfdFmax = 28,
    RowVornicFs = 29,
    RowSampleRate = 30,
    RowDetectFull = 31,
    RowDetectTrue = 32,
    RowComponent = 33,
    RowDetectPlain = 34,
    RowAvgTypeA = 35,
    RowAvgTypeB = 36,
    RowAvgTypeC = 37,
    RowAverages = 38,
    RowWeighting = 39,
    RowOctRange = 40,
    RowOctResolution = 41,
    RowOverlap = 42,
    RowOrdersRange = 43,
    RowOrdFreq = 44,
    RowSpeedValue = 45,
    RowResolution = 46,
    RowBinaryInput = 47,
    RowCoupling = 48,
    RowMeasTime = 49,
    RowExport = 50,
    RowExportCsv = 51,
    RowDensInterval = 52,
    RowDensBands = 53,
    RowDuration = 54,
    CellParamRowCount = 55
};

// The "Properties" page of the cell dialog: the measurement parameters of the selected cells as
// rows of a property list. Every row shows a text the page holds and every combo row a list
// the page holds; the cells are written only when the dialog is confirmed (ApplyToCells, on
// the save thread), except the input defaults of new cells (construction) and an imperial
// standard unit (first show).
class CDataCellParams : public platform::ui::Dialog, public ICellDlgPage {
public:
    static constexpr int IDD = 140;
    static constexpr int IDC_PROPLIST = 1026;

    CDataCellParams(CDataCellDlg* dialog, std::vector<CDataCell*>* cells, QWidget* parent = nullptr);
    ~CDataCellParams() override;

    platform::ui::Dialog* GetPageWindow() override { return this; }

    // --- Model and choice lists ---
    // Hz to the display unit of frequency; computed on first use, then kept for the page.
    float GetFrequencyFactor();
    QString GetFrequencyUnitText();
    // "Frequency [unit]".
    QString GetFrequencyLabel();
    // Lower and upper Hz of a table key; false with 16 and 16000 for a key not in the table.
    static bool GetOctaveRange(int32_t key, int32_t& lower, int32_t& upper);
    // Any selected cell not yet stored.
    bool HasNewCell() const;

    bool HasRow(int32_t row) const { return row > 0 && row < CellParamRowCount && rowPresent[row] != 0; }
    void MarkRow(int32_t row, bool present = true) {
        if (row > 0 && row < CellParamRowCount)
            rowPresent[row] = present ? 1 : 0;
    }
    CPropLB* PropList() const { return propList; }
    CDataCellDlg* Owner() const { return dialog; }
    const std::vector<CDataCell*>& Cells() const;

    // --- Text conversions ---
    // The row text of a unit: a free text itself, a quantity group "Quantity [display unit]",
    // empty for any other.
    static QString UnitToRowText(const k220::PhysicalUnit& unit);
    // The display unit whose row text equals the text, else a free-text unit of the text.
    static k220::PhysicalUnit UnitFromRowText(const QString& text);
    // A plain symbol through the three symbol tables; a free-text unit when none matches.
    static k220::PhysicalUnit UnitFromSymbol(const QString& text);
    QString GetCurrentUnitText() const;
    // The unit of the shown unit row; an empty text gives the undefined unit.
    k220::PhysicalUnit GetCurrentUnit() const;
    // Under the imperial system, the first standard unit of the unit's quantity, set on every
    // selected cell; false when nothing changed.
    bool AdoptStandardUnit(k220::PhysicalUnit& unit);

    bool GetFmin(float& hz);
    bool GetFmax(float& hz);
    bool GetFrequencyRange(float& fmin, float& fmax);
    bool GetDemodFmin(float& hz);
    bool GetDemodFmax(float& hz);
    bool GetVfdFmin(float& hz);
    bool GetVfdFmax(float& hz);
    // In the display unit: -1 for the marker, 0 for "By Band Fmax".
    bool GetSamplingFrequency(float& value);
    bool GetLength(float& value);
    bool GetDetectionType(int32_t& code) const;
    bool GetTriggerControl(int32_t& code) const;
    int32_t ChannelFromText(const QString& text) const;
    static int32_t AveragesFromText(const QString& text);
    // 1 "On", 2 "Off", 0 any other.
    static int32_t OnOffFromText(const QString& text);
    static int32_t PercentFromText(const QString& text);
    // Seconds; -1 for the empty text; false (after its message) for no valid duration.
    static bool DurationFromText(const QString& text, int32_t& seconds);
    // Text codes of the choice lists.
    static int32_t AveragingCodeFromText(const QString& text);
    static QString AveragingTextFromCode(int32_t code);
    static int32_t WeightingFromText(const QString& text);
    static int32_t OctResolutionFromText(const QString& text);
    static int32_t LevelAveragingFromText(const QString& text);

    // --- Template block and applying ---
    bool FillParamBlock(MeasParamBlock& block);
    // Writes the present rows into every selected cell (save thread).
    void ApplyToCells() override;
    // Replaces the texts of the rows the template has; null: templateId 0 and false.
    bool ApplyTemplate(const SubTypeRec* templ);

    // --- The page's state: texts and lists handed to the rows by pointer ---
    std::vector<CDataCell*>* cells = nullptr;
    CDataCellDlg* dialog = nullptr;
    std::array<ChannelSensorRec, 6> sensors;
    CPropLB* propList = nullptr;
    int32_t templateId = -1;
    float freqFactor = -1.0f;
    QString freqUnitText;
    k220::PhysicalUnit currentUnit{36, 0, 4, {}, 0};
    std::array<int32_t, CellParamRowCount> rowPresent{};

    QString demodFminValue;
    QString measTimeValue;
    QString speedUnitValue;
    QString densityBandsValue;
    QString durationValue;
    QString lengthLabel;
    QString windowLabel;

    QStringList unitChoicesA;
    QString unitValueA;
    QStringList unitChoicesB;
    QString unitValueB;
    QStringList inputChoices;
    QString inputValue;
    QStringList inputPairChoices;
    QString inputAValue;
    QString inputBValue;
    QStringList channelChoices;
    QString channelValue;
    QStringList pulsesChoices;
    QString pulsesValue;
    QStringList tachoLevelChoices;
    QString tachoLevelValue;
    QStringList triggerControlChoices;
    QString triggerControlValue;
    QStringList lengthSecChoices;
    QStringList triggersChoices;
    QStringList lengthChoices;
    QString lengthValue;
    QStringList fminChoices;
    QString fminValue;
    QStringList fmaxChoices;
    QString fmaxValue;
    QStringList rangeChoices;
    QString rangeValue;
    QStringList trackFmaxChoices;
    QString trackFmaxValue;
    QStringList vfdFminChoices;
    QString vfdFminValue;
    QStringList vfdFmaxChoices;
    QString vfdFmaxValue;
    QStringList delvanVelFminChoices;
    QString delvanVelFminValue;
    QStringList delvanAccFminChoices;
    QString delvanAccFminValue;
    QStringList demodFmaxChoices;
    QString demodFmaxValue;
    QStringList vornicFsChoices;
    QString vornicFsValue;
    QStringList sampleRateChoices;
    QString sampleRateValue;
    QStringList fsChoices;
    QString fsValue;
    QStringList linesChoices;
    QString linesValue;
    QStringList ordersChoices;
    QString ordersValue;
    QStringList ordersRangeChoices;
    QString ordersRangeValue;
    QStringList overlapChoices;
    QString overlapValue;
    QStringList averagesChoices;
    QString averagesValue;
    QStringList avgTypeChoicesA;
    QString avgTypeValueA;
    QStringList avgTypeChoicesB;
    QString avgTypeValueB;
    QStringList avgTypeChoicesC;
    QString avgTypeValueC;
    QStringList windowChoices;
    QString windowValue1;
    QString windowValue2;
    QStringList frfResultChoices;
    QString frfResultValue;
    QStringList detectChoicesFull;
    QString detectValueFull;
    QStringList detectChoicesTrue;
    QString detectValueTrue;
    QStringList detectChoicesPlain;
    QString detectValuePlain;
    QStringList componentChoices;
    QString componentValue;
    QStringList weightingChoices;
    QString weightingValue;
    QStringList octRangeChoices;
    QString octRangeValue;
    QMap<QString, int32_t> octRangeIndex;
    QStringList octResolutionChoices;
    QString octResolutionValue;
    QStringList ordFreqChoices;
    QString ordFreqValue;
    QStringList speedValueChoices;
    QString speedValueValue;
    QStringList resolutionChoices;
    QString resolutionValue;
    QStringList binaryInputChoices;
    QString binaryInputValue;
    std::array<QStringList, 4> binaryAcChoices;
    std::array<QString, 4> binaryAcValues;
    std::array<QStringList, 4> binaryDcChoices;
    std::array<QString, 4> binaryDcValues;
    QStringList yesNoChoices;
    QString exportValue;
    QString exportCsvValue;
    QStringList densityIntervalChoices;
    QString densityIntervalValue;
    QStringList standardUnitChoices;

    // === Rows, change handlers and row checks (declarations of the rows' share) ===
    // Builds the rows once; nothing when the list has rows already.
    void FillRows();
    // "HH:MM", or "HH:MM:SS" with seconds left over; the marker for a negative count.
    static QString FormatDurationText(int32_t seconds);
    // The count of a "Speed / N" or "Frequency / N" text.
    static bool ParseResolutionFactorText(QString text, int32_t& factor);
    // The channel text of input codes 1 to 6, else the marker.
    void GetInputChannelText(int32_t input, QString& text) const;
    // Into whichever quantity row exists.
    void SetQuantityText(const QString& text);
    // The sampling frequencies above 2.56 x fmax, then "By Band Fmax".
    void BuildSampleRateChoices(QStringList& choices, float fmaxHz);
    // The resolution counts of a base (minimum 4, maximum 100000) and their row texts.
    static std::vector<int32_t> ResolutionCounts(double base);
    static QString FrequencyResolutionText(int32_t count);
    static QString SpeedResolutionText(int32_t count);
    static QStringList FrequencyResolutionList();
    static QStringList SpeedResolutionList(double base);

    // Change handlers of the rows.
    void OnRowEdited();
    void OnTimingRowEdited();
    void OnAveragesEdited();
    void OnDetectionEdited();
    void OnOrdersRangeEdited();
    void OnOrderOrFrequencyEdited();
    void OnResolutionEdited();
    void OnDurationEdited();
    void UpdateMeasurementTime();
    void UpdateComponentRow();
    void UpdateOrderOrFrequency();
    void UpdateResolution();
    void AddLengthRow();

    // Checks of the number rows and of the trigger and quantity rows.
    void CheckFmin();
    void CheckFmax();
    void CheckDemodFmin();
    void CheckDemodFmax();
    void CheckVfdFmin();
    void CheckVfdFmax();
    void CheckPulsesPerRotation();
    void CheckTachoTrigLevel();
    void CheckOrderFrequencyValue();
    void OnTriggerControlChanged();
    void OnQuantityChanged();

private:
    using Handler = void (CDataCellParams::*)();
    std::function<void(QWidget*, void*)> Bind(Handler handler);
    void AddComboRow(const QString& label, bool enabled, uint32_t style, int kind, QStringList* choices,
                     QString* value, Handler handler);
    void AddEditRow(const QString& label, bool enabled, int kind, QString* value, Handler handler);
    // Hz shown in the display unit of frequency.
    QString FrequencyText(double hz, int digits);
    // A row label with "%s" for the frequency unit.
    QString FrequencyLabel(const QString& pattern);
    QStringList OrderValueChoices();
    QStringList FrequencyValueChoices();
    // No template any more; the dialog is told.
    void MarkEdited();
    void RedrawRows();
    void RefreshLimitsPage();

public:
    // === end of the rows' share ===

protected:
    bool OnInitDialog() override;
    // Enter inside the page neither closes nor applies anything.
    void OnOK() override {}
    // Escape inside the page ends the whole dialog.
    void OnCancel() override;
    // Enter and Escape inside the page go to OnOK and OnCancel, not on to the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildChoiceLists();
    void SetNewCellInputDefaults();
    void ResetSensors();
    // The Hz value times the factor, truncated, grouped.
    QString FrequencyChoice(double hz);
    // "Quantity [display unit]".
    static QString QuantityEntry(const QString& quantity, const k220::PhysicalUnit& unit);
    // A sampling-frequency text in the display unit: -1 for the marker, 0 for "By Band Fmax";
    // false (value 0) for a text that is no number of 0 or more.
    static bool SamplingFrequencyOf(const QString& text, float& value);
    // Tells the dialog the unit of the Quantity row changed (currentUnit).
    void NotifyOwnerOfUnit();
    // The not-a-number message owned by the page; false.
    bool NotANumber(const QString& text);
};
