#pragma once

// The parameters page's model, readers and appliers over real cells: the page built without
// a window (or shown, with its rows), cells not yet stored, a value that makes a cell hold
// data, the display units the texts name, and every message box shown recorded.
#include "CellParamsRowsSupport.h"

#include "model/tree/MeasValue.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

namespace paramstest {

// Records and answers (first button) every message box shown while it lives.
class BoxRecorder {
public:
    BoxRecorder() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            captions << box->windowTitle();
            box->buttons().front()->click();
        });
        m_poll.start(2);
    }
    QStringList texts;
    QStringList captions;

private:
    QTimer m_poll;
};

class ParamsModelFixture : public ParamsDbFixture {
protected:
    void SetUp() override {
        ParamsDbFixture::SetUp();
        m_Units = {g_UserGlobalSettings.Frequency,    g_UserGlobalSettings.Speed,
                   g_UserGlobalSettings.Acceleration, g_UserGlobalSettings.Velocity,
                   g_UserGlobalSettings.Displacement, g_UserGlobalSettings.Voltage,
                   g_UserGlobalSettings.Current,      g_UserGlobalSettings.Press,
                   g_UserGlobalSettings.Power,        g_UserGlobalSettings.Temperature};
        SetUnits({k220::UnitHz, k220::UnitHz, k220::UnitG, k220::UnitMmPerS, k220::UnitMicrometre,
                  k220::UnitVolt, k220::UnitMilliampere, k220::UnitKilopascal, k220::UnitKilowatt,
                  k220::UnitCelsius});
    }
    void TearDown() override {
        m_Model.reset();
        ParamsDbFixture::TearDown();
        SetUnits(m_Units);
        g_UserGlobalSettings.UnitsSystem = 0;
    }
    static void SetUnits(const std::vector<k220::PhysicalUnit>& u) {
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.Frequency = u[0], s.Speed = u[1], s.Acceleration = u[2], s.Velocity = u[3], s.Displacement = u[4];
        s.Voltage = u[5], s.Current = u[6], s.Press = u[7], s.Power = u[8], s.Temperature = u[9];
    }
    // The page over the cells without a window: its state as constructed.
    CDataCellParams& Model(const std::vector<CDataCell*>& cells) {
        m_Model.reset();
        m_ModelCells = cells;
        m_Model = std::make_unique<CDataCellParams>(nullptr, &m_ModelCells);
        return *m_Model;
    }
    // A cell not yet stored.
    CDataCell* NewCell(CBranch* point, int32_t type) {
        m_New.emplace_back(CreateNewDataCell(type, m_Db.get(), point));
        return m_New.back().get();
    }
    // One static value, so the cell holds data.
    void AddValue(CDataCell* cell) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        v.time = MsToFileTime(1.7e12);
        SetMeasValueMain(v, 1.5);
        std::vector<MeasValue> values{v};
        ASSERT_TRUE(cell->AppendStaticValues(values));
    }
    // Stores the cells and reads them back from the reopened file.
    std::vector<CDataCell*> SaveAndReopen(const std::vector<CDataCell*>& cells) {
        std::vector<int32_t> ids;
        for (CDataCell* cell : cells) {
            EXPECT_TRUE(cell->InsertIntoDb());
            ids.push_back(cell->GetId());
        }
        m_Model.reset();
        std::vector<CDataCell*> read = Reopen(ids);
        for (CDataCell* cell : read)
            EXPECT_NE(cell, nullptr);
        return read;
    }

    std::vector<k220::PhysicalUnit> m_Units;
    std::vector<std::unique_ptr<CDataCell>> m_New;
    std::vector<CDataCell*> m_ModelCells;
    std::unique_ptr<CDataCellParams> m_Model;
};

} // namespace paramstest
