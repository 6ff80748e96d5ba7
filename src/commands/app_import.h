// The Applications pages: the installed applications written into a page folder as an
// "Applications" page object on the home page, leading to one page object per main menu
// category, each leading to that category's applications on a grid, sorted by name, with a
// "More" page object where a page is full. Importing again follows the system (new
// applications added, uninstalled ones removed, names and icons updated) and keeps what
// the user did: moved objects stay, added objects and actions stay, renamed pages keep
// their names. The import knows its own objects by the desktop-file id of their first
// action's command and never touches an object it did not make.
#pragma once

// The page file of the Applications page, in the page folder.
constexpr char APP_IMPORT_PAGE[] = "applications.pelm";
// Grid of a category page: columns x rows objects, the last spot the "More" object's when
// the category continues on another page.
constexpr int APP_IMPORT_COLUMNS = 5;
constexpr int APP_IMPORT_ROWS = 3;

// Imports the applications that app_entries_read finds (for XDG_CURRENT_DESKTOP and the
// messages' locale) into the page folder (ending in "/"). Pages whose text would not
// change are not written; with no application found and no Applications page there yet,
// nothing is. 0 done; 1 a page could not be read or written (that page is
// left as it was and the rest is still done; a line on standard error says which).
int app_import_applications(const char *page_folder);

// The same from the table app_entries already holds (tests and benchmarks fill it).
int app_import_entries(const char *page_folder);

// The library model of the main category of the desktop entry that command starts (its
// path, id or action), or null when it starts none: what an application's icon tile stands
// as where the icon is missing.
const char *app_import_category_model(const char *command);

// Whether a page object's target names one of the import's own pages.
int app_import_is_own_page(const char *page_file);
