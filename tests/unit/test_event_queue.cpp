// The input ring: consecutive moves coalesce, a full ring never gives up a button, key or
// close, records come out in arrival order, a drain inside a drain is refused, and a modal
// loop queues or drops input and answers exposes through the redraw hook; drops keep their
// items, one set a record, in order.
#include "platform/event_queue.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Checks the input queue through its public calls: each test pushes made-up records, drains the
// ring into a handler that copies them, and compares what arrived with what went in. The helper
// here zeroes a record and puts the same number in x and key, so one value can serve as position,
// key code or serial number. Queue state is global, so the fixture resets it on both sides of each
// test. The records land in one shared vector, which grows over successive drains unless a test
// clears it.
static sys_event test_event(int type, int x = 0, int y = 0)
{
    sys_event e{};
    e.type = type;
    e.x = x;
    e.y = y;
    e.key = x;
    return e;
}

static std::vector<sys_event> test_drained;

// Copies the record by value, so the tests can look at it after the drain has returned.
static void test_record(const sys_event *e)
{
    test_drained.push_back(*e);
}

class EventQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        evq_reset();
        test_drained.clear();
    }
    void TearDown() override { evq_reset(); }
    static void push(int type, int x = 0, int y = 0)
    {
        sys_event e = test_event(type, x, y);
        evq_push(&e);
    }
};

TEST_F(EventQueue, ConsecutiveMovesCoalesceIntoTheLastPosition)
{
    // Nine pushes give six records. Moves (1,1), (2,2), (3,3) become (3,3), and (4,4), (5,6)
    // become (5,6). The final (7,7) stays apart because a button and a wheel record lie between it
    // and the earlier move.
    struct step { int type, x, y; } steps[] = {
        {SYS_EV_MOUSE_MOVE, 1, 1}, {SYS_EV_MOUSE_MOVE, 2, 2}, {SYS_EV_MOUSE_MOVE, 3, 3},
        {SYS_EV_BUTTON_DOWN, 3, 3}, {SYS_EV_MOUSE_MOVE, 4, 4}, {SYS_EV_MOUSE_MOVE, 5, 6},
        {SYS_EV_BUTTON_UP, 5, 6}, {SYS_EV_WHEEL, 5, 6}, {SYS_EV_MOUSE_MOVE, 7, 7},
    };
    for (const step &s : steps)
        push(s.type, s.x, s.y);
    struct step expected[] = {
        {SYS_EV_MOUSE_MOVE, 3, 3}, {SYS_EV_BUTTON_DOWN, 3, 3}, {SYS_EV_MOUSE_MOVE, 5, 6},
        {SYS_EV_BUTTON_UP, 5, 6}, {SYS_EV_WHEEL, 5, 6}, {SYS_EV_MOUSE_MOVE, 7, 7},
    };
    ASSERT_EQ(evq_drain(test_record), 6);
    ASSERT_EQ(test_drained.size(), 6u);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(test_drained[i].type, expected[i].type) << i;
        EXPECT_EQ(test_drained[i].x, expected[i].x) << i;
        EXPECT_EQ(test_drained[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(evq_total(), 0);
}

TEST_F(EventQueue, ResizesExposesAndClosesCollapseButWheelsAndKeysDoNot)
{
    // Each row gives two kinds pushed back to back and the total that must remain. The pushes
    // carry different positions, (1,1) and (2,2), so a collapse does not depend on the records
    // being equal. The last row shows that a move does not merge with a record of another kind.
    struct { int first, second, results; } cases[] = {
        {SYS_EV_RESIZE, SYS_EV_RESIZE, 1}, {SYS_EV_EXPOSE, SYS_EV_EXPOSE, 1},
        {SYS_EV_CLOSE, SYS_EV_CLOSE, 1},   {SYS_EV_WHEEL, SYS_EV_WHEEL, 2},
        {SYS_EV_KEY_DOWN, SYS_EV_KEY_DOWN, 2}, {SYS_EV_BUTTON_DOWN, SYS_EV_BUTTON_DOWN, 2},
        {SYS_EV_MOUSE_MOVE, SYS_EV_RESIZE, 2},
    };
    for (const auto &c : cases) {
        evq_reset();
        push(c.first, 1, 1);
        push(c.second, 2, 2);
        EXPECT_EQ(evq_total(), c.results) << c.first << " then " << c.second;
    }
    // A second close is needless even when other records came between.
    evq_reset();
    // Close, key, close leaves two records: the second close is absorbed although it is not next
    // to the first.
    push(SYS_EV_CLOSE);
    push(SYS_EV_KEY_DOWN, 'A');
    push(SYS_EV_CLOSE);
    EXPECT_EQ(evq_total(), 2);
}

TEST_F(EventQueue, DrainsInArrivalOrderAcrossTheRingsWrap)
{
    // Three rounds of three quarters of the ring move the head past the end of the table.
    int next = 0, seen = 0;
    for (int round = 0; round < 3; round++) {
        // Buttons and keys alternate because neither kind collapses, so the drain count must equal
        // the push count.
        for (int i = 0; i < EVQ_CAPACITY * 3 / 4; i++)
            push(i % 2 ? SYS_EV_KEY_DOWN : SYS_EV_BUTTON_DOWN, next++);
        // The vector is emptied every round while the serial numbers run on, so a record left over
        // from an earlier round or lost at the wrap breaks the sequence.
        test_drained.clear();
        ASSERT_EQ(evq_drain(test_record), EVQ_CAPACITY * 3 / 4);
        for (const sys_event &e : test_drained)
            ASSERT_EQ(e.x, seen++);
    }
    EXPECT_EQ(evq_lost(), 0);
}

TEST_F(EventQueue, FullRingNeverLosesAButtonKeyOrClose)
{
    // The ring full of records that carry only the latest state, then the ones that count.
    for (int i = 0; i < EVQ_CAPACITY; i++)
        push(i % 2 ? SYS_EV_WHEEL : SYS_EV_MOUSE_MOVE, i);
    // Moves and wheels alternate, so no two neighbours are both moves and the ring really fills.
    // Only the upper bound is checked here.
    EXPECT_LE(evq_total(), EVQ_CAPACITY);
    const int kept[] = {SYS_EV_BUTTON_DOWN, SYS_EV_BUTTON_UP, SYS_EV_DOUBLE_CLICK, SYS_EV_KEY_DOWN, SYS_EV_KEY_UP};
    // As many as the ring holds besides the close: every move and wheel must make way.
    int pushed = 0;
    // Capacity minus two records, followed by one close, makes capacity minus one that must all
    // survive. The serials start at 1000, so a missing or reordered one shows up by its number.
    for (int i = 0; i < EVQ_CAPACITY - 2; i++, pushed++)
        push(kept[i % 5], 1000 + i);
    push(SYS_EV_CLOSE, 5000);
    evq_drain(test_record);
    std::vector<int> arrived;
    // Leftover moves and wheels are skipped, since a slot may still hold one. Only the kinds that
    // must survive are compared.
    for (const sys_event &e : test_drained)
        if (e.type != SYS_EV_MOUSE_MOVE && e.type != SYS_EV_WHEEL)
            arrived.push_back(e.x);
    ASSERT_EQ((int)arrived.size(), pushed + 1);
    for (int i = 0; i < pushed; i++)
        EXPECT_EQ(arrived[i], 1000 + i);
    EXPECT_EQ(arrived.back(), 5000);
    EXPECT_EQ(test_drained.back().type, SYS_EV_CLOSE);
}

TEST_F(EventQueue, RingOfUnhandledButtonsAndKeysStillTakesTheClose)
{
    const int kept[] = {SYS_EV_BUTTON_DOWN, SYS_EV_BUTTON_UP, SYS_EV_DOUBLE_CLICK, SYS_EV_KEY_DOWN, SYS_EV_KEY_UP};
    int refused = 0;
    // Here nothing in the ring may be given up, so a push beyond the limit has to be refused.
    // Capacity plus 10 attempts against capacity minus 1 usable slots leaves 11 refusals.
    for (int i = 0; i < EVQ_CAPACITY + 10; i++) {
        sys_event e = test_event(kept[i % 5], i);
        refused += evq_push(&e) == EVQ_DROPPED;
    }
    EXPECT_EQ(refused, 11);   // all but one slot, which is held for the close
    sys_event close = test_event(SYS_EV_CLOSE);
    // The close takes the reserved slot, which fills the ring completely. The move after it finds
    // neither a free slot nor a lesser record to replace.
    EXPECT_EQ(evq_push(&close), EVQ_QUEUED);
    sys_event move = test_event(SYS_EV_MOUSE_MOVE);
    EXPECT_EQ(evq_push(&move), EVQ_DROPPED);
    evq_drain(test_record);
    ASSERT_EQ((int)test_drained.size(), EVQ_CAPACITY);
    for (int i = 0; i < EVQ_CAPACITY - 1; i++)
        ASSERT_EQ(test_drained[i].x, i);   // the first ones pushed, none replaced
    EXPECT_EQ(test_drained.back().type, SYS_EV_CLOSE);
}

// A handler that pumps events itself, as a transition animating to its end would.
static int test_inner_result;

// On a button press this queues key 99 and then tries to drain from within the running drain. The
// return value is stored for the test, because the handler itself cannot report a result.
static void test_reentering(const sys_event *e)
{
    test_drained.push_back(*e);
    if (e->type == SYS_EV_BUTTON_DOWN) {
        sys_event later = test_event(SYS_EV_KEY_DOWN, 99);
        evq_push(&later);
        test_inner_result = evq_drain(test_record);
    }
}

TEST_F(EventQueue, DrainInsideADrainIsRefusedAndOrderKept)
{
    push(SYS_EV_BUTTON_DOWN, 1);
    push(SYS_EV_BUTTON_UP, 2);
    test_inner_result = 0;
    // The count is 3, not 2: the outer drain also delivers the key that the handler queued while
    // it ran.
    EXPECT_EQ(evq_drain(test_reentering), 3);
    // Order alone would not prove the refusal, because the inner handler appends to the same
    // vector. The inner result and the outer count together do.
    EXPECT_EQ(test_inner_result, EVQ_REFUSED);
    ASSERT_EQ(test_drained.size(), 3u);
    EXPECT_EQ(test_drained[0].type, SYS_EV_BUTTON_DOWN);
    EXPECT_EQ(test_drained[1].type, SYS_EV_BUTTON_UP);
    EXPECT_EQ(test_drained[2].x, 99);
    EXPECT_FALSE(evq_draining());
    // After the outer drain, draining works again.
    push(SYS_EV_KEY_UP, 3);
    // Fails if the refusal or the outer drain leaves the draining state set.
    EXPECT_EQ(evq_drain(test_record), 1);
}

static int test_redraws;
static void test_redraw() { test_redraws++; }

TEST_F(EventQueue, ModalLoopQueuesOrDropsInputAndRedrawsExposes)
{
    test_redraws = 0;
    evq_set_redraw_hook(test_redraw);
    // Outside a modal loop the expose is queued and the hook stays silent. Inside one, further
    // down, the hook runs and no second expose reaches the ring.
    evq_post_expose();
    EXPECT_EQ(test_redraws, 0);   // no modal loop: the window procedure draws
    EXPECT_EQ(evq_total(), 1);
    // This drain leaves the expose as the first entry in the vector, which is why the final check
    // expects five records and compares from index 1.
    evq_drain(test_record);

    evq_modal_enter(EVQ_MODAL_QUEUE_INPUT);
    push(SYS_EV_BUTTON_DOWN);
    evq_post_expose();
    // Modes nest. The inner one ignores the key but still lets the close and the resize through.
    evq_modal_enter(EVQ_MODAL_DROP_INPUT);
    sys_event key = test_event(SYS_EV_KEY_DOWN, 'A');
    EXPECT_EQ(evq_push(&key), EVQ_IGNORED);
    push(SYS_EV_CLOSE);
    push(SYS_EV_RESIZE, 0, 0);
    // Leaving the inner loop brings back the outer mode, so the following key release is queued
    // rather than ignored.
    evq_modal_leave();
    push(SYS_EV_KEY_UP, 'B');
    evq_modal_leave();
    EXPECT_EQ(evq_modal_depth(), 0);
    EXPECT_EQ(test_redraws, 1);
    evq_drain(test_record);
    int expected[] = {SYS_EV_BUTTON_DOWN, SYS_EV_CLOSE, SYS_EV_RESIZE, SYS_EV_KEY_UP};
    ASSERT_EQ(test_drained.size(), 5u);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(test_drained[i + 1].type, expected[i]) << i;
}

// ---- drops ----------------------------------------------------------------------------------

static std::vector<std::string> test_dropped;

// Takes the items while their own record is being handled, which keeps the nth text paired with
// the nth drop. Other kinds are recorded without touching the waiting items.
static void test_take_drop(const sys_event *e)
{
    test_drained.push_back(*e);
    std::string items;
    if (e->type == SYS_EV_DROP && evq_take_drop(&items))
        test_dropped.push_back(items);
}

TEST_F(EventQueue, DropsKeepTheirItemsInOrderAndAreNeverGivenUpForMoves)
{
    test_dropped.clear();
    ASSERT_EQ(evq_push_drop(5, 6, "/a\n/b"), EVQ_QUEUED);
    // Twice the capacity in alternating moves and wheels overflows the ring between the two drops.
    // The first drop must not be evicted, and the second must still find room.
    for (int i = 0; i < EVQ_CAPACITY * 2; i++)
        push(i % 2 ? SYS_EV_MOUSE_MOVE : SYS_EV_WHEEL, i, i);
    ASSERT_EQ(evq_push_drop(7, 8, "https://example.org/"), EVQ_QUEUED);
    evq_drain(test_take_drop);
    ASSERT_EQ(test_dropped.size(), 2u);
    EXPECT_EQ(test_dropped[0], "/a\n/b");
    EXPECT_EQ(test_dropped[1], "https://example.org/");
    std::vector<sys_event> drops;
    for (const sys_event &e : test_drained)
        if (e.type == SYS_EV_DROP)
            drops.push_back(e);
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[0].x, 5);
    EXPECT_EQ(drops[0].y, 6);
    EXPECT_EQ(drops[1].x, 7);
}

TEST_F(EventQueue, DropsWhileInputIsDroppedOrTooManyWaitAreNotKept)
{
    test_dropped.clear();
    evq_modal_enter(EVQ_MODAL_DROP_INPUT);
    // The ignored drop must leave no items behind, or its path would come out ahead of "0" below.
    EXPECT_EQ(evq_push_drop(0, 0, "/during/a/dialog"), EVQ_IGNORED);
    evq_modal_leave();
    for (int i = 0; i < EVQ_DROPS_MAX; i++)
        EXPECT_EQ(evq_push_drop(i, 0, std::to_string(i).c_str()), EVQ_QUEUED) << i;
    // The limit on waiting drops applies separately from the ring's size. The refused text must
    // not appear among those taken afterwards.
    EXPECT_EQ(evq_push_drop(9, 0, "one too many"), EVQ_DROPPED);
    evq_drain(test_take_drop);
    ASSERT_EQ(test_dropped.size(), (size_t)EVQ_DROPS_MAX);
    for (int i = 0; i < EVQ_DROPS_MAX; i++)
        EXPECT_EQ(test_dropped[(size_t)i], std::to_string(i));
    std::string none;
    // Once every waiting drop has been taken, another take returns 0.
    EXPECT_EQ(evq_take_drop(&none), 0);
}

TEST_F(EventQueue, ItemsOfADropRecordHandledWithoutThemDoNotReachTheNextDrop)
{
    test_dropped.clear();
    evq_push_drop(0, 0, "/old");
    // This handler never asks for the items. If "/old" stayed waiting, the next drop's take would
    // return it instead of "/new".
    evq_drain(test_record);   // handled, items never taken
    evq_push_drop(0, 0, "/new");
    evq_drain(test_take_drop);
    ASSERT_EQ(test_dropped.size(), 1u);
    EXPECT_EQ(test_dropped[0], "/new");
}
