// Filling the generic OPC dialog's list from a configuration of 20,000 lines over two units,
// against a bare QTreeWidget filled with the same texts and check states; each run clears and
// fills the list, then grabs it once. Goal: at most 3 times the baseline.
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "controls/GraphStyleSet.h"
#include "controls/ZebraList.h"
#include "core/PhysicalUnitUtils.h"
#include "online/gui/OpcGenericDlg.h"
#include "online/units/IReadableOPCUnit.h"

#include <QTreeWidget>

#include <chrono>
#include <memory>

namespace {

// Compares COPCGenericDlg::FillList with a hand-written fill of a QTreeWidget. One Fixture holds
// two stub units, the configuration that both fills read, the dialog and the bare widget.
// FillDialogList and FillBareList replace the rows of their own widget on each call, so repeated
// calls do the same amount of work, and MedianRatio sets their times against each other.
constexpr int kLines = 20000;
using Clock = std::chrono::steady_clock;

// A unit that only names its server.
class NamedUnit : public IReadableOPCUnit {
public:
    explicit NamedUnit(QString source) : m_Source(std::move(source)) {}
    // The search finds nothing, and the session calls below report success without doing anything.
    bool FindMatchingItems(const QString&, std::vector<QString>&, QString&) override { return false; }
    QString GetSourceText() override { return m_Source; }
    bool OpenSession() override { return true; }
    bool CloseSession() override { return true; }

private:
    QString m_Source;
};

struct Fixture {
    // The units and the configuration are declared before the dialog, which holds pointers to
    // them, so they outlive it.
    NamedUnit a{QStringLiteral("host-a - Sim.Server.1")};
    NamedUnit b{QStringLiteral("host-b - Sim.Server.2")};
    OpcGenericConfig config;
    std::unique_ptr<COPCGenericDlg> dlg;
    std::unique_ptr<QTreeWidget> bare;
    bool ok = false;

    Fixture() {
        g_FixedGdiSet.Init();
        for (NamedUnit* unit : {&a, &b}) {
            OpcGenericEntry entry{unit, {}};
            for (int i = 0; i < kLines / 2; ++i)
                entry.Lines.push_back(
                    {QStringLiteral("Plant.Line%1.Machine%2.Value").arg(i / 100).arg(i % 100), i % 3 == 0,
                     i % 5 == 0 ? k220::UnitHz : k220::UnitNone});
            config.push_back(std::move(entry));
        }
        dlg = std::make_unique<COPCGenericDlg>(&config, std::vector<IReadableOPCUnit*>{&a, &b}, 1);
        dlg->Create();
        dlg->resize(720, 400);
        bare = std::make_unique<QTreeWidget>();
        bare->setColumnCount(4);
        bare->setRootIsDecorated(false);
        bare->setHeaderLabels({"Enabled", "Name", "OPC", "Unit"});
        // Both widgets get the same size, so the two grabs paint the same area.
        bare->resize(dlg->GetList()->size());
        ok = dlg->GetList() != nullptr;
    }
};

double FillDialogList(Fixture& f) {
    const auto start = Clock::now();
    f.dlg->FillList();
    // The grab forces layout and painting inside the measured time; filling alone could leave them
    // for later.
    const QPixmap picture = f.dlg->GetList()->grab();
    const auto end = Clock::now();
    benchmark::DoNotOptimize(picture.cacheKey());
    // Rows left over from an earlier fill would show up here. The count is checked after the clock
    // has stopped.
    if (f.dlg->GetList()->topLevelItemCount() != kLines)
        std::printf("rows %d\n", f.dlg->GetList()->topLevelItemCount());
    return benchtime::Seconds(start, end);
}

double FillBareList(Fixture& f) {
    const auto start = Clock::now();
    // Deleting the old rows belongs to the measured time here, as it does in the dialog's fill.
    f.bare->clear();
    QList<QTreeWidgetItem*> rows;
    for (OpcGenericEntry& entry : f.config) {
        const QString source = entry.Unit->GetSourceText();
        for (OpcGenericLine& line : entry.Lines) {
            auto* row = new QTreeWidgetItem;
            row->setCheckState(0, line.Enabled ? Qt::Checked : Qt::Unchecked);
            row->setText(1, source);
            row->setText(2, line.Tag);
            row->setText(3, UnitToText(line.Unit));
            rows.append(row);
        }
    }
    // The rows are inserted in one call, which saves a model update per row, and the widget then
    // owns them.
    f.bare->addTopLevelItems(rows);
    const QPixmap picture = f.bare->grab();
    const auto end = Clock::now();
    benchmark::DoNotOptimize(picture.cacheKey());
    return benchtime::Seconds(start, end);
}

void BM_OpcGenericFillList(benchmark::State& state) {
    // The fixture holds widgets, so it must be destroyed before the QApplication, which this
    // helper arranges.
    Fixture& f = OffscreenFixture<Fixture>();
    benchtime::MedianRatio(state, f, FillDialogList, FillBareList,
                           "COPCGenericDlg::FillList, 20,000 lines over two units", 3.0);
}
BENCHMARK(BM_OpcGenericFillList)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
