/*
 * Builds a small plant database in a temporary folder, fills its cells with records of several
 * kinds, and shows the record list over them in a real window. A test makes a PlantDb first, adds
 * cells under its point, stores records into them and then passes a list to ShowList. The
 * functions that store a single record take seconds and turn them into a time with At, so a test
 * can order its records by small numbers. Headers and Text then read the shown list back as
 * strings.
 */
#pragma once

// A real database file with a machine, a point and cells of every kind the record list shows,
// their data stored through the cells' own operations; and a list shown offscreen.
#include "app/dbwindow/LBDataList.h"
#include "controls/GraphStyleSet.h"
#include "controls/ListSelection.h"
#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "database/gui/PictureCodecQt.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <vector>

namespace datalisttest {

// 2024-03-01 00:00 plus seconds.
inline double At(double seconds) {
    // The braces zero the hour, minute and second, so the base is midnight; At(90) is 90,000 ms
    // after it.
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    return SystemTimeToMs(st) + seconds * 1000.0;
}

// Midnight of 1 January, on the same millisecond scale as At, so results of the two can be mixed
// in one test.
inline double YearStart(uint16_t year) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = 1;
    st.wDay = 1;
    return SystemTimeToMs(st);
}

// Takes milliseconds, not seconds: callers pass the result of At or YearStart. The value is
// initialised before the setters run, so they work on a defined state.
inline MeasValue Value(double ms, double v) {
    MeasValue m{};
    InitMeasValue(m);
    SetMeasValueType(m, 1);
    SetRecordTimeMs(m, ms);
    SetMeasValueMain(m, v);
    return m;
}

// One open database file with the tree root - machine - point.
class PlantDb {
public:
    // GoogleTest's ASSERT macros cannot be used in a constructor, so a failure is recorded and the
    // constructor returns. Then machine and point stay null and severityIds stays empty.
    PlantDb() {
        path = folder.file(QStringLiteral("plant.vxb"));
        DB_SQLite prototype(QString(), nullptr);
        db.reset(prototype.CreateAndOpenDatabase(path, QStringLiteral("plant")));
        if (!db || !db->GetTreeRoot()) {
            ADD_FAILURE() << "no database";
            return;
        }
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        machine = AddBranch(root, BRANCH_MACHINE, QStringLiteral("Pump"));
        point = AddBranch(machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        for (const SeverityRec& level : db->GetSeverityLevels())
            severityIds.push_back(level.Id);
    }

    // Stores the branch before it goes into the parent's children. The checks are EXPECT because a
    // function that returns a value cannot use ASSERT.
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(db.get(), parent, type);
        b->SetName(name);
        EXPECT_TRUE(db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    // The cell class chooses the data type through its kDataType. The result is null if the cell
    // created for that type is of another class.
    template <class Cell> Cell* AddCell(const QString& name) {
        CDataCell* cell = CreateNewDataCell(Cell::kDataType, db.get(), point);
        cell->SetName(name);
        point->InsertChildSorted(cell);
        EXPECT_TRUE(db->AddCell(cell));
        return dynamic_cast<Cell*>(cell);
    }
    // A failed ASSERT here ends only this helper; the calling test runs on unless it checks for
    // fatal failures itself.
    void Store(CDataCellStatic* cell, std::vector<MeasValue> values) {
        ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
    }
    // A two-line spectrum at the second; its speed in Hz (DBL_MAX none) and instrument.
    int32_t StoreSpectrum(CDataCellDynamic* cell, double seconds, double speed, int32_t instrument,
                          int32_t severityId) {
        int32_t id = 0;
        DynSample s[2] = {{1.f, 0}, {2.f, 1}};
        EXPECT_TRUE(cell->StoreDynRecordValues(id, MsToFileTime(At(seconds)), 2, 1.0, speed, 0, 0, s, 1.f,
                                               instrument, 0));
        // With 0 or less the record is left without a severity call of its own.
        if (severityId > 0) {
            EXPECT_TRUE(cell->SetDynRecordMaxSeverity(id, severityId));
        }
        return id;
    }
    void StoreRecording(CDataCell* cell, double seconds, int32_t instrument) {
        // Lives until the function returns, so both files are still there while the save call
        // works with the folder's path.
        testsupport::TempFolder files;
        ASSERT_TRUE(testsupport::WriteBytes(files.file(QStringLiteral("data")), "DATA"));
        ASSERT_TRUE(testsupport::WriteBytes(files.file(QStringLiteral("header")), "HDATA"));
        RecordingRec rec;
        rec.Id = 0;
        rec.Time = MsToSqlTimestamp(At(seconds));
        rec.Note = QStringLiteral("rec %1").arg(seconds);
        rec.Instrument = instrument;
        ASSERT_TRUE(db->SaveRecordAndMark(cell, rec, files.path(), nullptr, 0, 0));
    }
    void StoreImage(CDataCell* cell, double seconds, const QString& name) {
        RegisterQtPictureCodec();
        // The picture lies in the database's folder under its name, so a second image of the same
        // name overwrites the first PNG.
        const QString png = folder.file(name + QStringLiteral(".png"));
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(png));
        ImageItemInfo info;
        info.cellId = cell->GetId();
        info.time = At(seconds);
        info.name = name;
        ASSERT_TRUE(cell->AddImageFile(info, png, false));
    }
    void StoreThermal(CDataCell* cell, double seconds, const QString& note) {
        ThermalItemInfo info;
        info.time = At(seconds);
        info.resx = 2;
        info.resy = 1;
        info.note = note;
        std::vector<ThermalLayer> layers(1);
        layers[0].name = QStringLiteral("layer");
        // One temperature for each pixel: resx 2 times resy 1 gives 2.
        layers[0].temperatures = {20.f, 21.f};
        ASSERT_TRUE(cell->SaveThermalImage(info, layers));
    }
    void StoreFile(CDataCell* cell, double seconds, const QString& name) {
        // Shares the folder with the database, so the name must not be plant.vxb.
        const QString file = folder.file(name);
        ASSERT_TRUE(testsupport::WriteBytes(file, "attached"));
        FileItemInfo info;
        info.time = At(seconds);
        info.name = name;
        ASSERT_TRUE(cell->AddFileItem(info, file));
    }

    // Declared before db, so it is destroyed after it: the database object goes first, its folder
    // last.
    testsupport::TempFolder folder;
    QString path;
    std::unique_ptr<DB_SQLite> db;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    std::vector<int32_t> severityIds; // ok, warning, alert, danger
};

// The list made as the database window makes it, shown at the size.
inline void ShowList(CLBDataList& list, QWidget& parent, int width, int height) {
    // A static local, so the style set is initialised once per process however many lists are
    // shown.
    static const bool colours = [] {
        g_FixedGdiSet.Init();
        return true;
    }();
    (void)colours;
    parent.resize(width, height);
    ASSERT_TRUE(list.Create(&parent));
    list.setGeometry(0, 0, width, height);
    parent.show();
    // Tests may read geometry or grab pixels only once the window is really exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
}

inline QStringList Headers(const CLBDataList& list) {
    QStringList out;
    for (const DataListColumn& column : list.GetColumns())
        out << column.header;
    return out;
}

// A cell without display data reads as an empty string.
inline QString Text(const CLBDataList& list, int row, int column) {
    return list.GetModel()->data(list.GetModel()->index(row, column), Qt::DisplayRole).toString();
}

} // namespace datalisttest
