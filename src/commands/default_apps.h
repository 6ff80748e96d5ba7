// The desktop's default applications as programs: the default web browser's program
// (for the icon of web addresses), found through the platform's default and the
// desktop-entry reader. Plain data level: no GL, no toolkit.
#pragma once

// The default web browser's program into out (261 bytes): the first word of its desktop
// entry's Exec= line, or the program part of the path the platform gave. 0 found, 1 none.
int get_default_browser_exe(char *out);
