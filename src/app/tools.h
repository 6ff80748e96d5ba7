// The command-line tools for page and model authors (--convert-page, --model-info,
// --list-models, --render); each returns the process exit status.
#pragma once

int tool_convert_page(const char *in, const char *out);
int tool_model_info(const char *file);
int tool_list_models();
// --render: starts as usual with page (or the home page), draws one frame, writes a PNG.
int app_render(const char *out_png, const char *page, int width, int height);
