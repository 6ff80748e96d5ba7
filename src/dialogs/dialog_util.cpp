// What every dialog shares that needs no window: the About box's version line and the
// product's address. (Where a dialog goes: dialog_center.h.)
#include "dialogs/dialog_ui.h"

const char dialog_about_version[] = "Pelmora\u2122 v1.4.1";
char dialog_about_address[261] = "https://pelmora.org/";
