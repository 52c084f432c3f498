// The upload queue against a cell deleted while its elements wait: they are dropped unsent, and
// the cell is never looked up in the cloud, while the other cell's elements still go.
#include "cloud/CloudLinkFixture.h"

using namespace cloudtest;

namespace {

constexpr uint64_t kOneSecond = 10000000ull;
const uint64_t kFirstUpload = dbtest::LocalTicks(2024, 5, 1, 8, 0);

} // namespace

TEST_F(CloudLinkTest, TheElementsOfACellDeletedMeanwhileAreDroppedUnsent) {
    OpenLinked({"A", "B"});
    ASSERT_FALSE(HasFailure());
    const int32_t a = cellOf.at("A")->GetId();
    const int32_t b = cellOf.at("B")->GetId();
    const std::string items = "/api/workspaces/ws-1/projects/" + projectId + "/tree/nodes/orvexmeas/";
    // The thread waits for the service with A's first element while the rest pile up.
    Delay("GET", items + std::to_string(a), 1.5);
    db->QueueCellValuesForCloud(cellOf.at("A"), {ValueAt(kFirstUpload, 1)});
    ASSERT_TRUE(WaitFor([&] { return db->GetCloudQueueLength() == 0; }));
    for (int i = 1; i <= 3; ++i)
        db->QueueCellValuesForCloud(cellOf.at("B"), {ValueAt(kFirstUpload + uint64_t(i) * 60 * kOneSecond, 10 + i)});
    db->QueueCellValuesForCloud(cellOf.at("A"), {ValueAt(kFirstUpload + 60 * kOneSecond, 2)});
    ASSERT_EQ(db->GetCloudQueueLength(), 4u);
    {
        auto tree = db->LockTree();
        ASSERT_TRUE(db->DeleteCell(cellOf.at("B")));
    }
    cellOf.erase("B");

    ASSERT_TRUE(WaitFor([&] { return ReadingsRequests().size() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return db->GetCloudQueueLength() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<std::pair<int32_t, double>> sent;
    for (const Json::Value& r : ReadingsRequests())
        sent.emplace_back(r["treeNodeId"].asInt(), r["data"][0]["data"]["value"].asDouble());
    EXPECT_EQ(sent, (std::vector<std::pair<int32_t, double>>{{nodeOf.at("A"), 1}, {nodeOf.at("A"), 2}}));
    for (const Json::Value& e : fake->Log())
        EXPECT_NE(e["path"].asString(), items + std::to_string(b));
}
