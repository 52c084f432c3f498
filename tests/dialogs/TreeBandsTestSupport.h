#pragma once

// What the tests of the bands, point-groups and item-image tabs add to the tree-item
// dialog's plant: bands on branches, spectrum cells with limit packs of a band, point groups
// of a machine, and the pages opened inside the real dialog.
#include "controls/MyTabCtrl.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/NumericUtils.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/SdsInt.h"
#include "model/tree/TreeXml.h"
#include "support/QStringPrinter.h"
#include "tests/controls/PropertyGridTestSupport.h"
#include "tests/dialogs/TreeDlgTestSupport.h"

#include <QLineEdit>

namespace treetest {

struct BandSpec {
    const char* name;
    double min = 100;
    double max = 200;
    int32_t ignore = 0;
};

class TreePagesFixture : public TreeDlgFixture {
protected:
    void SetUp() override {
        TreeDlgFixture::SetUp();
        g_UserGlobalSettings.Frequency = k220::UnitHz;
    }

    // The branch's own bands, stored; their guids in order.
    QStringList GiveBands(const char* branch, const std::vector<BandSpec>& specs) {
        std::vector<std::unique_ptr<BandXml>> bands;
        QStringList guids;
        for (const BandSpec& spec : specs) {
            auto band = std::make_unique<BandXml>();
            band->guid = CreateGuidString();
            band->name = QString::fromUtf8(spec.name);
            band->min = spec.min;
            band->max = spec.max;
            band->detectTp = 1;
            band->unit = 1;
            band->ignore = spec.ignore;
            guids << band->guid;
            bands.push_back(std::move(band));
        }
        B(branch)->SetBands(bands);
        EXPECT_TRUE(m_Db->StoreBranch(B(branch)));
        return guids;
    }
    // A stored spectrum cell under the branch with one limit pack of the band.
    CDataCell* CellWithPack(const char* parent, const QString& name, const QString& bandGuid) {
        CDataCell* cell = CreateNewDataCell(7, m_Db.get(), B(parent));
        cell->SetName(name);
        cell->SetUnit(k220::UnitMmPerS);
        B(parent)->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        LimPackVect packs;
        auto* pack = new LimitsPack();
        pack->guid = CreateGuidString();
        pack->name = QStringLiteral("Pack");
        pack->bandGuid = bandGuid;
        pack->unit = k220::UnitMmPerS;
        pack->detectTp = 1;
        pack->limits.Add(new SDS_DOUBLE(1.0));
        pack->alarmId.Add(new SDS_INT(0));
        pack->alarmId.Add(new SDS_INT(0));
        packs.limVect.Add(pack);
        cell->SetLimitPacks(packs);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    // The machine's groups: a name and its points by name each.
    void GiveGroups(const char* machine,
                    const std::vector<std::pair<const char*, std::vector<const char*>>>& spec) {
        GroupsXml groups;
        for (const auto& [name, points] : spec) {
            auto* group = new GroupXml();
            group->GroupName = QString::fromUtf8(name);
            for (const char* point : points)
                group->MPoints.Add(new SDS_INT(m_BranchIds.at(QString::fromUtf8(point))));
            groups.GroupVect.Add(group);
        }
        B(machine)->SetGroups(groups);
        EXPECT_TRUE(m_Db->StoreBranch(B(machine)));
    }
    QStringList GroupNames(const char* machine) {
        QStringList names;
        std::unique_ptr<GroupsXml> groups = B(machine)->GetGroupsCopy();
        for (int i = 0; i < groups->GroupVect.GetCount(); ++i)
            names << groups->GroupVect.GetAt(i)->GroupName;
        return names;
    }

    static void PressOk(CTreeDlg& dlg) {
        QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, platform::ui::IDOK), Qt::LeftButton);
    }
    static void PressCancel(CTreeDlg& dlg) {
        QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, platform::ui::IDCANCEL), Qt::LeftButton);
    }
    // The tab made current unless it is already (selecting it again would ask it to be left).
    static void Show(CTreeDlg& dlg, const QString& title) {
        if (dlg.GetTabCtrl()->GetCurrentPageTitle() != title)
            dlg.GetTabCtrl()->SelectPageByTitle(title);
        gridtest::Settle();
    }
    // Answers the one-value dialog with the text (Cancel for a null text), recording what it
    // offered and its caption.
    static QPointer<QTimer> AnswerText(QString* offered, const char* text, QString* caption = nullptr,
                                       QWidget* after = nullptr) {
        return modaltest::WhenModal(
            [offered, text, caption](QWidget* modal) {
                auto* edit = modaltest::Item<QLineEdit>(modal, 1384);
                if (offered)
                    *offered = edit ? edit->text() : QStringLiteral("<no edit>");
                if (caption)
                    *caption = modal->windowTitle();
                if (!text || !edit) {
                    QTest::mouseClick(modaltest::Item<QPushButton>(modal, platform::ui::IDCANCEL),
                                      Qt::LeftButton);
                    return;
                }
                edit->setText(QString::fromUtf8(text));
                modaltest::PressOk(modal);
            },
            after);
    }
};

} // namespace treetest
