// Words of a command line: a fixed table that doubles as an argument vector, filled one
// character at a time, and the splitting of an action's command into such words. Shared
// by command starting and the desktop-entry reader's Exec= splitting.
#pragma once

constexpr int RUN_MAX_WORDS = 128;
constexpr int RUN_WORDS_TEXT = 4096;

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
