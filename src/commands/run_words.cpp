// Word tables and command-line splitting: one pass over the text, no allocation; a text
// that does not fit is refused whole, never cut.
#include "commands/run_words.h"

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

int run_split_command(const char *command, run_words *out)
{
    run_words_clear(out);
    int length = 0, start = 0, quotes = 0, in_quote = 0;
    for (const char *p = command; *p; p++) {
        if (*p == '"') {
            if (++quotes == 3) {   // """ is a literal quote
                quotes = 0;
                if (run_words_put(out, &length, '"') != 0)
                    return 1;
            }
            continue;
        }
        if (quotes == 1)
            in_quote = !in_quote;
        quotes = 0;
        if (!in_quote && (*p == ' ' || *p == '\t')) {
            if (length > start) {
                if (run_words_end(out, &length, start) != 0)
                    return 1;
                start = length;
            }
        } else if (run_words_put(out, &length, *p) != 0) {
            return 1;
        }
    }
    if (length > start && run_words_end(out, &length, start) != 0)
        return 1;
    return 0;
}
