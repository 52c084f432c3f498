/*
 * Keeps the movable labels of one cell's series in step with the labels stored in the cell, in one
 * list per numbered kind. BuildLabels clones the stored set and fills the lists in shown units;
 * WriteKind goes the other way, merging one list into a new clone and writing it to the cell and
 * the database. Adding, deleting and saving labels all end in WriteKind. The flags in
 * m_LabelsFromCell, set by a successful build, tell WriteKind whether a stored label absent from
 * the list may be dropped. Kinds count from 1, lists and owners from 0.
 */
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "graphs/data/LabelConversions.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/NTrendPolar.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/DataCell.h"
#include "model/cells/Labels.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSeverity.h"

#include <memory>

using k220::PhysicalUnit;

namespace {
// Labels made from the tree's notes: shown, never stored.
constexpr int kNoteLabel = CMovableLabel::kTopPinnedLabel;

bool IsTwoDimensional(int kind) {
    return kind == 5 || kind == 6 || kind == 9;
}
bool IsPolarKind(int kind) {
    return kind == 4 || kind == 9;
}
} // namespace

bool INTrendProvider::AddLabel(const QString& text, double x, double y, int anchored, double x2, double y2) {
    return m_pGenerator && m_pGenerator->AddLabel(this, text, x, y, anchored, x2, y2);
}

bool INTrendProvider::DeleteLabel(const QString& name) {
    return m_pGenerator && m_pGenerator->DeleteLabel(this, name);
}

// Goes through the series rather than straight to WriteKind, so a released label passes the same
// checks as a direct save. A missing series gives a null provider and so 0.
int CINTrendGen_StaticDC::KindLabelOwner::SaveLabels() {
    return generator && generator->SaveLabels(generator->SeriesOfKind(kind), 0, 0) ? 1 : 0;
}

INTrendProvider* CINTrendGen_StaticDC::SeriesOfKind(int kind) const {
    switch (kind) {
    case 1:
        return m_pAmpl.get();
    case 2:
        return m_pPhase.get();
    case 3:
        return m_pSpeed.get();
    case 4:
        return m_pPolar.get();
    case 5:
        return m_pSpeedAmpl.get();
    case 6:
        return m_pSpeedPhase.get();
    case 7:
        return m_pGapA.get();
    case 8:
        return m_pGapB.get();
    case 9:
        return m_pCentreLine.get();
    default:
        return nullptr;
    }
}

// Null is refused first, since a series that was not created is also null and would match: with
// only the phase series missing, null would come out as kind 2.
int CINTrendGen_StaticDC::LabelKindOf(INTrendProvider* provider) const {
    if (!provider)
        return 0;
    for (int kind = 1; kind <= kLabelKinds; ++kind) {
        if (SeriesOfKind(kind) == provider)
            return kind;
    }
    return 0;
}

// Needs a cell, so callers check m_pCell first. For kind 6, y stays in degrees while x goes
// between the speed unit and hertz; kinds 1, 7 and 8 leave the x units at their defaults.
CINTrendGen_StaticDC::KindUnits CINTrendGen_StaticDC::UnitsOfKind(int kind) {
    KindUnits u;
    PhysicalUnit amplitude;
    GetAmplitudeUnit(amplitude, false, nullptr);
    PhysicalUnit speed;
    GetSpeedUnit(speed, false);
    const PhysicalUnit cellUnit = m_pCell->GetUnit();
    switch (kind) {
    case 2:
    case 6:
        u.yShown = u.yStored = k220::UnitDegree;
        break;
    case 3:
        u.yShown = speed;
        u.yStored = k220::UnitHz;
        break;
    default:
        u.yShown = amplitude;
        u.yStored = cellUnit;
        break;
    }
    if (kind == 5 || kind == 6) {
        u.xShown = speed;
        u.xStored = k220::UnitHz;
    } else if (IsPolarKind(kind)) {
        // Both polar coordinates are values in the amplitude unit.
        u.xShown = amplitude;
        u.xStored = cellUnit;
    }
    return u;
}

// Hands out the live list, not a copy, so changes made through the pointer are what the next save
// writes. Kind 3 is held at index 2.
std::vector<CMovableLabel*>* CINTrendGen_StaticDC::GetLabelList(INTrendProvider* provider, int a, int b) {
    (void)a;
    (void)b;
    const int kind = LabelKindOf(provider);
    return kind ? &m_Labels[size_t(kind - 1)] : nullptr;
}

void CINTrendGen_StaticDC::ClearLabelLists() {
    for (std::vector<CMovableLabel*>& list : m_Labels) {
        for (CMovableLabel* label : list)
            delete label;
        list.clear();
    }
    // The flags must fall with the lists: an empty list still marked as read from the cell would
    // make the next WriteKind remove the stored labels of that kind.
    m_LabelsFromCell.fill(false);
}

void CINTrendGen_StaticDC::AddNoteLabels() {
    auto* parent = dynamic_cast<CBranch*>(m_pCell->GetParentItem());
    if (!parent)
        return;
    std::vector<TreeNoteEntry> notes;
    parent->CollectNotesUpward(notes);
    for (const TreeNoteEntry& entry : notes) {
        QString text = entry.note.text;
        if (entry.item)
            text = entry.item->GetName() + QStringLiteral("\r\n") + entry.note.text;
        auto* label = new CMovableLabelNStat(&m_LabelOwners[0]);
        const double time = FileTimeToMs(entry.note.time);
        // Box and target share one point, at the note's time and value 0. The kNoteLabel type is
        // what makes WriteKind pass over it.
        label->Setup(CreateGuidString(), text, time, 0, time, 0, CMovableLabel::kShowAll, kNoteLabel, 1);
        m_Labels[0].push_back(label);
    }
}

bool CINTrendGen_StaticDC::BuildLabels() {
    ClearLabelLists();
    if (!m_pBuffer || !m_pCell)
        return false;
    std::unique_ptr<Labels> stored = m_pCell->CloneLabels();
    if (!stored)
        stored = std::make_unique<Labels>();
    const bool userShown = m_pBuffer->GetDisplayMode() != 0;
    bool result = true;
    for (int kind = 1; kind <= kLabelKinds; ++kind) {
        // A kind skipped here keeps an empty list and a false flag, so a later save does not take
        // its stored labels for deleted ones.
        if (!SeriesOfKind(kind) || !userShown)
            continue;
        const KindUnits u = UnitsOfKind(kind);
        std::vector<CMovableLabel*>* list = &m_Labels[size_t(kind - 1)];
        ILabelOwner* owner = &m_LabelOwners[size_t(kind - 1)];
        // Polar is tested first because kind 9 is in both groups and has to reach the polar
        // builder.
        bool built = false;
        if (IsPolarKind(kind))
            built = CreatePolarLabels(stored.get(), list, owner, u.yShown, kind, nullptr);
        else if (IsTwoDimensional(kind))
            built = CreateNStatXYLabels(stored.get(), list, owner, u.xShown, u.yShown, kind);
        else
            built = CreateNStatLabels(stored.get(), list, owner, u.yShown, kind);
        m_LabelsFromCell[size_t(kind - 1)] = built;
        result = result && built;
    }
    // Notes go into the amplitude list, so they need that series; they are added whatever the
    // display mode is and do not affect the result.
    if (m_pAmpl && m_pBuffer->GetBranchNotesMode() != 0)
        AddNoteLabels();
    return result;
}

// With labels A and B stored and only A in the list, B is dropped if the list was read from the
// cell. If the flag is false, B stays, because its absence from the list then proves nothing.
bool CINTrendGen_StaticDC::WriteKind(int kind, bool removeAll, const QString& removed) {
    if (kind < 1 || kind > kLabelKinds || !m_pCell)
        return false;
    std::unique_ptr<Labels> copy = m_pCell->CloneLabels();
    if (!copy)
        copy = std::make_unique<Labels>();
    const std::vector<CMovableLabel*>& list = m_Labels[size_t(kind - 1)];
    const bool mayRemove = removeAll || m_LabelsFromCell[size_t(kind - 1)];
    const auto listed = [&](const QString& name) {
        for (const CMovableLabel* label : list) {
            if (label->m_LabelType != kNoteLabel && label->m_Identity == name)
                return true;
        }
        return false;
    };

    // Take this kind's stored labels out, in order; the others stay in front.
    std::vector<std::unique_ptr<Label>> others;
    std::vector<std::unique_ptr<Label>> taken;
    {
        QMutexLocker lock(&copy->vLabels.GetLock());
        for (int i = 0; i < copy->vLabels.GetCount(); ++i) {
            auto label = std::make_unique<Label>();
            CopyLabelProperties(copy->vLabels[i], label.get());
            if (label->graphType == kind)
                taken.push_back(std::move(label));
            else
                others.push_back(std::move(label));
        }
    }
    std::erase_if(taken, [&](const std::unique_ptr<Label>& label) {
        return label->guid == removed || (mayRemove && !listed(label->guid));
    });

    const KindUnits u = UnitsOfKind(kind);
    const int32_t itemId = m_pCell->GetId();
    // Kind 9 takes the first branch; its callers pass the same target unit for x and y, so both
    // polar coordinates are converted alike.
    const auto fill = [&](const CMovableLabel* overlay, Label* label, const PhysicalUnit& yTo,
                          const PhysicalUnit& xTo) {
        if (IsTwoDimensional(kind))
            return FillStatXYLabel(overlay, label, itemId, -1, u.yShown, yTo, u.xShown, xTo);
        if (kind == 4) {
            // The polar plot shows X converted like Y: it goes back the same way, or every
            // save and rebuild would scale it again.
            const bool filled = FillStatXYLabel(overlay, label, itemId, -1, u.yShown, yTo, u.xShown, yTo);
            label->axeXUnit = 1;
            return filled;
        }
        return FillStatLabel(overlay, label, itemId, -1, u.yShown, yTo, 1, 1);
    };
    for (const CMovableLabel* overlay : list) {
        if (overlay->m_LabelType == kNoteLabel)
            continue;
        Label* match = nullptr;
        for (const std::unique_ptr<Label>& label : taken) {
            if (label->guid == overlay->m_Identity) {
                match = label.get();
                break;
            }
        }
        if (!match) {
            // A label stored for every kind is shown in each list: it is updated where it is
            // and keeps belonging to every kind, instead of gaining a copy of this kind.
            for (const std::unique_ptr<Label>& label : others) {
                if (label->graphType < 1 && label->guid == overlay->m_Identity) {
                    const int32_t graphType = label->graphType;
                    const PhysicalUnit yTo = label->unitY;
                    const PhysicalUnit xTo = IsPolarKind(kind) ? label->unitY : label->_unitX;
                    fill(overlay, label.get(), yTo, xTo);
                    label->graphType = graphType;
                    match = label.get();
                    break;
                }
            }
            if (match)
                continue;
        }
        if (match) {
            // An existing label keeps the units it was stored with; u.yStored and u.xStored apply
            // to new ones only. A new kind 3 label is thus stored in hertz, while an old one stays
            // in its own unit.
            const PhysicalUnit yTo = match->unitY;
            const PhysicalUnit xTo = IsPolarKind(kind) ? match->unitY : match->_unitX;
            fill(overlay, match, yTo, xTo);
        } else {
            auto label = std::make_unique<Label>();
            fill(overlay, label.get(), u.yStored, u.xStored);
            taken.push_back(std::move(label));
        }
    }

    // Saving a kind moves its labels behind the others, new ones last: stored kinds 1, 2, 1 become
    // 2, 1, 1 when kind 1 is saved.
    Labels result;
    for (std::unique_ptr<Label>& label : others)
        result.vLabels.Add(label.release());
    for (std::unique_ptr<Label>& label : taken)
        result.vLabels.Add(label.release());
    m_pCell->SetLabels(&result);
    return m_pCell->InsertIntoDb();
}

bool CINTrendGen_StaticDC::AddLabel(INTrendProvider* provider, const QString& text, double x, double y) {
    return AddLabel(provider, text, x, y, 1, x, y);
}

bool CINTrendGen_StaticDC::AddLabel(INTrendProvider* provider, const QString& text, double x, double y,
                                    int anchored, double x2, double y2) {
    if (!provider || !m_pCell)
        return false;
    const int kind = LabelKindOf(provider);
    if (!kind)
        return false;
    ILabelOwner* owner = &m_LabelOwners[size_t(kind - 1)];
    CMovableLabel* label = IsPolarKind(kind) ? static_cast<CMovableLabel*>(new CMovableLabelPolar(owner))
                                             : new CMovableLabelNStat(owner);
    label->Setup(CreateGuidString(), text, x, y, x2, y2,
                 anchored ? CMovableLabel::kShowAll : CMovableLabel::kShowBox, CMovableLabel::kUserLabel,
                 kind);
    // The label must be in the list before WriteKind runs, since that reads the list. The list
    // then owns it, and it stays there even if the write fails.
    m_Labels[size_t(kind - 1)].push_back(label);
    return WriteKind(kind, false, QString());
}

bool CINTrendGen_StaticDC::SaveLabels(INTrendProvider* provider, int a, int b) {
    (void)a;
    (void)b;
    const int kind = LabelKindOf(provider);
    if (!kind)
        return false;
    if (kind == 5 || kind == 6) {
        // Over speed only while the speed axis shows a frequency.
        PhysicalUnit speed;
        if (!m_pSpeed ||
            k220::GetUnitQuantity(m_pSpeed->GetUnit(speed)) != k220::GetUnitQuantity(k220::UnitHz))
            return false;
    }
    return WriteKind(kind, false, QString());
}

bool CINTrendGen_StaticDC::DeleteLabel(INTrendProvider* provider, const QString& name) {
    if (name.isEmpty() || !provider || !m_pCell)
        return false;
    const int kind = LabelKindOf(provider);
    if (!kind)
        return false;
    std::vector<CMovableLabel*>& list = m_Labels[size_t(kind - 1)];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->m_Identity == name) {
            delete *it;
            list.erase(it);
            // The name is passed on because a list not read from the cell cannot show by itself
            // that a label was deleted. Returning at once also avoids the iterator that erase has
            // invalidated.
            return WriteKind(kind, false, name);
        }
    }
    return false;
}

bool CINTrendGen_StaticDC::SaveAllLabels() {
    if (!m_pCell)
        return false;
    bool result = true;
    // WriteKind stands left of && so that the remaining kinds are still written after one fails.
    for (int kind = 1; kind <= kLabelKinds; ++kind)
        result = WriteKind(kind, false, QString()) && result;
    return result;
}

bool CINTrendGen_StaticDC::DeleteAllLabels() {
    ClearLabelLists();
    if (!m_pCell)
        return false;
    bool result = true;
    // The flags are already cleared, so removeAll is what lets WriteKind delete here. Labels with
    // a graphType below 1 are kept, as they match no kind from 1 to 9.
    for (int kind = 1; kind <= kLabelKinds; ++kind)
        result = WriteKind(kind, true, QString()) && result;
    return result;
}
