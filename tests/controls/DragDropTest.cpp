// The drop-target mix-in's registration and formats, and the drag-source flag, on a tree
// control that carries both.
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DragMixInsTest, RegistrationFormatsAndTheDragFlag) {
    treetest::RecordingTree tree;
    // These calls answer 1 when they changed something and 0 when there was nothing to change, as
    // for a second registration, a repeated format or a second revoke.
    EXPECT_EQ(tree.RegisterDropTarget(&tree), 1);
    EXPECT_TRUE(tree.acceptDrops());
    EXPECT_EQ(tree.RegisterDropTarget(&tree), 0) << "already registered";
    EXPECT_EQ(tree.AddDropFormat("TreeLB"), 1);
    EXPECT_EQ(tree.AddDropFormat("Route"), 1);
    EXPECT_EQ(tree.AddDropFormat("TreeLB"), 0);
    EXPECT_EQ(tree.GetDropFormats(), QStringList({"TreeLB", "Route"}));
    // Asked directly, without a drag event. The tree refuses this data although the format is on
    // its list, so listing a format and agreeing to a drop are separate decisions.
    EXPECT_EQ(tree.CanDrop("TreeLB", QByteArray(8, '\0'), 0, {5, 5}), DROPEFFECT_NONE);
    EXPECT_FALSE(tree.Drop("TreeLB", QByteArray(8, '\0'), DROPEFFECT_COPY, {5, 5}));
    // Revoking turns off Qt's acceptDrops and also empties the format list, so formats have to be
    // added again after a new registration.
    EXPECT_EQ(tree.RevokeDropTarget(), 1);
    EXPECT_FALSE(tree.acceptDrops());
    EXPECT_TRUE(tree.GetDropFormats().isEmpty());
    EXPECT_EQ(tree.RevokeDropTarget(), 0);

    EXPECT_FALSE(tree.IsDragRunning());
    tree.SetDragRunning();
    EXPECT_TRUE(tree.IsDragRunning());
    ResetDragState(tree);
    EXPECT_FALSE(tree.IsDragRunning());
}

} // namespace

#include "controls/DragFormats.h"
#include "controls/ProgramCursors.h"
#include "core/gui/ClipboardUtils.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <unistd.h>

namespace {

class DragDropTest : public testing::Test {
protected:
    void SetUp() override { RegisterDragFormats(); }
    // The observer and the override cursor belong to the whole application and would carry over
    // into the next test. A DragRecorder's observer holds a pointer to a recorder that is gone by
    // now, and override cursors form a stack, so one restore might not be enough.
    void TearDown() override {
        SetDragStartObserver(nullptr);
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
};

TEST_F(DragDropTest, PayloadsRoundTripAndBadBytesAreRefused) {
    const TreeLBPayload tree{0x1122334455667788ull, TreeLBPayload::kAllMachines, {{0, 12}, {1, -7}, {1, 40}}};
    TreeLBPayload treeBack;
    const QByteArray treeBytes = EncodeTreeLB(tree);
    // Pins the layout: a 16-byte header and 5 bytes for each item without padding, so three items
    // make 31 bytes.
    EXPECT_EQ(treeBytes.size(), 16 + 3 * 5);
    ASSERT_TRUE(DecodeTreeLB(treeBytes, treeBack));
    EXPECT_EQ(treeBack, tree);

    // The fraction .625 is 5/8, which a double holds exactly.
    const DataListPayload list{77, 315, 45291.625};
    DataListPayload listBack;
    ASSERT_TRUE(DecodeDataList(EncodeDataList(list), listBack));
    EXPECT_EQ(listBack, list);

    // The ids are out of order on purpose: a codec that sorted them would fail the comparison.
    const IdListPayload ids{9, {3, 1, 4}};
    using IdCodec =
        std::pair<QByteArray (*)(const IdListPayload&), bool (*)(const QByteArray&, IdListPayload&)>;
    for (const IdCodec& codec : {IdCodec{EncodeInstrProj, DecodeInstrProj}, IdCodec{EncodeRoute, DecodeRoute},
                                 IdCodec{EncodeRouteMachine, DecodeRouteMachine}}) {
        IdListPayload back;
        const QByteArray bytes = codec.first(ids);
        // The three id formats share one layout: a 16-byte header whose second half is the count,
        // then 4 bytes for each id, so three ids make 28 bytes.
        EXPECT_EQ(bytes.size(), 16 + 12);
        ASSERT_TRUE(codec.second(bytes, back));
        EXPECT_EQ(back, ids);
        EXPECT_FALSE(codec.second(bytes.left(bytes.size() - 1), back)) << "truncated";
        QByteArray tooMany = bytes;
        tooMany[8] = char(4); // four ids claimed, three held
        EXPECT_FALSE(codec.second(tooMany, back));
        // Byte 15 is the top byte of the 8-byte count, low byte first, so 0x40 there claims 2^62
        // ids. At 4 bytes each that is 2^64 bytes, which wraps to 0 in 64-bit arithmetic, so the
        // case covers a length check made with such a product.
        tooMany[8] = char(0), tooMany[15] = char(0x40); // a count no buffer could hold
        EXPECT_FALSE(codec.second(tooMany, back));
    }
    uint64_t window = 0;
    ASSERT_TRUE(DecodeWindowPayload(EncodeWindowPayload(0xabcdef), window));
    EXPECT_EQ(window, 0xabcdefu);
    // Seven bytes are one short of the 64-bit value this payload holds.
    EXPECT_FALSE(DecodeWindowPayload(QByteArray(7, '\1'), window));

    // The tree payload: truncated, a count beyond the bytes, a negative count.
    EXPECT_FALSE(DecodeTreeLB(treeBytes.left(treeBytes.size() - 2), treeBack));
    QByteArray badCount = treeBytes;
    badCount[8] = char(4);
    EXPECT_FALSE(DecodeTreeLB(badCount, treeBack));
    // The tree payload's count takes only bytes 8 to 11, and 0x80 in byte 11 sets its sign bit:
    // 0x80000004 reads as -2147483644.
    badCount[11] = char(0x80);
    EXPECT_FALSE(DecodeTreeLB(badCount, treeBack));
    // One byte too many is refused as well, so a data list payload has to have its exact length.
    EXPECT_FALSE(DecodeDataList(EncodeDataList(list) + 'x', listBack));
    EXPECT_EQ(treeBack, tree) << "a refused payload leaves the result alone";
}

TEST_F(DragDropTest, AnotherProcesssTreeDragIsRefused) {
    QMimeData mine;
    ASSERT_TRUE(SetDragPayload(mine, "TreeLB", EncodeTreeLB({5, 0, {{1, 3}}})));
    const QString mimeType = GetPrivateClipboardMimeType(GetPrivateClipboardFormat("TreeLB"));
    QByteArray bytes = mine.data(mimeType);
    QByteArray payload;
    EXPECT_TRUE(GetDragPayload(&mine, "TreeLB", payload));
    // The stored bytes begin with the sender's process id in 8 bytes, low byte first. Only those
    // are overwritten, with an id that differs from this process's, and the unaltered data was
    // accepted just before, so the refusal comes from the id alone.
    const uint64_t otherPid = uint64_t(getpid()) + 1;
    for (int i = 0; i < 8; ++i)
        bytes[i] = char(uint8_t(otherPid >> (8 * i)));
    QMimeData foreign;
    foreign.setData(mimeType, bytes);
    EXPECT_FALSE(GetDragPayload(&foreign, "TreeLB", payload));
}

// A window taking drops: it answers the effect it is told and records what it was handed.
class TargetWidget : public QWidget, public IDragTarget {
public:
    // Returned by CanDrop whatever it is asked, so a test can pick an effect here and follow it
    // into the event and the drop.
    uint32_t answer = DROPEFFECT_COPY;
    QString lastFormat;
    QByteArray lastData;
    uint32_t lastKeyState = 0;
    // None of the effects used here, so a Drop that never came can be told from one handed
    // DROPEFFECT_NONE, which is 0.
    uint32_t droppedEffect = 0xffff;
    platform::ui::POINT lastPoint;
    int drops = 0;

    uint32_t CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                     platform::ui::POINT point) override {
        lastFormat = format, lastData = data, lastKeyState = keyState, lastPoint = point;
        return answer;
    }
    bool Drop(const QString& format, const QByteArray& data, uint32_t effect,
              platform::ui::POINT point) override {
        // Drop is handed no key state, so lastKeyState still holds what the last CanDrop was
        // given.
        lastFormat = format, lastData = data, droppedEffect = effect, lastPoint = point;
        ++drops;
        return true;
    }
};

// A window that drags a tree payload on a move with the left button held.
class SourceWidget : public QWidget, public IDragSource {
public:
    // The standard effects are the bits 1, 2 and 4; 8 and 16 are the program's own and have no Qt
    // action of their own.
    uint32_t effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK | 8 | 16;
    DragCursorMap cursors;
    QByteArray payload = EncodeTreeLB({42, 0, {{1, 7}}});

protected:
    // Cleared on the press as well as on the release, because the release that ends a drag may
    // never reach the widget the drag started from.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            ResetDragState(*this);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            ResetDragState(*this);
    }
    // The flag is set once a drag has started and is not cleared when the drag returns, so further
    // moves under the same press start nothing. Without that check each mouse move would begin
    // another drag.
    void mouseMoveEvent(QMouseEvent* event) override {
        if ((event->buttons() & Qt::LeftButton) && !IsDragRunning())
            BeginOleDragWithCursors(*this, "TreeLB", effects, payload, cursors);
    }
};

// Copies of the data of the drags started, as a real source built them.
struct DragRecorder {
    // Owned copies, because the drag's own mime data does not outlive the drag, while the tests go
    // on using it after the mouse move has returned.
    std::vector<std::unique_ptr<QMimeData>> data;
    std::vector<Qt::DropActions> actions;
    std::vector<bool> flagWhileRunning;
    // Called last in the observer, after the copy was stored, so it may use data.back().
    std::function<void()> whileRunning;

    // The observer keeps this recorder's address and a reference to the source, so the recorder
    // has to stay where it was built and both have to exist for as long as drags are started.
    explicit DragRecorder(IDragSource& source) {
        SetDragStartObserver([this, &source](QDrag& drag, Qt::DropActions allowed) {
            auto copy = std::make_unique<QMimeData>();
            for (const QString& type : drag.mimeData()->formats())
                copy->setData(type, drag.mimeData()->data(type));
            data.push_back(std::move(copy));
            actions.push_back(allowed);
            flagWhileRunning.push_back(source.IsDragRunning());
            if (whileRunning)
                whileRunning();
        });
    }
};

std::unique_ptr<QMimeData> DataOf(const QString& format, const QByteArray& payload) {
    auto data = std::make_unique<QMimeData>();
    EXPECT_TRUE(SetDragPayload(*data, format, payload));
    return data;
}

TEST_F(DragDropTest, TheFirstAcceptedFormatOfferedIsTaken) {
    TargetWidget target;
    ASSERT_EQ(target.RegisterDropTarget(&target), 1);
    target.AddDropFormat("TreeLB");
    target.AddDropFormat("DATALIST");
    EXPECT_EQ(target.AddDropFormat("TreeLB"), 0);
    EXPECT_EQ(target.GetDropFormats().size(), 2);
    MyOleDropTarget* first = target.GetDropTarget();
    EXPECT_EQ(target.RegisterDropTarget(&target), 0);
    EXPECT_EQ(target.GetDropTarget(), first) << "the first registration stays";

    auto data = DataOf("DATALIST", EncodeDataList({1, 2, 3}));
    // TreeLB is put into the data second but was registered with the target first. It is the one
    // handed over, so the target's order decides and not the data's.
    ASSERT_TRUE(SetDragPayload(*data, "TreeLB", EncodeTreeLB({9, 0, {}})));
    QDragEnterEvent enter(QPoint(10, 12), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    // Control is held only on this move and not on entering, so the MK_CONTROL expected below can
    // come only from the move event.
    QDragMoveEvent move(QPoint(10, 12), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&target, &move);
    EXPECT_EQ(target.lastFormat, "TreeLB");
    EXPECT_EQ(target.lastData, EncodeTreeLB({9, 0, {}}));
    EXPECT_EQ(target.lastKeyState, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(target.lastPoint, (platform::ui::POINT{10, 12}));

    EXPECT_EQ(target.RevokeDropTarget(), 1);
    EXPECT_TRUE(target.GetDropFormats().isEmpty());
    EXPECT_EQ(target.GetDropTarget(), nullptr);
    EXPECT_EQ(target.RevokeDropTarget(), 0);
    // Emptied first, so that any text found in it afterwards would have to come from the next
    // event.
    target.lastFormat.clear();
    QDragMoveEvent after(QPoint(10, 12), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &after);
    EXPECT_TRUE(target.lastFormat.isEmpty()) << "a revoked target is asked nothing";
}

TEST_F(DragDropTest, DragOverAndDropCarryTheProgramsEffect) {
    SourceWidget source;
    source.resize(50, 50);
    source.show();
    DragRecorder recorder(source);
    // The source starts its drag only from a move with the left button held, so the press has to
    // come first.
    QTest::mousePress(&source, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&source, QPoint(20, 20));
    ASSERT_EQ(recorder.data.size(), 1u);
    const QMimeData* data = recorder.data[0].get();

    TargetWidget target;
    target.RegisterDropTarget(&target);
    target.AddDropFormat("TreeLB");
    target.answer = 16;
    QDragEnterEvent enter(QPoint(3, 4), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "accepted, so that the moves follow";
    EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction) << "entering shows no effect";
    EXPECT_TRUE(target.lastFormat.isEmpty()) << "the owner is not asked on entering";

    QDragMoveEvent move(QPoint(30, 8), Qt::MoveAction, data, Qt::LeftButton,
                        Qt::ShiftModifier | Qt::AltModifier);
    QApplication::sendEvent(&target, &move);
    // The event can hold only a Qt action and therefore says MoveAction, while LastEffect keeps
    // the 16 itself. The drop event below likewise carries just MoveAction, yet Drop has to be
    // handed 16.
    EXPECT_EQ(target.GetDropTarget()->LastEffect(), 16u);
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(target.lastKeyState, MK_LBUTTON | MK_SHIFT | MK_ALT);

    // The position differs from the move's (30, 8), so the point checked below has to be the
    // drop's own. No button is given, as a drop follows the release.
    QDropEvent drop(QPointF(31, 9), Qt::MoveAction, data, Qt::NoButton, {});
    QApplication::sendEvent(&target, &drop);
    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(target.droppedEffect, 16u) << "the program's own value, not Qt's move";
    EXPECT_EQ(target.lastData, source.payload);
    EXPECT_EQ(target.lastPoint, (platform::ui::POINT{31, 9}));

    // Data without an accepted format.
    target.lastFormat.clear();
    // A well-formed payload in a format this target never registered. Entering is not accepted,
    // the move takes LastEffect from 16 back to none, and the drop does not reach the owner, so
    // the count of drops stays at 1.
    auto other = DataOf("Route", EncodeRoute({1, {2}}));
    QDragEnterEvent otherEnter(QPoint(3, 4), Qt::MoveAction, other.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &otherEnter);
    EXPECT_FALSE(otherEnter.isAccepted());
    QDragMoveEvent otherMove(QPoint(3, 4), Qt::MoveAction, other.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &otherMove);
    EXPECT_EQ(target.GetDropTarget()->LastEffect(), DROPEFFECT_NONE);
    EXPECT_FALSE(otherMove.isAccepted());
    QDropEvent otherDrop(QPointF(3, 4), Qt::MoveAction, other.get(), Qt::NoButton, {});
    QApplication::sendEvent(&target, &otherDrop);
    EXPECT_EQ(target.drops, 1);
    EXPECT_TRUE(target.lastFormat.isEmpty());
}

TEST_F(DragDropTest, CursorFeedbackFollowsTheMap) {
    {
        // The object stands for the running drag: Running() gives it while it lives and null
        // afterwards. The inner block ends its life, so that the return of the cursor can be
        // checked behind it.
        CDropSource source;
        EXPECT_EQ(CDropSource::Running(), &source);
        EXPECT_TRUE(source.GiveFeedback(DROPEFFECT_COPY));
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(SameCursor(*QGuiApplication::overrideCursor(), ProgramCursor(IDC_DRAG_COPY)));
        EXPECT_TRUE(source.GiveFeedback(DROPEFFECT_NONE));
        EXPECT_TRUE(SameCursor(*QGuiApplication::overrideCursor(), ProgramCursor(IDC_DRAG_NONE)));
        // The combined value 1 | 2 = 3 is looked up as a whole and not bit by bit. The map has no
        // such entry, so the cursor set by the call before stays.
        EXPECT_TRUE(source.GiveFeedback(DROPEFFECT_COPY | DROPEFFECT_MOVE));
        EXPECT_TRUE(SameCursor(*QGuiApplication::overrideCursor(), ProgramCursor(IDC_DRAG_NONE)))
            << "an effect outside the map leaves the cursor";
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the drag's end gives the cursor back";
    EXPECT_EQ(CDropSource::Running(), nullptr);

    // A drag with its own map: a move over a target answering move shows the insertion arrow.
    SourceWidget source;
    source.resize(50, 50);
    // Starting from the default map keeps the usual cursor for every effect but move. The map has
    // to be complete before the mouse moves, because that is when the source passes it to the
    // drag.
    source.cursors = CDropSource::DefaultCursorMap();
    source.cursors[DROPEFFECT_MOVE] = IDC_DRAG_INSERT;
    source.show();
    TargetWidget target;
    target.RegisterDropTarget(&target);
    target.AddDropFormat("TreeLB");
    target.answer = DROPEFFECT_MOVE;
    DragRecorder recorder(source);
    bool shown = false;
    // The events are sent from within the drag, since the cursor is given back when the drag ends;
    // a look at it after the mouse move would come too late.
    recorder.whileRunning = [&] {
        const QMimeData* data = recorder.data.back().get();
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QDragMoveEvent move(QPoint(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &move);
        shown = QGuiApplication::overrideCursor() &&
                SameCursor(*QGuiApplication::overrideCursor(), ProgramCursor(IDC_DRAG_INSERT));
    };
    QTest::mousePress(&source, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&source, QPoint(20, 20));
    ASSERT_EQ(recorder.data.size(), 1u);
    EXPECT_TRUE(shown);
}

TEST_F(DragDropTest, OnePressStartsOneDrag) {
    SourceWidget source;
    source.resize(50, 50);
    source.show();
    DragRecorder recorder(source);
    QTest::mousePress(&source, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&source, QPoint(20, 20));
    ASSERT_EQ(recorder.data.size(), 1u);
    EXPECT_TRUE(recorder.flagWhileRunning[0]);
    // The drag is over by now but the flag is still set, which is what holds off a second drag
    // under the same press.
    EXPECT_TRUE(source.IsDragRunning());
    // The source offers all five effects; 8 and 16 fold into the move action, which leaves three
    // Qt actions.
    EXPECT_EQ(recorder.actions[0], Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    QByteArray payload;
    // GetDragPayload gives the bytes without the process id in front, while the raw data read
    // below still has it.
    EXPECT_TRUE(GetDragPayload(recorder.data[0].get(), "TreeLB", payload));
    EXPECT_EQ(payload, source.payload);
    const QByteArray raw =
        recorder.data[0]->data(GetPrivateClipboardMimeType(GetPrivateClipboardFormat("TreeLB")));
    uint64_t mark = 0;
    // Puts the id together low byte first: 0x1234 is stored as 34 12 followed by zeros. The cast
    // to uint8_t keeps a byte of 0x80 or more from being sign-extended, which would set all the
    // bits above it.
    for (int i = 0; i < 8; ++i)
        mark |= uint64_t(uint8_t(raw[i])) << (8 * i);
    EXPECT_EQ(mark, uint64_t(getpid()));

    // Still holding the button: no second drag.
    QTest::mouseMove(&source, QPoint(30, 30));
    QTest::mouseMove(&source, QPoint(35, 30));
    EXPECT_EQ(recorder.data.size(), 1u);
    // The release and the new press clear the flag, so the move that follows starts the second
    // drag.
    QTest::mouseRelease(&source, Qt::LeftButton, {}, QPoint(35, 30));
    QTest::mousePress(&source, Qt::LeftButton, {}, QPoint(35, 30));
    QTest::mouseMove(&source, QPoint(40, 40));
    EXPECT_EQ(recorder.data.size(), 2u);

    // Effect mapping: link alone, and the program's own values as move.
    EXPECT_EQ(DropActionsOf(DROPEFFECT_LINK), Qt::LinkAction);
    EXPECT_EQ(DropActionsOf(8), Qt::MoveAction);
    // A mixed mask is converted bit by bit: 16 gives move and 1 gives copy.
    EXPECT_EQ(DropActionsOf(16 | DROPEFFECT_COPY), Qt::CopyAction | Qt::MoveAction);
}

} // namespace
