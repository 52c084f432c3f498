#pragma once

// The parameters page's rows as a user meets them: rows found by label, their value texts and
// choices, and texts typed or picked in the rows' floating editors.
#include "controls/FloatingEditors.h"
#include "controls/PropLB.h"
#include "core/LocaleTestSupport.h"
#include "core/ProgramFolders.h"
#include "database/DbHelpers.h"
#include "database/IDbError.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "dialogs/cell/DataCellParams.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/MeasParamRecords.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"
#include "tests/support/DbFileSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace paramstest {

inline void Settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline QStringList RowLabels(const CPropLB* list) {
    QStringList labels;
    for (const auto& row : list->Rows())
        labels.append(row->label);
    return labels;
}

// The n-th row with the label; -1 when there is none.
inline int RowOf(const CPropLB* list, const QString& label, int nth = 0) {
    const auto& rows = list->Rows();
    for (int r = 0; r < int(rows.size()); ++r)
        if (rows[r]->label == label && nth-- == 0)
            return r;
    return -1;
}

inline CProp* EditorOf(const CPropLB* list, const QString& label, int nth = 0) {
    const int r = RowOf(list, label, nth);
    if (r < 0 || list->Rows()[r]->editors.empty())
        return nullptr;
    return list->Rows()[r]->editors.front();
}

// The text the row shows; "<no row>" without the row.
inline QString Text(const CPropLB* list, const QString& label, int nth = 0) {
    CProp* editor = EditorOf(list, label, nth);
    if (auto* combo = dynamic_cast<CPropCombo*>(editor))
        return combo->m_pValue ? *combo->m_pValue : QString();
    if (auto* edit = dynamic_cast<CPropEdit*>(editor))
        return edit->m_pValue ? *edit->m_pValue : QString();
    return QStringLiteral("<no row>");
}

inline QStringList Choices(const CPropLB* list, const QString& label, int nth = 0) {
    auto* combo = dynamic_cast<CPropCombo*>(EditorOf(list, label, nth));
    return combo && combo->m_pChoices ? *combo->m_pChoices : QStringList();
}

inline bool Enabled(const CPropLB* list, const QString& label, int nth = 0) {
    const int r = RowOf(list, label, nth);
    return r >= 0 && list->Rows()[r]->enabled != 0 && list->Rows()[r]->editable != 0;
}

// Opens the row's editor, types the text (or picks it from a pick list) and ends the edit with
// Enter, as the user does; the row's handler runs when the editor closes.
inline void Type(CPropLB* list, const QString& label, const QString& text, int nth = 0) {
    const int r = RowOf(list, label, nth);
    ASSERT_GE(r, 0) << label.toStdString();
    CProp* editor = list->Rows()[r]->editors.front();
    if (auto* open = dynamic_cast<CPropCombo*>(editor)) {
        EXPECT_EQ(open->Editor(), nullptr) << "an editor is still open in " << label.toStdString();
    }
    // A closed pick list leaves no window active; editors end only in an active one.
    list->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(list->window()));
    list->setFocus();
    list->BeginEditCell(r, 1);
    if (auto* combo = dynamic_cast<CPropCombo*>(editor)) {
        QPointer<CFloatingCombo> box = combo->Editor();
        ASSERT_TRUE(box) << label.toStdString();
        if (box->isEditable()) {
            // Typed whole: no completion from the choices.
            box->setCompleter(nullptr);
            box->setFocus();
            box->lineEdit()->setText(text);
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        } else {
            const int index = box->findText(text);
            ASSERT_GE(index, 0) << text.toStdString();
            box->setCurrentIndex(index);
            box->hidePopup();
            Settle();
            EXPECT_FALSE(box) << "the pick list stays open: " << label.toStdString();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
    } else if (auto* edit = dynamic_cast<CPropEdit*>(editor)) {
        QPointer<CFloatingEdit> line = edit->Editor();
        ASSERT_TRUE(line) << label.toStdString();
        line->setText(text);
        line->setFocus();
        QTest::keyClick(line, Qt::Key_Return);
    } else {
        FAIL() << "no editor in " << label.toStdString();
    }
    Settle();
}

class NullSink : public IDbError {
public:
    void OutputText(const QString&) override {}
};

// A real database file: machine "M" with a one-axis point "P1", a two-axis "P2" and a
// three-axis "P3"; cells are stored in it and read back after reopening.
class ParamsDbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        m_Saved = g_UserGlobalSettings;
        g_UserGlobalSettings.FreqPrec = 5;
        g_UserGlobalSettings.ValPrec = 3;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
        g_UserGlobalSettings.UnitsSystem = 0;
        m_Path = m_Dir.file(QStringLiteral("params.vxb"));
        delete DB_SQLite::CreateDatabaseAt(QStringLiteral("Params"), m_Path);
        Open();
        auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        m_Machine = AddBranch(root, BRANCH_MACHINE, QStringLiteral("M"));
        m_P1 = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        m_P2 = AddBranch(m_Machine, BRANCH_POINT_2D, QStringLiteral("P2"));
        m_P3 = AddBranch(m_Machine, BRANCH_POINT_3D, QStringLiteral("P3"));
        m_MachineId = m_Machine->GetId();
        m_P1Id = m_P1->GetId();
        m_P2Id = m_P2->GetId();
        m_P3Id = m_P3->GetId();
        m_BranchKind = m_Machine->GetItemKind();
    }
    void TearDown() override {
        m_Page.reset();
        Close();
        SetSchemaPauseFunction(nullptr);
        g_UserGlobalSettings = m_Saved;
    }
    void Open() {
        testdb::OpenFile(m_Db, std::make_unique<DB_SQLite>(QStringLiteral("Params"), &m_Sink), m_Path);
    }
    void Close() { testdb::CloseFile(m_Db); }
    // Closes and opens the file again; the cell of each id in the new tree.
    std::vector<CDataCell*> Reopen(const std::vector<int32_t>& ids) {
        m_Page.reset();
        Close();
        Open();
        std::vector<CDataCell*> found;
        for (int32_t id : ids)
            found.push_back(m_Db->FindCell(id));
        return found;
    }
    CBranch* Point(int axes) { return axes == 1 ? m_P1 : axes == 2 ? m_P2 : m_P3; }
    // The fixture's branches in the reopened tree.
    void Reattach() {
        auto* root = m_Db->GetTreeRoot();
        CBranch* found[4] = {};
        const int32_t ids[4] = {m_MachineId, m_P1Id, m_P2Id, m_P3Id};
        for (int i = 0; i < 4; ++i)
            found[i] = dynamic_cast<CBranch*>(root->FindItem(ids[i], m_BranchKind));
        m_Machine = found[0];
        m_P1 = found[1];
        m_P2 = found[2];
        m_P3 = found[3];
        ASSERT_TRUE(m_Machine && m_P1 && m_P2 && m_P3);
    }
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(m_Db.get(), parent, type);
        b->SetName(name);
        EXPECT_TRUE(m_Db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    // A stored cell; `edit` changes it before it is stored.
    template <class Edit> CDataCell* AddCell(CBranch* point, int32_t type, Edit edit) {
        CDataCell* cell = CreateNewDataCell(type, m_Db.get(), point);
        EXPECT_NE(cell, nullptr) << type;
        if (!cell)
            return nullptr;
        cell->SetName(QStringLiteral("C%1").arg(++m_Names));
        edit(cell);
        point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return cell;
    }
    CDataCell* AddCell(CBranch* point, int32_t type) {
        return AddCell(point, type, [](CDataCell*) {});
    }
    // The page over the cells, shown in a window as the dialog's tab shows it.
    CDataCellParams& Page(std::vector<CDataCell*> cells) {
        m_Page.reset();
        m_Cells = std::move(cells);
        m_Window = std::make_unique<QWidget>();
        m_Window->resize(700, 500);
        m_Page = std::make_unique<CDataCellParams>(nullptr, &m_Cells, m_Window.get());
        m_Page->Create(m_Window.get());
        m_Page->setGeometry(0, 0, 680, 480);
        m_Window->show();
        // Editors end on losing the focus, which only an active window reports.
        m_Window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_Window.get()));
        Settle();
        return *m_Page;
    }
    CPropLB* List() { return m_Page ? m_Page->propList : nullptr; }

    const ScopedRegionalSettings m_English{EnglishSettings()};
    cUserGlobalSettings m_Saved;
    testsupport::TempFolder m_Dir;
    QString m_Path;
    NullSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
    CBranch* m_Machine = nullptr;
    CBranch* m_P1 = nullptr;
    CBranch* m_P2 = nullptr;
    CBranch* m_P3 = nullptr;
    int32_t m_MachineId = 0, m_P1Id = 0, m_P2Id = 0, m_P3Id = 0, m_BranchKind = 0;
    int m_Names = 0;
    std::vector<CDataCell*> m_Cells;
    std::unique_ptr<QWidget> m_Window;
    std::unique_ptr<CDataCellParams> m_Page;
};

} // namespace paramstest
