#pragma once
// Qt's own texts (standard buttons, the file and folder dialogs, dates) in Brazilian
// Portuguese, like the rest of the program, whatever the user's locale.

// Installs Qt's pt_BR translations (qtbase_pt_BR.qm from Qt's translations folder) into the
// running application and makes pt_BR the default locale (month and day names, numbers).
// Returns whether the translations were found; without them Qt's texts stay in English.
bool usarPortuguesNoQt();
