// Running an action's command: telling web addresses from programs, splitting a program
// from its arguments, starting it detached without a shell, searching the usual program
// folders for a bare name, starting desktop entries as the desktop would, and handing
// documents, folders and addresses to the desktop's "open". Also the "$NAME"
// substitution. Plain data level: no GL, no toolkit.
#pragma once
#include <cstddef>
#include "commands/run_words.h"
#include <cstdint>

constexpr int RUN_TEXT_MAX = 260;   // characters of a command, program, argument part, path

// ---- the command ----------------------------------------------------------------------
// 0 when text begins with "http:", "HTTP:", "https:" or "HTTPS:" (exactly these), else 1.
int is_url(const char *text);

// Splits a command into the program (at most 260 characters, into program[261]) and the
// arguments (into arguments[261], empty when there are none). A command that names an
// existing file or folder as a whole is all program (an unquoted document path with
// spaces). Otherwise it is cut at the first space at or after the split point: for a
// text with "/", the first of ".exe", ".EXE", ".com", ".COM", ".bat", ".BAT", ".cmd",
// ".CMD", ".AppImage", ".sh" found in it (looked for in that order); for a bare name, or
// a path with none of them, the start of the text.
void command_line_seperate(const char *command, char *program, char *arguments);

// Looks for a file called name (compared without regard to ASCII case) in folder and,
// with recurse = 1, in its subfolders, depth first in the order the folder lists them.
// depth_limit counts the folder levels searched, the folder itself being level 1: 3
// searches the folder and two levels below it; 0 means no limit. Hidden folders (names
// beginning with ".") and links to folders are not entered; a match must be a regular
// file (a link to one counts). 0 found, with folder + "/" + the name as stored on disk in
// out (261 bytes); 1 not found (or the path would be longer than 260 characters).
int finder_find(const char *folder, const char *name, int recurse, int depth_limit, char *out);

// Where a bare program name that PATH does not know is looked for, in order. "~/" is the
// home folder (HOME). Tests point run_program_roots at a table of their own.
struct run_search_root {
    const char *folder;
    int depth_limit;   // as finder_find counts it
};
extern const run_search_root *run_program_roots;
extern int run_program_root_total;

// What starting a command gives.
enum { RUN_STARTED = 0, RUN_FAILED = 1, RUN_TOO_LONG = 2 };

// Starts a command whole: one of more than ACTION_COMMAND_MAX characters is refused
// (RUN_TOO_LONG), never cut. The name, when not null, is put for the name variable
// ("$NAME", see run_split_command_named): as one word where the variable stands alone,
// joining its word where it stands inside one. Then web addresses go to the desktop's
// handler and count as started; a command containing ".pelm" is refused; a desktop
// entry starts its application, named by its path or by its installed desktop-file id
// ("firefox.desktop", "firefox.desktop#new-window" for one of its [Desktop Action]s);
// otherwise the words start as a program (PATH searched),
// then a bare name is looked for under run_program_roots, and last the desktop opens
// the text as a document, folder or address, failing for a local path that does not
// exist. No shell ever reads the command. Returns as soon as the program is executed:
// it is never waited for. A handler of the desktop's open is watched (run_watch_poll).
int run_program_named(const char *command, const char *name);

// run_program_named without a name: the variable stays as written.
int run_program(const char *command);

// ---- failure messages -----------------------------------------------------------------
// The text shown when an action's command could not be started.
extern const char RUN_FAILED_TEXT[];

// Characters of a command shown below a failure; a longer one ends in an ellipsis.
constexpr int RUN_SHOWN_MAX = 260;
constexpr int RUN_SHOWN_SIZE = 4 * RUN_SHOWN_MAX + 4;

// command cut for showing (RUN_SHOWN_MAX characters and an ellipsis) into out (cap bytes).
void run_shown_command(const char *command, char *out, int cap);

// The message for a command that gave result (RUN_FAILED or RUN_TOO_LONG) into out:
// the failure text (for a command too long, why instead of the advice about the path),
// and below it the command that failed.
void run_failure_message(const char *command, int result, char *out, int cap);

// ---- watching the desktop's open --------------------------------------------------------
// A handler that exits with a non-zero status within RUN_WATCH_MS of its start failed to
// open what the command named. At most RUN_WATCH_MAX are watched; the oldest makes room.
constexpr int RUN_WATCH_MAX = 8;
constexpr uint32_t RUN_WATCH_MS = 10000;

// The clock of the watches (the frame timer's milliseconds); tests swap it.
extern uint32_t (*run_watch_clock)();

// Never blocks. 1 when a watched handler failed, with the command it came from (cut for
// showing) in out (cap bytes); 0 when none did. Watches past RUN_WATCH_MS are dropped.
int run_watch_poll(char *command, int cap);

// Drops every watch (the handlers run on unwatched).
void run_watch_reset();

// Replaces every occurrence of name in text by value, in place; the result is cut (on a
// character boundary) to size - 1 bytes. The search resumes behind each replacement, so
// a value that contains name is not expanded again. An empty name changes nothing.
void variable_substitute(char *text, const char *name, const char *value, int size);

// The length of the URI scheme text begins with ("mailto" of "mailto:x", "Http" of
// "Http://"): a letter, then letters, digits, "+", "-" or ".", two characters at least,
// then ":"; 0 when it begins with none.
size_t run_scheme_length(const char *text);

// ---- desktop entries ------------------------------------------------------------------
// The path of the desktop entry a command starts (by its path, its installed id or one of
// its actions) into out (cap bytes). 0 found; 1 the command starts no entry.
int run_entry_path(const char *command, char *out, int cap);
// The Icon= of the desktop entry a command starts (by its path, its installed id or one of
// its actions) into out (cap bytes). 0 found; 1 the command starts no entry, or its entry
// names no icon.
int run_entry_icon(const char *command, char *out, int cap);

// Starts the application of the desktop entry at path, as the desktop would: its Exec=
// words with the field codes removed (extra words, when given, take the place of the
// first file or address code standing alone: %f %F %u %U), in the folder of Path=, in
// the terminal when Terminal=true. A "Link" entry opens its URL=. An entry that is hidden
// (Hidden=true, NoDisplay=true), is no application or link, has no Exec= (or its TryExec=
// program is missing), is not a readable regular file or cannot be started fails.
// 0 started, 1 failure.
int run_desktop_entry(const char *path, const char *const *extra, int extra_total);
