#pragma once

#include "core/k220/PhysicalUnit.h"
#include "platform/ui/Dialog.h"

#include <QString>
#include <QStringList>

#include <array>

class CBranch;
class CPropLB;

// The modal dialog that describes a new bump-test point: name, dimension, hits, the frequency
// range and the unit of its spectrum cells. It writes nothing; the caller reads the getters
// after OK. Frequencies are shown in the program's frequency unit and handed out in Hz.
class CBumpTestDlg : public platform::ui::Dialog {
public:
    CBumpTestDlg(CBranch* parentBranch, QWidget* parent);
    ~CBumpTestDlg() override;

    QString GetName() const { return m_name; }
    // 3 for "1D" and any other text, 4 for "2D", 5 for "3D".
    int GetDimensionKind() const;
    int GetHits() const;
    // 0 for "< None >".
    int GetMinFreqHz() const;
    int GetRangeHz() const;
    // mm/s when the text matches no unit of the list.
    k220::PhysicalUnit GetUnit() const;
    bool IsNegativeAveraging() const { return m_negativeAveraging == 1; }

    // The Hits row's text was committed: outside 1 to 1000 it is refused and reset to "4".
    void OnHitsChanged();

    CPropLB* GetList() const { return m_list; }
    const k220::PhysicalUnit& GetFrequencyUnit() const { return m_freqUnit; }

    static constexpr int IDD = 834;
    static constexpr int IDC_LIST_FRAME = 1026;

    // The units offered, in list order.
    static const std::array<k220::PhysicalUnit, 10> kUnits;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OpenNameEditor();
    // The option text of a frequency in Hz: in the dialog's unit, truncated, grouped.
    QString FrequencyText(double hz) const;
    int FrequencyTextToHz(const QString& text) const;

    k220::PhysicalUnit m_freqUnit;
    CPropLB* m_list = nullptr;
    QString m_name;
    QStringList m_dimensionOptions;
    QString m_dimension;
    QStringList m_hitsOptions;
    QString m_hits;
    QStringList m_fminOptions;
    QString m_fmin;
    QStringList m_rangeOptions;
    QString m_range;
    QStringList m_unitTexts;
    QString m_unit;
    int32_t m_negativeAveraging = 0;
};
