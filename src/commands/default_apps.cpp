// Default applications: the platform names the default browser (an entry or a program
// line); this module turns that into the program itself.
#include "commands/default_apps.h"
#include "commands/desktop_entry.h"
#include "commands/run_program.h"
#include "platform/process.h"
#include "support/utf8.h"
#include <cstring>

int get_default_browser_exe(char *out)
{
    char browser[RUN_WORDS_TEXT];
    if (platform_default_browser(browser, sizeof browser) != 0)
        return 1;
    if (desktop_entry_is_entry(browser))
        return desktop_entry_program(browser, out, RUN_TEXT_MAX + 1);
    // A quoted program path is taken whole; an unquoted one is split from its arguments.
    if (browser[0] == '"') {
        char *quote = strchr(browser + 1, '"');
        if (quote)
            *quote = 0;
        utf8_copy(out, browser + 1, RUN_TEXT_MAX + 1);
        return out[0] ? 0 : 1;
    }
    char arguments[RUN_TEXT_MAX + 1];
    command_line_seperate(browser, out, arguments);
    return out[0] ? 0 : 1;
}
