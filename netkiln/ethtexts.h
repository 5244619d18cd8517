// Netkiln's own message texts, English and Korean. Plain C++ (UTF-8).
#pragma once

#include "wintypes.h"

// The caption of Netkiln's plain message boxes.
constexpr const char* ETH_LIBRARY_TITLE = "Netkiln";

enum EthMsg {
    ETH_MSG_PORT_RANGE,          // port outside 1024 to 65534 (and not 515)
    ETH_MSG_SYSTEM_ERROR,        // system or communication error, caption "Notice"
    ETH_MSG_SYSTEM_ERROR_PLAIN,  // the same text in a plain message box, English only
    ETH_MSG_SOCKET_ERROR_PLAIN,  // "socket() error", plain
    ETH_MSG_SEARCH_FINISHED,
    ETH_MSG_CONFIRM_CHANGE,      // Yes / No
    ETH_MSG_UPDATE_COMPLETE,
    ETH_MSG_NO_ANSWER,           // the addressed printer did not answer the set frame
    ETH_MSG_OLD_FIRMWARE,
    ETH_MSG_NO_ETHERNET,
};

struct EthMsgText {
    const char* text;
    const char* caption; // ETH_LIBRARY_TITLE for plain boxes
    unsigned type;       // MB_OK or MB_YESNO
};

EthMsgText EthMessageText(EthMsg msg, bool korean);
