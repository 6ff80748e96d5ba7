// Word tables and command-line splitting: one pass over the text, no allocation; a text
// that does not fit is refused whole, never cut.
#include "commands/run_words.h"
#include <cstring>

// Builds argument vectors inside one fixed table and puts a name into command text. A caller
// clears the table, then carries its own length and start offsets from call to call while
// characters are appended and words are ended. The splitter runs on these same steps, and a
// refusal at any of them comes back as 1.
void run_words_clear(run_words *out)
{
    out->total = 0;
    out->word[0] = nullptr;
}

int run_words_put(run_words *out, int *length, char c)
{
    if (*length + 1 >= RUN_WORDS_TEXT)
        return 1;
    out->text[(*length)++] = c;
    return 0;
}

int run_words_end(run_words *out, int *length, int start)
{
    if (out->total >= RUN_MAX_WORDS || run_words_put(out, length, 0) != 0)
        return 1;
    // word has one slot more than RUN_MAX_WORDS, so the closing null fits even behind the last
    // word.
    out->word[out->total++] = out->text + start;
    out->word[out->total] = nullptr;
    return 0;
}

int run_words_add(run_words *out, int *length, const char *word)
{
    int start = *length;
    for (const char *p = word; *p; p++)
        if (run_words_put(out, length, *p) != 0)
            return 1;
    return run_words_end(out, length, start);
}

// ---- the name variable ------------------------------------------------------------------

const char *const run_name_variables[] = {"$NAME", "$name", "${NAME}", "${name}"};
const int run_name_variable_total = sizeof run_name_variables / sizeof run_name_variables[0];

// The bytes of the name variable's spelling that starts at p, or 0.
static int run_name_variable_at(const char *p)
{
    // No spelling is the start of another, so their order does not matter. What follows is not
    // looked at: "$NAMES" matches with 5 bytes and leaves the "S" as text.
    for (int i = 0; i < run_name_variable_total; i++) {
        size_t n = strlen(run_name_variables[i]);
        if (strncmp(p, run_name_variables[i], n) == 0)
            return (int)n;
    }
    return 0;
}

int run_put_name(const char *command, const char *name, char *out, int cap)
{
    if (cap <= 0)
        return 1;
    int n = 0;
    for (const char *p = command; *p;) {
        int variable = name ? run_name_variable_at(p) : 0;
        const char *piece = variable ? name : p;
        int length = variable ? (int)strlen(name) : 1;
        // The >= keeps a byte for the terminator: with cap 6, "a $NAME" takes "bob" (5 bytes) but
        // refuses a name of four.
        if (n + length >= cap) {
            out[0] = 0;
            return 1;
        }
        memcpy(out + n, piece, (size_t)length);
        n += length;
        p += variable ? variable : 1;
    }
    out[n] = 0;
    return 0;
}

// ---- splitting --------------------------------------------------------------------------

int run_split_command(const char *command, run_words *out)
{
    return run_split_command_named(command, nullptr, out);
}

int run_split_command_named(const char *command, const char *name, run_words *out)
{
    run_words_clear(out);
    int length = 0, start = 0, quotes = 0, in_quote = 0, named = 0;
    for (const char *p = command; *p; p++) {
        if (*p == '"') {
            if (++quotes == 3) {   // """ is a literal quote
                quotes = 0;
                if (run_words_put(out, &length, '"') != 0)
                    return 1;
            }
            continue;
        }
        // A run of quotes is judged once it ends: one left over toggles grouping, two cancel out.
        // Four in a row give a literal quote and then toggle.
        if (quotes == 1)
            in_quote = !in_quote;
        quotes = 0;
        int variable = name ? run_name_variable_at(p) : 0;
        if (variable) {
            for (const char *c = name; *c; c++)
                if (run_words_put(out, &length, *c) != 0)
                    return 1;
            named = 1;   // the word stands even when the name is empty
            p += variable - 1;
        } else if (!in_quote && (*p == ' ' || *p == '\t')) {
            if (length > start || named) {
                if (run_words_end(out, &length, start) != 0)
                    return 1;
                // length now lies behind the NUL, where the next word begins.
                start = length;
                named = 0;
            }
        } else if (run_words_put(out, &length, *p) != 0) {
            return 1;
        }
    }
    // The last word has no separator behind it to end it, and an unclosed quote also ends here.
    if ((length > start || named) && run_words_end(out, &length, start) != 0)
        return 1;
    return 0;
}
