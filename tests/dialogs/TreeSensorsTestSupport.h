#pragma once

// The sensor page's tests: cells found by name, their flags, edits typed or chosen through
// the cell's own floating combo, and points given their sensors on the plant file.
#include "TreeDlgTestSupport.h"

#include "controls/FloatingEditors.h"
#include "controls/MyTabCtrl.h"
#include "controls/PropertyItems.h"
#include "dialogs/tree/TreeSensorsG3Dlg.h"

#include <QComboBox>
#include <QLineEdit>

namespace sensortest {

using namespace treetest;

inline void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline bool Locate(CPropertyGridMultiColCtrl* grid, const QString& name, int& row, int& column) {
    const auto& rows = grid->Rows();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r]->m_cells.size(); ++c)
            if (rows[r]->m_cells[c] && rows[r]->m_cells[c]->GetName() == name) {
                row = int(r);
                column = int(c);
                return true;
            }
    return false;
}

// A cell's flags: present, shown, enabled, and its row's enabled flag.
struct Flags {
    bool exists = false, shown = false, enabled = false, row = false;
    bool operator==(const Flags&) const = default;
};
inline Flags FlagsOf(CPropertyGridMultiColCtrl* grid, const QString& name) {
    int r = 0, c = 0;
    if (!Locate(grid, name, r, c))
        return {};
    IPropertyItem* item = grid->Rows()[size_t(r)]->m_cells[size_t(c)];
    return {true, item->IsShown() != 0, item->IsEnabled() != 0, grid->Rows()[size_t(r)]->m_enabled != 0};
}
inline const Flags kActive{true, true, true, true};
inline const Flags kReadOnly{true, true, false, false};
inline const Flags kInactive{true, false, false, false};
inline std::ostream& operator<<(std::ostream& os, const Flags& f) {
    return os << "{exists " << f.exists << " shown " << f.shown << " enabled " << f.enabled << " row "
              << f.row << "}";
}

// The cell's editor after a click on it; null when the cell takes no edit.
inline QComboBox* OpenCell(CPropertyGridMultiColCtrl* grid, const QString& name) {
    int r = 0, c = 0;
    if (!Locate(grid, name, r, c))
        return nullptr;
    grid->scrollTo(grid->model()->index(r, 0));
    platform::ui::RECT rect;
    if (!GetSubItemRectFromHeader(grid, r, c, rect))
        return nullptr;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    for (auto* combo : grid->viewport()->findChildren<QComboBox*>())
        if (combo->isVisible())
            return combo;
    return nullptr;
}

// Typed into an editable cell and ended with Enter; false when no editor opened.
inline bool TypeInto(CPropertyGridMultiColCtrl* grid, const QString& name, const QString& text) {
    QComboBox* combo = OpenCell(grid, name);
    if (!combo || !combo->lineEdit())
        return false;
    combo->lineEdit()->setText(text);
    QTest::keyClick(combo, Qt::Key_Return);
    Settle();
    return true;
}

// An entry of the cell's list picked as a click on it would; false without an editor or entry.
inline bool Choose(CPropertyGridMultiColCtrl* grid, const QString& name, const QString& text) {
    QComboBox* combo = OpenCell(grid, name);
    if (!combo)
        return false;
    const int index = combo->findText(text);
    if (index < 0) {
        QTest::keyClick(combo, Qt::Key_Escape);
        Settle();
        return false;
    }
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    Settle();
    return true;
}

// Ink in the named cell of the grid's picture: pixels well darker than the cell's right end,
// which no text reaches.
inline int InkIn(CPropertyGridMultiColCtrl* grid, const QImage& picture, const QString& name) {
    int r = 0, c = 0;
    if (!Locate(grid, name, r, c))
        return 0;
    platform::ui::RECT rect;
    GetSubItemRectFromHeader(grid, r, c, rect);
    const int paper = picture.pixelColor(rect.right - 3, (rect.top + rect.bottom) / 2).lightness();
    int dark = 0;
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y)
        for (int x = rect.left + 2; x < rect.right - 2; ++x)
            if (picture.pixelColor(x, y).lightness() < paper - 25)
                ++dark;
    return dark;
}

template <class T> T* ItemOf(CPropertyGridMultiColCtrl* grid, const QString& name) {
    return dynamic_cast<T*>(grid->FindItemByName(name));
}

inline QString TextOfData(CPropertyGridMultiColCtrl* grid, const QString& name) {
    auto* item = ItemOf<CComboTextDataProperty>(grid, name);
    return item ? item->GetValueText() : QString();
}

class SensorPageFixture : public TreeDlgFixture {
protected:
    // The point's six records changed by `edit` and stored.
    void SetSensors(CBranch* b, const std::function<void(ChannelSensorRec*)>& edit) {
        ChannelSensorRec block[kChannelSensorCount];
        ASSERT_TRUE(b->GetChannelSensors(block, true));
        edit(block);
        ASSERT_TRUE(b->SetChannelSensors(block, false));
    }
    // Positions `first` .. `first + count - 1` carry the library sensor (or a user one for -1).
    void GiveSensor(CBranch* b, int first, int count, int32_t id, double k = 0) {
        SetSensors(b, [&](ChannelSensorRec* block) {
            for (int i = first; i < first + count; ++i) {
                block[i - 1].SensorId = id;
                if (id > 0)
                    block[i - 1].Sensor = *m_Db->FindSensor(id);
                if (k != 0)
                    block[i - 1].Sensor.K = k;
            }
        });
    }
    ChannelSensorRec Stored(const char* name, int position) {
        ChannelSensorRec block[kChannelSensorCount];
        EXPECT_TRUE(B(name)->GetChannelSensors(block, true));
        return block[position - 1];
    }
    int32_t Lib(int n) const { return m_SensorIds[size_t(n - 1)]; }

    // The dialog on the items with the sensor page of the dimension shown; the drive gets
    // the page, then OK (or Cancel) ends the dialog.
    int RunPage(std::vector<CBranch*> items, int dimension,
                const std::function<void(TreeSensorsG3Dlg&, CTreeDlg&)>& drive, bool ok = true) {
        return Run(std::move(items), 1, [&](CTreeDlg& dlg) {
            TreeSensorsG3Dlg* page = dlg.GetSensorPage(dimension);
            EXPECT_NE(page, nullptr);
            if (page) {
                dlg.GetTabCtrl()->SelectPageByWindow(page);
                Settle();
                EXPECT_TRUE(page->IsBuilt());
                if (page->GetGrid())
                    drive(*page, dlg);
                Settle();
                const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
                SavePicture(&dlg, QStringLiteral("%1_%2").arg(test->test_suite_name(), test->name()));
            }
            QTest::mouseClick(
                modaltest::Item<QPushButton>(&dlg, ok ? platform::ui::IDOK : platform::ui::IDCANCEL),
                Qt::LeftButton);
        });
    }
};

} // namespace sensortest
