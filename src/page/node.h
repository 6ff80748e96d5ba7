// Page objects in memory: the node table, the link table and each node's action list.
// Nodes are identified by their index; deleting one renumbers the nodes behind it and
// the link ends that point to them. Only one page is held at a time.
#pragma once
#include "support/utf8.h"
#include <cstdint>
#include <string>

enum { NODE_OBJECT = 1, NODE_PAGE = 2, NODE_LABEL = 3 };
enum { ACTION_COMMAND = 0, ACTION_SEPARATOR = 1, ACTION_SUBMENU = 2 };

constexpr int MAX_NODES = 255;
constexpr int MAX_LINKS = 255;
constexpr int MAX_ACTIONS = 50;
// Text limits count characters, whatever their bytes in UTF-8; each field holds its limit
// of 4-byte characters (utf8_field_size).
constexpr int NODE_NAME_MAX = 30;          // characters of a node name
constexpr int NODE_DESCRIPTION_MAX = 50;   // characters of a description or label text
constexpr int ACTION_NAME_MAX = 60;        // characters of an action's menu text
constexpr int PAGE_TITLE_MAX = 40;         // characters of a page title
constexpr size_t NODE_NAME_SIZE = utf8_field_size(NODE_NAME_MAX);
constexpr size_t NODE_DESCRIPTION_SIZE = utf8_field_size(NODE_DESCRIPTION_MAX);
constexpr size_t ACTION_NAME_SIZE = utf8_field_size(ACTION_NAME_MAX);
constexpr size_t PAGE_TITLE_SIZE = utf8_field_size(PAGE_TITLE_MAX);
// Characters of an action's command or icon path that the program keeps and runs; a longer
// command read from a file is never cut into one that runs, and running it is refused.
constexpr int ACTION_COMMAND_MAX = 4096;

// Commands and icon paths take the room their text needs: the page reader keeps them as
// the file has them, so a command longer than ACTION_COMMAND_MAX stays longer (and is
// refused when run) rather than being cut into another command. Records are made with
// new and copied with action_copy_action.
struct action_record {
    int32_t type;
    int32_t owner;
    char name[ACTION_NAME_SIZE];
    std::string command;
    std::string icon;
    int32_t tree_id;
};

struct node_record {
    int32_t type;
    int32_t model_id;
    int32_t mouse_state;   // 0 none, 1 hover, 2 grabbed, 4 hidden
    char name[NODE_NAME_SIZE];
    char description[NODE_DESCRIPTION_SIZE];
    int32_t pick_name;
    int32_t effect_state;
    int32_t effect_frame;
    float x, y;
    float height;
    float scale;
    float last_x, last_y;
    float move_dx, move_dy;
    int32_t move_steps;
    int32_t pushed_by;
    float inertia_dx, inertia_dy;
    int32_t inertia_frames;
    float min_x, max_x, min_y, max_y, min_z, max_z;
    float rotation_x, rotation_y;
    float spin_x, spin_y;
    float grab_depth;
    int32_t fade_state;
    float alpha;
    action_record *actions[MAX_ACTIONS];
    int32_t action_total;
    // The model file name as the page asked for it. A model that cannot be loaded shows
    // as model 0 (whose file_name is empty), so the writer stores this name instead and
    // the page keeps naming the file. Whoever sets model_id sets model_file with it.
    char model_file[256];
};

struct line_record {
    int32_t from_id;
    int32_t to_id;
    float colour[4];
    float depth;
};

extern node_record node[MAX_NODES];
extern int32_t node_total;
extern int32_t node_label_total;
extern line_record line[MAX_LINKS];
extern int32_t line_total;

// Tables
void node_init_nodes();
void node_free_nodes();
void line_init();

// Nodes
void node_init_node(int32_t id);
// Stops whatever moves or animates a node and takes its pick name and mouse state away:
// for a record that is written anew (a new node, a pasted one, one an undo brings back).
void node_reset_motion(node_record *n);
void node_init_node_actions(node_record *n);
void node_free_node_actions(node_record *n);
void node_copy_node(int32_t dst_id, int32_t src_id);
void node_copy_node2(node_record *dst, const node_record *src);
int32_t node_return_id(const char *name);
void node_set_model_dimensions(int32_t id);
void node_delete_node(int32_t id);
void node_remove_lines(int32_t id);

// Links
int32_t line_create_from_ids(int32_t from_id, int32_t to_id);
int32_t line_create(const char *from_name, const char *to_name);
void line_delete_line(int32_t index);
void line_copy_line(int32_t dst_index, int32_t src_index);
void line_copy_line2(line_record *dst, const line_record *src);
int32_t line_does_node_have_lines(int32_t id);   // 0 = has links, 1 = none

// Actions. Allocation never fails from the caller's point of view: on memory
// exhaustion the process ends, so callers may fill the slot straight away.
void action_allocate_action(action_record **slot);
void action_copy_action(action_record *dst, const action_record *src);
void action_free_action(action_record **slot);
