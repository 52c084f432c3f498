// The line marks of the stored record, the spectrum copy with scaled harmonics, and the
// bearing and machine-frequency labels of the amplitude line.
#include "graphs/data/SpecAmplitude.h"

#include "core/ValueText.h"
#include "core/texts/StrBearingsDlg.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// The display name of a bearing: its item's name and its designation.
QString BearingDisplayName(const CollectedBearing& bearing) {
    // The resulting string also serves as the identity of the bearing's labels and as the active
    // label id, so both are compared as whole strings; two bearings with the same branch name and
    // designation form one group.
    return bearing.BranchName + QLatin1Char(' ') + bearing.Bearing.Name;
}

// Both ends count as inside. The comparison is negated so that a position that is not a number
// lands outside as well.
bool OutsideRange(const CScale& range, double x) {
    return !(x >= range.GetFrom() && x <= range.GetMax());
}

} // namespace

// Replaces the marks: bit 0 is cleared on every line before the listed ones are set. The record is
// flagged as changed first, whether or not the rewrite succeeds.
bool CProviderAmplitude::MarkLines(const std::vector<int32_t>& lines) {
    MarkRecordChanged();
    return RewriteStoredLines(Record,
                              [&lines](std::vector<DynSample>& items) { SetLineMarks(items, lines, false); });
}

// With an empty list MarkLines does its clearing pass and then sets nothing.
bool CProviderAmplitude::ClearLineMarks() {
    return MarkLines({});
}

// Differs from MarkLines in passing keep as true, so earlier marks survive and the listed lines
// join them.
bool CProvideSpecLineFlag::AddLineMarks(const std::vector<int32_t>& lines) {
    const bool stored = RewriteStoredLines(
        Record, [&lines](std::vector<DynSample>& items) { SetLineMarks(items, lines, true); });
    // The flags shown come from the stored record again.
    Release();
    return stored;
}

// The caller hands in an empty vector; a filled one is refused. Harmonics start at k = 2, so a
// count of 1 leaves nothing to scale, and the negated test on gain also refuses a value that is
// not a number. The stored record stays untouched, as the scaling works on the copy in items.
bool CProviderAmplitude::GetHarmonicsScaledLines(std::vector<DynSample>& items, DynRecordHeader& info,
                                                 ICCursor* source, float gain) {
    const int harmonics = g_UserGlobalSettings.HarmonicCount;
    if (!Record || !items.empty() || !source || !(gain > 0) || harmonics <= 1)
        return false;
    const double f = source->GetPosition();
    info = Record->GetHeader().Header;
    // The inverted limits let the first value set both minimum and maximum. The second pair is 0
    // to match the zero second member given to the copied samples.
    info.Min1 = FLT_MAX;
    info.Max1 = -FLT_MAX;
    info.Min2 = 0;
    info.Max2 = 0;
    CProviderSpecAmplitude* main = nullptr;
    std::vector<float> values;
    // The header describes ItemCount lines, so a value array of another length is refused rather
    // than paired with it.
    if (!Record->GetAmplitudeProvider(main) || !main || !main->GetValues(values) ||
        int32_t(values.size()) != info.ItemCount)
        return false;
    items.assign(values.size(), DynSample{0.f, 0});
    for (size_t i = 0; i < values.size(); ++i) {
        items[i].value = values[i];
        info.Min1 = std::min(info.Min1, values[i]);
        info.Max1 = std::max(info.Max1, values[i]);
    }
    // Runs after the loop because it takes the limits by reference and adjusts them for the scaled
    // lines; the copy and its header then agree.
    ScaleHarmonicLines(items, f, info.DataStep, harmonics, gain, info.Min1, info.Max1);
    return true;
}

// Adds four labels per bearing below the cell's parent and makes the first bearing active. False
// means that an object needed for the work is absent; a true result can still mean that no label
// was added.
bool CProviderAmplitude::BuildBearingLabels() {
    CBuffer_Spec* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    auto* parent = cell ? dynamic_cast<CBranch*>(cell->GetParent()) : nullptr;
    if (!buffer || !cell || !parent || !Record || !cell->GetDb())
        return false;
    const double speed = Record->GetSpeed();
    // Written as a negation so that a speed that is not a number stops here too. An unusable speed
    // is not a failure, it just leaves nothing to label.
    if (!(speed >= 0) || speed >= DBL_MAX)
        return true;
    std::vector<CollectedBearing> bearings;
    parent->CollectBearings(speed, bearings);
    CScale full;
    GetXRange(full);
    // Made without the label lock, which is the last lock of the graph data: the values come
    // from the record, the active name goes to the vector and the view.
    std::vector<CMovableLabel*> made;
    QString firstName;
    bool firstMade = false;
    const bool extended = g_UserGlobalSettings.GetDispBearExtInfo();
    const int code = GetXUnitCode();
    const QString unitText = GetXUnitText();
    const QString amplitudeUnit = extended ? GetAmplitudeUnitText() : QString();
    for (size_t b = 0; b < bearings.size(); ++b) {
        const CollectedBearing& bearing = bearings[b];
        const QString name = BearingDisplayName(bearing);
        double factor = 0;
        if (!SpecXUnitFactor(code, speed, factor))
            continue;
        // The bearing's own speed in axis units; the defect factors are multiples of it. With 25
        // Hz, a unit factor of 1 and BPFO 3.5 the label sits at 87.5; BSF 2.5 is doubled and sits
        // at 2 x 25 x 2.5 = 125.
        const double s = bearing.SpeedHz * factor;
        const QString prefix =
            extended ? name + QStringLiteral(", ") : bearing.Bearing.Name + QStringLiteral(", ");
        const struct {
            double x;
            QString head;
        } entries[] = {
            {s * bearing.Bearing.FTF, prefix + g_strBearingsDlg.FTF},
            {2 * s * bearing.Bearing.BSF, g_strBearingsDlg.BSF + QLatin1Char('2')},
            {s * bearing.Bearing.BPFO, g_strBearingsDlg.BPFO},
            {s * bearing.Bearing.BPFI, g_strBearingsDlg.BPFI},
        };
        for (const auto& entry : entries) {
            const double y = GetValueAt(entry.x);
            QString text =
                entry.head + QStringLiteral(" (") + FormatSpecValue(entry.x) + QLatin1Char(' ') + unitText;
            if (extended)
                text += QStringLiteral(", ") + FormatSpecValue(y) + QLatin1Char(' ') + amplitudeUnit;
            text += QLatin1Char(')');
            auto* label = new CMovableLabelDyn(this);
            // The name as key and the type 2 are what RaiseActiveBearingLabels and
            // SelectNextBearing use to find and group these labels; change them together.
            label->Setup(name, text, -1.0, -1.0, entry.x, y, CMovableLabel::kShowAll, 2, 0);
            // Labels beyond the axis stay in the list and are only set inactive.
            label->m_bInactive = OutsideRange(full, entry.x);
            made.push_back(label);
        }
        if (b == 0) {
            firstName = name;
            firstMade = true;
        }
    }
    {
        // The list takes over the raw pointers here. Sorting by key first keeps the labels of one
        // bearing next to each other, which the rotation in RaiseActiveBearingLabels builds on.
        std::lock_guard<std::recursive_mutex> lock(LabelLock);
        Labels.insert(Labels.end(), made.begin(), made.end());
        SortLabelsByKeyAndX(Labels);
    }
    // If the first bearing got no labels, the active name in the vector and the view stays as it
    // was.
    if (firstMade) {
        if (CSpecRecVector* vector = Record->GetVector())
            vector->SetActiveLabelId(firstName);
        if (GraphView* view = buffer->GetGraphView())
            view->ActivBearingLbl = firstName;
    }
    return true;
}

// Reorders the bearing labels among the slots they already occupy, so that the active bearing
// comes last; labels of other types keep their index.
bool CProviderAmplitude::RaiseActiveBearingLabels() {
    CBuffer_Spec* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    CSpecRecVector* vector = Record ? Record->GetVector() : nullptr;
    if (!buffer || !cell || !cell->GetDb() || !Record || !vector)
        return false;
    const QString active = vector->GetActiveLabelId();
    std::lock_guard<std::recursive_mutex> lock(LabelLock);
    std::vector<size_t> places;
    std::vector<CMovableLabel*> bearings;
    for (size_t i = 0; i < Labels.size(); ++i) {
        if (Labels[i] && Labels[i]->m_LabelType == 2) {
            places.push_back(i);
            bearings.push_back(Labels[i]);
        }
    }
    // This check must come before the loop: without a match the rotation would not end, and with
    // no bearing labels back() would read an empty vector.
    if (std::none_of(bearings.begin(), bearings.end(),
                     [&active](const CMovableLabel* label) { return label->m_Identity == active; }))
        return false;
    // Each pass moves the last label to the front. With A active, A A B B becomes B A A B and then
    // B B A A, so the cyclic order of the bearings is kept.
    while (bearings.back()->m_Identity != active)
        std::rotate(bearings.rbegin(), bearings.rbegin() + 1, bearings.rend());
    for (size_t k = 0; k < places.size(); ++k)
        Labels[places[k]] = bearings[k];
    return true;
}

// Moves the active id to the next bearing, wrapping at the end. The labels themselves are not
// reordered here; RaiseActiveBearingLabels does that from the id. The switch counter rises even
// when there is nothing to switch to.
bool CProviderAmplitude::SelectNextBearing() {
    ++BearingSwitchCount;
    CSpecRecVector* vector = Record ? Record->GetVector() : nullptr;
    std::vector<QString> names;
    {
        std::lock_guard<std::recursive_mutex> lock(LabelLock);
        for (const CMovableLabel* label : Labels) {
            if (label && label->m_LabelType == 2 &&
                std::find(names.begin(), names.end(), label->m_Identity) == names.end())
                names.push_back(label->m_Identity);
        }
    }
    if (names.size() >= 2 && vector) {
        const auto current = std::find(names.begin(), names.end(), vector->GetActiveLabelId());
        // An active id not found among the labels is treated as if the first bearing were active,
        // so the second is chosen. The size check above guarantees that names[1] exists.
        const QString next =
            current == names.end() ? names[1] : *(current + 1 == names.end() ? names.begin() : current + 1);
        vector->SetActiveLabelId(next);
        CBuffer_Spec* buffer = GetBuffer();
        if (GraphView* view = buffer ? buffer->GetGraphView() : nullptr)
            view->ActivBearingLbl = next;
    }
    return true;
}

bool CProviderAmplitude::BuildMachineLabels(double speedHz) {
    CBuffer_Spec* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    if (!buffer || !cell || std::isnan(speedHz) || speedHz < 0 || speedHz >= DBL_MAX)
        return false;
    CBranch* machine = cell->GetMachine();
    double factor = 0;
    ISpectrumBufferOwner* owner = buffer->GetSpectrumOwner();
    // The factor relates the speed at the cell's parent to that of the machine. It is a divisor
    // below, hence the test for 0: 50 Hz with a factor of 2 asks for the frequencies at 25 Hz.
    if (!machine || !GetSpeedFactorToAncestor(cell->GetParent(), machine, factor) || factor == 0 || !owner)
        return false;
    const std::vector<std::pair<QString, double>> frequencies =
        owner->GetMachineFrequencies(cell, speedHz / factor);
    const QString key = QStringLiteral("machguid");
    CScale full;
    GetXRange(full);
    const int code = GetXUnitCode();
    if (code == 6)
        return true;
    const double recordSpeed = Record ? Record->GetSpeed() : 0.0;
    double unitFactor = 1;
    // Code 5 divides by the record's speed and so needs a positive, set one; the other codes need
    // a unit factor. Failing either, the method succeeds without labels.
    if (code == 5 ? !(recordSpeed > 0 && recordSpeed < DBL_MAX) : !SpecXUnitFactor(code, speedHz, unitFactor))
        return true;
    const QString xUnit = GetXUnitText();
    const QString amplitudeUnit = GetAmplitudeUnitText();
    std::vector<CMovableLabel*> made;
    for (const auto& [name, hz] : frequencies) {
        CMovableLabelDyn* label = nullptr;
        double x = 0;
        QString text;
        if (code == 5) {
            // The axis shows multiples of the speed: 100 Hz at a record speed of 25 Hz lies at 4.
            x = hz / recordSpeed;
            // The line at the frequency, as the cursor on that line reads it.
            const double y = GetNearestLineValue(x);
            text = FormatValueText(x, 10) + QStringLiteral("x, ") + FormatSpecValue(y) + QLatin1Char(' ') +
                   amplitudeUnit + QLatin1Char('\n') + name;
            label = new CMovableLabelDyn(this);
        } else {
            x = hz * unitFactor;
            const double y = GetNearestLineValue(x);
            text = FormatSpecValue(x) + QLatin1Char(' ') + xUnit + QStringLiteral(", ") + FormatSpecValue(y) +
                   QLatin1Char(' ') + amplitudeUnit + QLatin1Char('\n') + name;
            label = new CMovableLabelDynMachine(this);
        }
        label->Setup(key, text, 0.0, 0.0, x, GetNearestLineValue(x), CMovableLabel::kShowAll, 9, 0);
        label->m_bInactive = OutsideRange(full, x);
        made.push_back(label);
    }
    // The labels are complete before the lock is taken. The sort covers the whole list, not just
    // the new entries.
    std::lock_guard<std::recursive_mutex> lock(LabelLock);
    Labels.insert(Labels.end(), made.begin(), made.end());
    SortLabelsByX(Labels);
    return true;
}
