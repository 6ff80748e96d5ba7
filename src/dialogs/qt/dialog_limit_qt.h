// Character limits of the dialogs' edit boxes. Qt's own maximum length counts UTF-16 units,
// so a name in an astral script would be cut short and a pasted text could end between a
// letter and its accent; these edits count characters (code points) and cut with the text
// module's rule instead.
#pragma once
class QLineEdit;

// Limits what is typed or pasted into line to max_chars characters; an insertion that
// would pass the limit keeps as much of itself as fits, ending on a whole character.
void dialog_limit_edit(QLineEdit *line, int max_chars);
// Sets a limited edit's text. A longer text (a command the page file had) is shown and
// kept whole; the edit then takes no more than that many characters.
void dialog_limited_set_text(QLineEdit *line, const char *text);
