// Things dropped onto the window become objects: each dropped file, folder, desktop entry or
// web address is described (its name, its model, the command that opens it), and a drop
// makes one object of each at the drop point in edit mode, as one undo step.
#pragma once
#include "page/node.h"
#include <string>

// What a dropped thing is.
enum { DROP_KIND_NONE = 0, DROP_KIND_PATH = 1, DROP_KIND_ENTRY = 2, DROP_KIND_ADDRESS = 3 };

struct drop_object {
    int kind;                    // DROP_KIND_*
    char name[NODE_NAME_SIZE];   // the entry's Name, else the file name without its ending, else the host
    std::string model;           // "icon:NAME" or a library model's file name
    std::string command;         // the first action's command, opening it
};

// Describes one dropped item: an absolute path (a file, folder or ".desktop" entry) or an
// address with a scheme ("https://host/...", "mailto:..."). 0 described; 1 it is nothing
// that opens (text that is neither, a path that does not exist, a command too long).
int drop_describe(const char *item, drop_object *out);

// The library model for a MIME type ("inode/directory" -> "folder.obj"); never null.
const char *drop_library_model(const char *mime);

// The host of an address ("https://user@www.debian.org:443/x" -> "www.debian.org") into out
// (cap bytes). 0 found, 1 the address has none.
int drop_address_host(const char *address, char *out, int cap);

// The command that opens a local path: the path, in double quotes when it holds a space or
// a tab (a quote inside written as three), so it is never split into a program and words.
std::string drop_path_command(const char *path);

// A drop at window point (x, y) of items, one a line: enters edit mode (a read-only page
// refuses with its message), then makes one object for each item that drop_describe takes,
// placed around the drop point, as one undo step. A full page refuses with the limit
// message; when the items outnumber the room left, the objects that fit are made and a
// message says how many were left out. Returns the objects made.
int app_drop(int x, int y, const char *items);
// Spacing of the objects of one drop on the floor, in floor units.
constexpr float DROP_SPACING = 14.0f;
