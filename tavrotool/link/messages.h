// Message tables (Korean and English, 63 entries each, same meaning at the
// same index) and window titles of TavroTool.
#pragma once

#include <QString>

class QWidget;

constexpr int MSG_COUNT = 63;
constexpr int TITLE_COUNT = 6;

enum MsgIndex {
    MSG_INPUT_FILE_NAME = 0,
    MSG_COMPLETED = 1,
    MSG_INIT_FAIL = 2,
    MSG_FILE_OPEN_ERROR = 3,
    MSG_NO_EXT_FONT_DATA = 4,
    MSG_NO_BAUDRATE = 5,
    MSG_NO_DATA_LENGTH = 6,
    MSG_NO_PARITY = 7,
    MSG_NO_FLOW_CONTROL = 8,
    MSG_INVALID_DEVICE = 9,
    MSG_USB_PRINTER_NOT_FOUND = 10,
    MSG_TOO_MANY_USB_DEVICES = 11,
    MSG_NO_LPT_PORT = 12,
    MSG_NO_COM_PORT = 13,
    MSG_NO_IMAGE_SELECTED = 14,
    MSG_CONFIRM_RESET_LIST = 15,
    MSG_OUT_OF_MEMORY = 16,
    MSG_CONFIRM_UPLOAD = 17,
    MSG_PORT_OPEN_ERROR = 18,
    MSG_OPEN_PORT_OR_FILE_ERROR = 19,
    MSG_PRINTER_CHECK_ERROR = 20,
    MSG_UPLOAD_COMPLETE = 21,
    MSG_PORT_WRITE_ERROR = 22,
    MSG_CONFIRM_ERASE_ALL = 23,
    MSG_PRINTER_CHECK_ERROR2 = 24,
    MSG_BAD_IMAGE_NUMBER = 25,
    MSG_OVERLAPPED_WRITE_FAILED = 26,
    MSG_RECEIVE_ERROR = 27,
    MSG_COMM_ERROR = 28,
    MSG_PORT_NOT_OPEN = 29,
    MSG_READ_EVENT_ERROR = 30,
    MSG_WRITE_EVENT_ERROR = 31,
    MSG_PRINTER_NOT_READY = 32,
    MSG_LPT_WRITE_ERROR = 33,
    MSG_UPDATE_COMPLETE = 34,
    MSG_CONFIRM_BOOT_DOWNLOAD = 35,
    MSG_CONFIRM_DOWNLOADER_DOWNLOAD = 36,
    MSG_CONFIRM_EXT_FONT_DOWNLOAD = 37,
    MSG_NOT_FIRMWARE_FILE = 38,
    MSG_NO_EXT_FONT_IN_FILE = 39,
    MSG_WATCH_THREAD_ERROR = 40,
    MSG_QUEUE_FULL = 41,
    MSG_SEND_ERROR = 42,
    MSG_TOO_MANY_FILES = 43,
    MSG_LOGGED_IMAGE_INCORRECT = 44,
    MSG_UNSUPPORTED_IMAGE_FORMAT = 45,
    MSG_NV_AREA_TOO_SMALL = 46,
    MSG_LOGGED_IMAGE_INCORRECT2 = 47,
    MSG_WRITE_FAIL = 48,
    MSG_CONFIRM_DEFAULTS = 49,
    MSG_NV_SIZE_EXCEEDED = 50,
    MSG_GRAY_NEEDS_8BIT = 51,
    MSG_RECEIVE_THREAD_ERROR = 52,
    MSG_NO_STOP_BIT = 53,
    MSG_STOP_BIT_WARNING = 54,
    MSG_PORT_NUMBER_RANGE = 55,
    MSG_SYSTEM_ERROR = 56,
    MSG_SEARCH_FINISHED = 57,
    MSG_CONFIRM_NETWORK_CHANGE = 58,
    MSG_NETWORK_UPDATE_COMPLETE = 59,
    MSG_READ_FAIL = 60,
    MSG_MARGIN_RANGE = 61,
    MSG_IP_RANGE = 62,
};

enum TitleIndex {
    TITLE_FW15_DOWNLOAD = 0,
    TITLE_VERSION = 1,
    TITLE_FW_DOWNLOAD = 2,
    TITLE_LOGO_SETUP = 3,
    TITLE_USB2_INTERFACE = 4,
    TITLE_USER_SETUP = 5,
};

extern const QString g_strMsgKor[MSG_COUNT];
extern const QString g_strMsgEng[MSG_COUNT];
extern const QString g_strTitle[TITLE_COUNT];

// Entry 0 of the chosen table; set once by the main dialog when it opens.
extern const QString* g_pMsg;

// Points g_pMsg at the Korean table for language 0x0412, else the English.
void SelectMessageTable(unsigned short langId);

// Message N of the chosen table (the English one before a table is chosen).
const QString& Msg(int index);

// A text of our own beside the tables, in the language of the chosen table:
// firmware and images cannot be sent over a serial link of 7 data bits.
const QString& SevenDataBitsMsg();

// Shows message N (unformatted) with the message-box function.
int ShowMsg(int index, unsigned type = 0, QWidget* parent = nullptr);
// Shows message N formatted printf-style with the given text already built.
int ShowMsgText(int index, const QString& formatted, unsigned type = 0, QWidget* parent = nullptr);
