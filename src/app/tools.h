// The command-line tools for page and model authors (--convert-page, --model-info,
// --list-models, --import-applications, --render); each returns the process exit status.
#pragma once

int tool_convert_page(const char *in, const char *out);
int tool_model_info(const char *file);
int tool_list_models();
// Writes the installed applications into folder (null: the page folder the launcher uses,
// made from the templates when missing) as the Applications pages. 0 done, 1 a page could
// not be read or written or there is no such folder (said on standard error).
int tool_import_applications(const char *folder);
// --render: starts as usual with page (or the home page), draws one frame, writes a PNG.
int app_render(const char *out_png, const char *page, int width, int height);
