// The families a spectrum gets from its machine: the running speed and the shaft speeds behind
// gear stages, the bearing defect frequencies, the frequency marks of the tree, and the sidebands
// of the gear-mesh families.
#include "graphs/data/HarmFamilies.h"

#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrBearingsDlg.h"
#include "core/texts/StrGearDefDlg.h"
#include "core/texts/StrUnits.h"
#include "graphs/families/FamilySetup.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSeverity.h"

#include <algorithm>
#include <cstdint>

namespace Family {

namespace {

// Zero is refused because AddMachineFamilies takes a speed of 0 as "the record has none" and then
// turns to the speeds of the tree.
bool IsPositiveSpeed(double speed) {
    return IsValidNonNegative(speed) && speed > 0;
}

QString SpeedFamilyName(const QString& branchName) {
    return QStringLiteral("%1-%2").arg(g_strUnits.Speed, branchName);
}

// A factor of zero or below counts as 1.0, so the callers can divide by the result while they
// climb the tree.
double FactorOf(const CBranch* branch) {
    const double factor = branch->GetPointSpeedFactor();
    return factor <= 0 ? 1.0 : factor;
}

} // namespace

// Adds the families in a fixed order: shaft speeds, bearing defects, tree marks and last the
// record's own speed; harmonics and sidebands follow once the list is complete. False comes back
// when the cell is missing, is no spectrum or has no parent. True does not mean that a family was
// added, since a frequency without a peak is dropped silently.
bool CHarmFamilies::AddMachineFamilies(double speed, CDataCell* cell) {
    if (!cell || !cell->IsSpecType() || !cell->GetParent())
        return false;
    auto* point = dynamic_cast<CBranch*>(cell->GetParent());
    CBranch* machine = point ? FindMachineBranch(point) : nullptr;
    const bool positive = IsPositiveSpeed(speed);

    // The shaft speeds: from the record's speed down the factors towards the machine, or from
    // the speeds set on the tree when the record has none.
    if (positive && point && machine) {
        // The speed belongs to the measuring point and each factor leads to the shaft on the
        // parent's side, so the family takes the parent's name. With 25 Hz at the point and a
        // factor of 2.5, the parent's family lies at 10 Hz. A factor of 1.0 changes nothing and
        // adds no family.
        double shaft = speed;
        for (CBranch* branch = point; branch && branch != machine;) {
            const double factor = FactorOf(branch);
            CBranch* parent = branch->GetParentBranch();
            if (factor == 1.0) {
                branch = parent;
                continue;
            }
            shaft /= factor;
            AddNamedFamily(shaft, SpeedFamilyName(parent ? parent->GetName() : branch->GetName()), false);
            branch = parent;
        }
    } else if (speed == 0 && point) {
        QString source;
        double shaft = GetTreeItemSpeedHz(point, source);
        if (IsValidNonNegative(shaft)) {
            // Here a family takes the name of the branch itself, because the speed is used before
            // it is divided by that branch's factor. A speed set on the branch replaces the one
            // carried up from below, and the climb goes on from it.
            for (CBranch* branch = point; branch;) {
                const bool own = branch->HasOwnSpeed();
                if (own)
                    shaft = branch->GetSpeedHz();
                const double factor = FactorOf(branch);
                if (own || factor != 1.0)
                    AddNamedFamily(shaft, SpeedFamilyName(branch->GetName()), false);
                // Tested after the family is added, so the machine's own speed still gets one
                // before the climb ends.
                if (branch->IsMachine())
                    break;
                shaft /= factor;
                branch = branch->GetParentBranch();
            }
        }
    }

    const double top = double(m_LineCount) * m_LineSpacing;
    // Both ends are included; 400 lines of 2.5 Hz accept 0 to 1000 Hz.
    const auto inRange = [top](double f) { return f >= 0 && f <= top; };

    if (cell->IsEnvelope() && positive && point) {
        std::vector<CollectedBearing> bearings;
        point->CollectBearings(speed, bearings);
        for (const CollectedBearing& bearing : bearings) {
            const std::pair<const QString*, double> defects[] = {
                {&g_strBearingsDlg.BPFI, bearing.Bearing.BPFI},
                {&g_strBearingsDlg.BPFO, bearing.Bearing.BPFO},
                {&g_strBearingsDlg.BSF, bearing.Bearing.BSF},
                {&g_strBearingsDlg.FTF, bearing.Bearing.FTF},
            };
            for (const auto& [text, factor] : defects) {
                FamilyRecord family;
                family.number = 0;
                family.visible = 1;
                family.kind = FamilyKindBearing;
                family.name = QStringLiteral("%1[%2]").arg(*text, bearing.Bearing.Name);
                // The defect factors are multiples of the speed of the bearing's own shaft: 3.5 at
                // 20 Hz gives 70 Hz.
                family.frequency = factor * bearing.SpeedHz;
                // SnapToPeak has to run first because it rewrites the frequency; the range test
                // then judges the value that is stored.
                if (SnapToPeak(family.frequency) && inRange(family.frequency))
                    m_Families.push_back(std::move(family));
            }
        }
    }

    if (point) {
        std::vector<TreeMarkEntry> marks;
        point->CollectMarksUpward(marks);
        for (const TreeMarkEntry& entry : marks) {
            const TreeMarkRec& mark = entry.mark;
            double frequency = mark.Value;
            if (k220::IsUnitUndefined(mark.Unit)) {
                // An order of the speed.
                if (!IsValidNonNegative(speed))
                    continue;
                // A mark of 2.0 at a speed of 25 Hz lies at 50 Hz.
                frequency *= speed;
            } else if (!ConvertUnitValue(frequency, mark.Unit, k220::UnitHz)) {
                continue;
            }
            FamilyRecord family;
            family.number = 0;
            family.visible = 1;
            family.name = mark.Name;
            family.frequency = frequency;
            if (!SnapToPeak(family.frequency))
                continue;
            switch (mark.IdGroup) {
            case 0:
                family.kind = FamilyKindGeneralMark;
                break;
            case 1:
                family.kind = FamilyKindGearMark;
                break;
            case 2:
                family.kind = FamilyKindBladeMark;
                break;
            default:
                // This continue belongs to the loop over the marks, so a mark of another group is
                // dropped and not stored without a kind.
                continue;
            }
            if (inRange(family.frequency))
                m_Families.push_back(std::move(family));
        }
    }

    // Added after the tree's families and compared by frequency as well as by name, so a shaft
    // family that already sits on the same peak keeps its more specific name and no second one
    // appears.
    if (positive)
        AddNamedFamily(speed, g_strUnits.Speed, true);
    for (FamilyRecord& family : m_Families)
        FindHarmonics(family, m_Peaks);
    // Has to follow the harmonics, because the sidebands are searched around each harmonic of a
    // gear-mesh family too.
    AddGearMeshSidebands();
    return true;
}

void CHarmFamilies::AddNamedFamily(double frequency, const QString& name, bool byFrequency) {
    FamilyRecord family;
    family.number = 0;
    family.visible = 1;
    family.kind = FamilyKindSpeed;
    family.name = name;
    family.frequency = frequency;
    if (!SnapToPeak(family.frequency))
        return;
    // The frequency is compared after snapping. Two speeds that reach the same peak line get the
    // same interpolated value, which is why an exact comparison is enough here.
    const bool exists = std::any_of(m_Families.begin(), m_Families.end(), [&](const FamilyRecord& other) {
        return other.name == name || (byFrequency && other.frequency == family.frequency);
    });
    if (!exists)
        m_Families.push_back(std::move(family));
}

// Looks for sidebands at multiples of every speed family's frequency around the fundamental and
// the harmonics of each family whose name starts with the gear-mesh label. It picks them by name,
// so the families must have their final names before the call.
void CHarmFamilies::AddGearMeshSidebands() {
    const QString& prefix = g_strGearDefDlg.Label_GMF;
    const double df = m_LineSpacing;
    for (size_t g = 0; g < m_Families.size(); ++g) {
        if (!m_Families[g].name.startsWith(prefix, Qt::CaseSensitive))
            continue;
        // The entries as they are now; the sidebands added below are not visited.
        std::vector<FamilyLine> entries;
        // The copy is needed for more than the choice of entries: push_back on the family's lines
        // below can move the vector and would invalidate an iteration over it.
        entries.push_back({m_Families[g].name, m_Families[g].frequency});
        entries.insert(entries.end(), m_Families[g].lines.begin(), m_Families[g].lines.end());
        const double half = 0.5 * m_Families[g].frequency;
        for (size_t v = 0; v < m_Families.size(); ++v) {
            if (m_Families[v].kind != FamilyKindSpeed)
                continue;
            const double spacing = m_Families[v].frequency;
            const QString speedName = m_Families[v].name;
            for (const FamilyLine& entry : entries) {
                int32_t misses = 0;
                for (int32_t m = 1; m <= 5; ++m) {
                    // Sidebands stay within half the mesh frequency of their line, so those of
                    // neighbouring harmonics do not run into each other. For a mesh at 500 Hz and
                    // a speed of 120 Hz, orders 1 and 2 fit and order 3, at 360 Hz, is beyond 250.
                    if (double(m) * spacing > half)
                        break;
                    for (const int32_t order : {-m, m}) {
                        FamilyPeak peak;
                        if (FindSidebandPeak(m_Peaks, df, entry.frequency, spacing, order, &peak))
                            m_Families[g].lines.push_back(
                                {MakeSidebandLabel(order, speedName, entry.label), peak.frequency});
                        else
                            ++misses;
                    }
                    // Misses add up over both sides and are not reset by a hit. Two at order 1 and
                    // one at order 2 end the search around this line.
                    if (misses >= 3)
                        break;
                }
            }
        }
    }
}

} // namespace Family

// With both options on, order -2, speed name "Speed-Motor" and line name "x2" give "x2 -2
// Speed-Motor"; with both off, just "-2". Order 0 gives no number. The negative order is widened
// before its sign is turned, because the smallest int32_t has no positive counterpart.
QString MakeSidebandLabel(int32_t order, const QString& speedName, const QString& lineName) {
    QString text;
    if (order < 0)
        text = QStringLiteral("-%1").arg(-int64_t(order));
    else if (order >= 1)
        text = QStringLiteral("+%1").arg(order);
    if (g_FamilySetup.DisplaySidebandSpd)
        text += QLatin1Char(' ') + speedName;
    if (g_FamilySetup.DisplaySidebandGMF)
        text = lineName + QLatin1Char(' ') + text;
    return text;
}
