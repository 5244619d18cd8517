/*
 * Maps a locale to the Korean or English identifier; the system's is computed once and cached.
 */
#include "langid.h"

unsigned short LangIdFromLocale(const QLocale& locale)
{
    return locale.language() == QLocale::Korean ? LANGID_KOREAN : LANGID_ENGLISH;
}

unsigned short systemLangId()
{
    static const unsigned short id = LangIdFromLocale(QLocale::system());
    return id;
}
