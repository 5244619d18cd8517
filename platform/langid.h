// The system default language identifier: 0x0412 for a Korean system locale,
// 0x0409 (English) for every other. Read once, at the first call.
#pragma once

#include <QLocale>

constexpr unsigned short LANGID_KOREAN = 0x0412;
constexpr unsigned short LANGID_ENGLISH = 0x0409;

unsigned short systemLangId();
unsigned short LangIdFromLocale(const QLocale& locale);
