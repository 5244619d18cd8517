// Qt's own texts (the standard buttons of message boxes, the file dialogs)
// in the language of the system.
#pragma once

// On a Korean system (systemLangId), installs Qt's Korean translations into
// the running application, unless Qt's texts are translated already (by the
// program, or by the program that called a library). Call on the thread of
// the QApplication. True when Qt's texts are translated afterwards; false
// on other systems, without an application, or when the translation files
// are missing (Qt's texts then stay English).
bool InstallQtTranslations();
