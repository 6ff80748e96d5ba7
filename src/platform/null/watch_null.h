// What the null platform's page watcher recorded, and the notification a test gives.
#pragma once

extern char watch_null_path[4096];   // the file watched, "" none
extern int watch_null_pending;       // 1: the next platform_watch_changed says so
