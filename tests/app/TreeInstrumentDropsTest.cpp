// The database tree's drops from the instrument windows on the fixture plant: the effects the
// drop target answers to real drag events with payloads of the real codecs, and what a drop
// writes.
#include "TreeTestSupport.h"
#include "controls/DragFormats.h"
#include "instruments/framework/InstrumentUi.h"
#include "instruments/gui/K350ContentList.h"
#include "instruments/gui/ProjectsWnd.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350MeasTypes.h"
#include "instruments/k350/K350Tree.h"

#include <QDragEnterEvent>
#include <QMimeData>

namespace {

FILETIME TreeInstrumentDropsAt(double ms) {
    const uint64_t t = MsToFileTime(ms);
    return FILETIME{uint32_t(t), uint32_t(t >> 32)};
}

// A project whose content window records where it was asked to store.
class RecordingContent : public QWidget, public IProjectContentWindow {
public:
    void AddTopRow(I_TreeItem*) override {}
    bool StoreItemsToTree(ITreeWindowSink* tree, I_DB_TreeItem* target, int flags) override {
        stored.push_back({target, flags, tree != nullptr});
        return false;
    }
    struct Call {
        I_DB_TreeItem* target;
        int flags;
        bool withSink;
    };
    std::vector<Call> stored;
};

class RecordingProject : public CInstrumentRoute {
public:
    using CInstrumentRoute::CInstrumentRoute;
    bool CreateContentWindow(QObject*) override {
        if (!m_content)
            m_content = std::make_unique<RecordingContent>();
        return true;
    }
    RecordingContent* Content() const { return static_cast<RecordingContent*>(m_content.get()); }
};

class ProjectsInstrument : public CInstrument {
public:
    InstrumentProjectList* GetProjects() override { return &projects; }
    InstrumentProjectList projects;
};

class TreeInstrumentDrops : public treetest::TreeWindowTest<CDBChild> {
protected:
    void SetUp() override {
        static const bool formats = [] {
            RegisterDragFormats();
            return true;
        }();
        (void)formats;
        TreeWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ExpandAll();
        velocity = plant.AddCell(plant.p1H, 1, QStringLiteral("Velocity"));
        velocity->SetUnit(k220::UnitMmPerS);
        ASSERT_TRUE(velocity->InsertIntoDb());
        tree->AddItem(velocity);
        QCoreApplication::processEvents();

        point = std::make_unique<CK350MeasPoint>(QStringLiteral("Bearing"), &analyser, INSTRUMENT_K350);
        for (const auto& m : point->pool)
            if (&m->Type() == FindK350MeasType("CK350StatMeas_Vel_RMS"))
                meas = m.get();
        ASSERT_TRUE(meas);
        point->ActivateMeas(meas);
        auto* value = new CK350StaticValue;
        value->value = 4.5;
        value->time = TreeInstrumentDropsAt(7000.0);
        meas->values.emplace_back(value);
        ASSERT_TRUE(list->Create(nullptr, platform::ui::RECT{}, 0, 0));
        list->AddTopRow(point.get());
        list->ExpandItem(point.get(), false, false);
        list->SelectOnlyItem(meas);

        for (const char* name : {"First", "Second"})
            projectsInstrument.projects.push_back(
                std::make_unique<RecordingProject>(&projectsInstrument, QString::fromLatin1(name)));
        projects = std::make_unique<CProjectsWnd>(&projectsInstrument);
    }
    void TearDown() override {
        projects.reset();
        list.reset();
        TreeWindowTest::TearDown();
    }
    QPoint On(const I_TreeItem* item) const {
        const QRect r = RowRect(item);
        return QPoint(r.left() + 30, r.center().y());
    }
    QMimeData* Data(const QString& format, const QByteArray& payload) {
        auto* data = new QMimeData;
        EXPECT_TRUE(SetDragPayload(*data, format, payload));
        m_data.emplace_back(data);
        return data;
    }
    uint32_t Over(QMimeData* data, QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move);
        return tree->GetDropTarget()->LastEffect();
    }
    void DropAt(QMimeData* data, QPoint at) {
        Over(data, at);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::NoButton, {});
        QApplication::sendEvent(tree->viewport(), &drop);
        QCoreApplication::processEvents();
    }
    QByteArray K350Payload() const { return EncodeWindowPayload(platform::ui::HandleOf(list.get()).value()); }
    QByteArray ProjectsPayload(std::vector<int32_t> rows) const {
        IdListPayload payload;
        payload.window = platform::ui::HandleOf(projects.get()).value();
        payload.ids = std::move(rows);
        return EncodeInstrProj(payload);
    }

    CDataCell* velocity = nullptr;
    CK350Instrument k350;
    CK350Analyser analyser{&k350};
    std::unique_ptr<CK350MeasPoint> point;
    CK350Meas* meas = nullptr;
    std::unique_ptr<CK350ContentList> list = std::make_unique<CK350ContentList>(&analyser);
    ProjectsInstrument projectsInstrument;
    std::unique_ptr<CProjectsWnd> projects;
    std::vector<std::unique_ptr<QMimeData>> m_data;
};

} // namespace

TEST_F(TreeInstrumentDrops, TheEffectsFollowTheFormatAndTheRowUnderTheDrop) {
    struct Case {
        const char* what;
        QString format;
        QByteArray payload;
        QPoint at;
        uint32_t effect;
    };
    const QString k350 = QStringLiteral("K350Tree");
    const QString projectsFormat = QStringLiteral("InstrProj");
    const QString zemo = QStringLiteral("Zemo4Tree");
    const Case cases[] = {
        {"K350 over a branch", k350, K350Payload(), On(plant.pump), DROPEFFECT_COPY},
        {"K350 over a matching cell", k350, K350Payload(), On(velocity), DROPEFFECT_COPY},
        {"K350 over a spectrum cell", k350, K350Payload(), On(plant.spec1H), DROPEFFECT_NONE},
        {"projects over a branch", projectsFormat, ProjectsPayload({0, 1}), On(plant.north), DROPEFFECT_COPY},
        {"projects over a cell", projectsFormat, ProjectsPayload({0}), On(velocity), DROPEFFECT_NONE},
        {"analyser route over a branch", zemo, EncodeWindowPayload(1), On(plant.pump), DROPEFFECT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Over(Data(c.format, c.payload), c.at), c.effect);
    }
    // Below the last row.
    tree->CollapseItemFully(plant.root);
    QCoreApplication::processEvents();
    const QPoint nowhere(10, tree->viewport()->height() - 2);
    ASSERT_FALSE(tree->ItemFromPoint(platform::ui::POINT{nowhere.x(), nowhere.y()}));
    EXPECT_EQ(Over(Data(k350, K350Payload()), nowhere), DROPEFFECT_NONE);
    EXPECT_EQ(Over(Data(projectsFormat, ProjectsPayload({0})), nowhere), DROPEFFECT_NONE);
    tree->ExpandItemFully(plant.root);
    QCoreApplication::processEvents();
    // Without the right to edit the tree nothing is taken.
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
    ASSERT_FALSE(g_UserAccounts.CanEditTree());
    EXPECT_EQ(Over(Data(k350, K350Payload()), On(plant.pump)), DROPEFFECT_NONE);
    EXPECT_EQ(Over(Data(projectsFormat, ProjectsPayload({0})), On(plant.north)), DROPEFFECT_NONE);
}

TEST_F(TreeInstrumentDrops, AMeasurementDroppedOnACellWritesItsValues) {
    DropAt(Data(QStringLiteral("K350Tree"), K350Payload()), On(velocity));
    std::vector<MeasValue> values;
    plant.db->ReadAllStatValues(velocity, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0].value1, 4.5, 1e-9);
}

TEST_F(TreeInstrumentDrops, ProjectsDroppedOnABranchStoreTheirContentThere) {
    DropAt(Data(QStringLiteral("InstrProj"), ProjectsPayload({0, 1})), On(plant.north));
    for (const auto& project : projectsInstrument.projects) {
        RecordingContent* content = static_cast<RecordingProject*>(project.get())->Content();
        ASSERT_TRUE(content) << project->GetName().toStdString();
        ASSERT_EQ(content->stored.size(), 1u);
        EXPECT_EQ(content->stored[0].target, plant.north);
        EXPECT_EQ(content->stored[0].flags, 0);
        EXPECT_TRUE(content->stored[0].withSink);
    }
}

TEST_F(TreeInstrumentDrops, APayloadOfAWindowThatIsGoneIsRefused) {
    const QByteArray k350 = K350Payload();
    const QByteArray rows = ProjectsPayload({0});
    list.reset();
    projects.reset();
    EXPECT_EQ(Over(Data(QStringLiteral("K350Tree"), k350), On(plant.pump)), DROPEFFECT_NONE);
    EXPECT_EQ(Over(Data(QStringLiteral("InstrProj"), rows), On(plant.north)), DROPEFFECT_NONE);
}
