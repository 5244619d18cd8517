// Debugger-trace categories, one per deliverable, off by default
// (QT_LOGGING_RULES="tavro.*.debug=true" turns them on).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTavroTool)
Q_DECLARE_LOGGING_CATEGORY(lcNetkiln)
Q_DECLARE_LOGGING_CATEGORY(lcAirvane)
