// The input ring: a fixed circular table of sys_event records with move coalescing, a
// replacement rule for a full ring that never gives up a button, key or close, the drain
// with its re-entry guard, the modal-loop bracket with its redraw hook, and the items of
// the drops waiting in the ring.
#include "platform/event_queue.h"

static sys_event evq_records[EVQ_CAPACITY];
static int evq_head;          // index of the oldest record
static int evq_count;
static int evq_lost_total;
static int evq_drain_depth;
constexpr int EVQ_MODAL_DEEPEST = 16;
static int evq_modal_policy[EVQ_MODAL_DEEPEST];   // deeper loops share the last slot
static int evq_modal_level;
static void (*evq_redraw)();
static std::string evq_drop_items[EVQ_DROPS_MAX];   // oldest first
static int evq_drop_total;

static sys_event *evq_at(int i)
{
    return &evq_records[(evq_head + i) % EVQ_CAPACITY];
}

// Records the application keeps however full the ring is.
static int evq_is_kept(int type)
{
    return type == SYS_EV_BUTTON_DOWN || type == SYS_EV_BUTTON_UP || type == SYS_EV_DOUBLE_CLICK ||
           type == SYS_EV_KEY_DOWN || type == SYS_EV_KEY_UP || type == SYS_EV_CLOSE || type == SYS_EV_DROP;
}

static int evq_is_input(int type)
{
    return type == SYS_EV_MOUSE_MOVE || type == SYS_EV_BUTTON_DOWN || type == SYS_EV_BUTTON_UP ||
           type == SYS_EV_DOUBLE_CLICK || type == SYS_EV_WHEEL || type == SYS_EV_KEY_DOWN ||
           type == SYS_EV_KEY_UP || type == SYS_EV_DROP;
}

// A record that carries only the latest state (a position, a size, "draw again") replaces
// the newest record of its kind when nothing else arrived in between.
static int evq_coalesces(int type)
{
    return type == SYS_EV_MOUSE_MOVE || type == SYS_EV_RESIZE || type == SYS_EV_EXPOSE;
}

static int evq_kept_total()
{
    int n = 0;
    for (int i = 0; i < evq_count; i++)
        n += evq_is_kept(evq_at(i)->type);
    return n;
}

static int evq_close_queued()
{
    for (int i = 0; i < evq_count; i++)
        if (evq_at(i)->type == SYS_EV_CLOSE)
            return 1;
    return 0;
}

// Removes the oldest record that may be given up. 1 removed, 0 none found.
static int evq_give_up_oldest_replaceable()
{
    for (int i = 0; i < evq_count; i++) {
        if (evq_is_kept(evq_at(i)->type))
            continue;
        for (int j = i; j + 1 < evq_count; j++)
            *evq_at(j) = *evq_at(j + 1);
        evq_count--;
        evq_lost_total++;
        return 1;
    }
    return 0;
}

static int evq_modal_slot(int level)
{
    return level < EVQ_MODAL_DEEPEST ? level : EVQ_MODAL_DEEPEST - 1;
}

static int evq_modal_drops_input()
{
    return evq_modal_level > 0 && evq_modal_policy[evq_modal_slot(evq_modal_level - 1)] == EVQ_MODAL_DROP_INPUT;
}

static int evq_room_for(int type)
{
    if (type == SYS_EV_CLOSE)
        return evq_count < EVQ_CAPACITY;
    if (evq_is_kept(type))
        return evq_count < EVQ_CAPACITY && evq_kept_total() < EVQ_CAPACITY - 1;
    // Moves and the like never take the slot held for a close.
    return evq_count < EVQ_CAPACITY - 1;
}

int evq_push(const sys_event *e)
{
    if (evq_modal_drops_input() && evq_is_input(e->type))
        return EVQ_IGNORED;
    if (evq_count > 0 && evq_coalesces(e->type) && evq_at(evq_count - 1)->type == e->type) {
        *evq_at(evq_count - 1) = *e;
        return EVQ_COALESCED;
    }
    if (e->type == SYS_EV_CLOSE && evq_close_queued())
        return EVQ_COALESCED;
    while (!evq_room_for(e->type))
        if (!evq_give_up_oldest_replaceable())
            break;
    if (!evq_room_for(e->type)) {
        evq_lost_total++;
        return EVQ_DROPPED;
    }
    *evq_at(evq_count) = *e;
    evq_count++;
    return EVQ_QUEUED;
}

int evq_replace_newest(int type, const sys_event *e)
{
    if (evq_count == 0 || evq_at(evq_count - 1)->type != type)
        return 0;
    *evq_at(evq_count - 1) = *e;
    return 1;
}

int evq_pop(sys_event *out)
{
    if (evq_count == 0)
        return 0;
    *out = evq_records[evq_head];
    evq_head = (evq_head + 1) % EVQ_CAPACITY;
    evq_count--;
    return 1;
}

int evq_total() { return evq_count; }
int evq_lost() { return evq_lost_total; }

void evq_reset()
{
    evq_head = evq_count = evq_lost_total = 0;
    evq_drop_total = 0;
    evq_drain_depth = evq_modal_level = 0;
    evq_redraw = nullptr;
}

int evq_drain(evq_handler handler)
{
    if (evq_drain_depth > 0)
        return EVQ_REFUSED;
    evq_drain_depth++;
    int handled = 0;
    sys_event e;
    while (evq_pop(&e)) {
        handler(&e);
        handled++;
    }
    evq_drain_depth--;
    return handled;
}

int evq_draining() { return evq_drain_depth > 0; }

void evq_modal_enter(int policy)
{
    evq_modal_policy[evq_modal_slot(evq_modal_level)] = policy;
    evq_modal_level++;
}

void evq_modal_leave()
{
    if (evq_modal_level > 0)
        evq_modal_level--;
}

int evq_modal_depth() { return evq_modal_level; }

void evq_set_redraw_hook(void (*redraw)()) { evq_redraw = redraw; }

void evq_post_expose()
{
    if (evq_modal_level > 0 && evq_redraw) {
        evq_redraw();
        return;
    }
    sys_event e{};
    e.type = SYS_EV_EXPOSE;
    evq_push(&e);
}

// ---- drops -------------------------------------------------------------------------------

int evq_take_drop(std::string *out);

static int evq_drop_records()
{
    int n = 0;
    for (int i = 0; i < evq_count; i++)
        n += evq_at(i)->type == SYS_EV_DROP;
    return n;
}

int evq_push_drop(int x, int y, const char *items)
{
    // Items whose record was handled without taking them are the oldest: they go, so the
    // items and the records waiting stay in step.
    std::string stale;
    while (evq_drop_total > evq_drop_records())
        evq_take_drop(&stale);
    if (evq_drop_total >= EVQ_DROPS_MAX) {
        evq_lost_total++;
        return EVQ_DROPPED;
    }
    sys_event e{};
    e.type = SYS_EV_DROP;
    e.x = x;
    e.y = y;
    const int result = evq_push(&e);
    if (result == EVQ_QUEUED)
        evq_drop_items[evq_drop_total++] = items ? items : "";
    return result;
}

int evq_take_drop(std::string *out)
{
    out->clear();
    if (evq_drop_total == 0)
        return 0;
    out->swap(evq_drop_items[0]);
    for (int i = 0; i + 1 < evq_drop_total; i++)
        evq_drop_items[i].swap(evq_drop_items[i + 1]);
    evq_drop_total--;
    evq_drop_items[evq_drop_total].clear();
    return 1;
}
