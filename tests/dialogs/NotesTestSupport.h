#pragma once

// The notes tests' plant (the tree-item dialog's fixture) with the English regional settings,
// notes stored through the notes cache, and a database tree that answers with the branches
// and the right the test sets.
#include "TreeDlgTestSupport.h"
#include "core/ProgramTime.h"
#include "core/RegionalSettings.h"
#include "model/tree/TreeNote.h"

#include <QLocale>

namespace notestest {

// The database tree as the notes page reaches it.
class NotesTreeHost : public treetest::RecordingTreeHost {
public:
    std::vector<CBranch*> GetSelectedBranches() override { return branches; }
    bool CanEditTree() override { return canEdit; }
    std::vector<CBranch*> branches;
    bool canEdit = true;
};

// Local FILETIME ticks of a day of 2024 at the hour.
inline uint64_t Ticks(int day, int hour = 12) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    return SystemTimeToFileTimeValue(st);
}

class NotesFixture : public treetest::TreeDlgFixture {
protected:
    void SetUp() override {
        SetRegionalSettingsProvider(
            [] { return LocaleRegionalSettings(QLocale(QLocale::English, QLocale::UnitedStates)); });
        treetest::TreeDlgFixture::SetUp();
    }
    void TearDown() override {
        treetest::TreeDlgFixture::TearDown();
        SetRegionalSettingsProvider({});
    }

    // A note stored for the branch; its id.
    int32_t AddNote(CBranch* branch, const QString& text, uint64_t time, int32_t severity = 0,
                    int32_t failure = 1, int32_t solved = 0) {
        TreeNoteRec note;
        InitTreeNoteRecord(note);
        note.text = text;
        note.time = time;
        note.confirmTime = time;
        note.failureType = failure;
        note.failureSeverity = severity;
        note.failureSolved = solved;
        EXPECT_TRUE(m_Db->SaveTreeNoteCached(branch, note));
        return note.id;
    }
    // The stored texts of the branch's notes, in the cache's order.
    QStringList StoredTexts(CBranch* branch) {
        std::vector<TreeNoteRec> notes;
        m_Db->GetTreeNotesCached(branch, notes);
        QStringList texts;
        for (const TreeNoteRec& note : notes)
            texts << note.text;
        return texts;
    }

    NotesTreeHost m_Tree;
};

} // namespace notestest
