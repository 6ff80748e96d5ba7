// Words of a command line: a fixed table that doubles as an argument vector, filled one
// character at a time, the splitting of an action's command into such words, and the
// node's name put into them. Shared by command starting and the desktop-entry reader's
// Exec= splitting.
#pragma once
#include "page/node.h"

// A command that the program keeps holds ACTION_COMMAND_MAX characters of up to four
// bytes and at most one word in two characters; the name put into it may lengthen it.
constexpr int RUN_MAX_WORDS = ACTION_COMMAND_MAX / 2;
constexpr int RUN_WORDS_TEXT = 8 * ACTION_COMMAND_MAX;

// Words of a command line: word[0 .. total) point into text and word[total] is null, so
// word serves as an argument vector. Points into itself: fill in place, never copy.
struct run_words {
    int total;
    const char *word[RUN_MAX_WORDS + 1];
    char text[RUN_WORDS_TEXT];
};

// Empties the table.
void run_words_clear(run_words *out);

// Appends one character to the word being built, *length being the bytes of text in use.
// 1 when the text table is full.
int run_words_put(run_words *out, int *length, char c);

// Ends the word that began at start: NUL-terminates it and enters it in the table.
// 1 when the word or text table is full.
int run_words_end(run_words *out, int *length, int start);

// Appends word as one whole word (an empty word included). 1 when a table is full.
int run_words_add(run_words *out, int *length, const char *word);

// Splits a command line into words: spaces and tabs separate them, double quotes group
// (and are dropped), three double quotes in a row give one literal quote, empty words
// are dropped. 0 split, 1 more words or text than the table holds.
int run_split_command(const char *command, run_words *out);

// ---- the name variable ------------------------------------------------------------------
// The spellings of the variable that stands for the node's name in a command.
extern const char *const run_name_variables[];
extern const int run_name_variable_total;

// Splits command as run_split_command does, putting name (when not null) for every
// spelling of the name variable, inside quotes or out. The name's characters are taken
// as they are, never splitting or quoting: a variable standing as a whole word gives one
// word (an empty one for an empty name), and one inside a word joins that word.
int run_split_command_named(const char *command, const char *name, run_words *out);

// command with name put for every spelling of the name variable, read left to right in
// one pass (a name that holds a spelling is not expanded again), into out (cap bytes).
// 0 done, 1 the result does not fit (out is then empty: never a cut command).
int run_put_name(const char *command, const char *name, char *out, int cap);
