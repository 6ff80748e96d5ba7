// The shown page file and the disk: what the file was when the page was read or written
// (device, inode, size and modification time), so a change by another program is
// told from our own saves; following such a change (read again in normal mode, keeping the
// view), and saving a page whose file changed meanwhile (asked: "No" keeps the other
// program's version and writes ours beside it).
#pragma once
#include <cstddef>

// How the page file on disk stands against what was noted.
enum { PAGE_DISK_SAME = 0, PAGE_DISK_CHANGED = 1, PAGE_DISK_MISSING = 2 };

// The page file on disk is the page shown: called when a page was read whole and after we
// wrote it. Points the platform's watcher at it.
void page_watch_note();
// The page file against what was noted (PAGE_DISK_SAME when nothing was noted).
int page_watch_compare();
// With the hover poll: when the platform saw the page file or its folder change (or a save
// left the other program's version in place), a page whose file changed is read again in
// normal mode with the floor's position and zoom kept. In edit mode nothing is read; the
// save asks. A deleted page stays shown. 1 when the page was read again.
int page_watch_poll();

// The question of a save over a page that another program changed since it was read.
inline constexpr char PAGE_WATCH_QUESTION[] =
    "The page was changed by another program since it was opened. Replace it with your version?";
// Saves the page shown into its file. When another program changed the file since it was
// read, ask = 1 asks PAGE_WATCH_QUESTION: Yes writes ours over it; No (and ask = 0, an end
// nobody is asked at) keeps theirs and writes ours beside it as "NAME (conflict).pelm"
// (" (conflict 2)" and on when taken), and theirs is read at the next poll in normal mode.
// A deleted page file is written again. 0 written (beside, with its path in beside when
// given); 1 the write failed.
int page_watch_save(int ask, char *beside, size_t cap);
// The name of the k-th conflict copy of the page file at path (from 1), into out.
// "/p/home.pelm" -> "/p/home (conflict).pelm", k = 2: "/p/home (conflict 2).pelm"; an
// ".xml" page gets a ".pelm" copy. 0 made, 1 it does not fit cap.
int page_watch_conflict_name(const char *path, int k, char *out, size_t cap);
