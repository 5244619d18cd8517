/*
 * Defines the three trace categories, each enabled from warning level up.
 */
#include "logging.h"

Q_LOGGING_CATEGORY(lcTavroTool, "tavro.tool", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNetkiln, "tavro.netkiln", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAirvane, "tavro.airvane", QtWarningMsg)
