// What the null platform recorded of icon requests, and its answer: every request is
// answered with an icon filled with one colour that numbers the request (0xFF000000 | n,
// counting from 1), so a test can tell which request an icon came from.
#pragma once

constexpr int ICONS_NULL_MAX_REQUESTS = 256;

struct icons_null_request {
    char theme_name[261];
    char file_path[261];
};

extern icons_null_request icons_null_requests[ICONS_NULL_MAX_REQUESTS];
extern int icons_null_request_total;   // counts every request, also past the table
extern int icons_null_result;          // 0 (default): icons are found; 1: none is

void icons_null_reset();
