/*
 * Maps each EthMsg to the text, caption and box type that the dialog shows, choosing English or
 * Korean by the korean flag. The two plain messages ignore the flag and always give the English
 * text under the ETH_LIBRARY_TITLE caption. Only the change confirmation is a Yes/No box; every
 * other message is MB_OK.
 */
#include "ethtexts.h"

namespace {

constexpr const char* kNotice = "Notice";
constexpr const char* kNoticeKo = "알림";
// Shared by the English system-error message, its plain form and the fallback, so all three show
// the same text.
constexpr const char* kSystemError = "System Error. Please restart this program.";

} // namespace

EthMsgText EthMessageText(EthMsg msg, bool korean)
{
    switch (msg) {
    case ETH_MSG_PORT_RANGE:
        return korean ? EthMsgText{"1024 ~ 65534 사이의 포트 번호를 입력하십시오.", kNoticeKo, MB_OK}
                      : EthMsgText{"Please enter PORT number between 1024 ~ 65534.", kNotice, MB_OK};
    case ETH_MSG_SYSTEM_ERROR:
        // The Korean system-error box has its own caption instead of kNoticeKo.
        return korean ? EthMsgText{"시스템 오류입니다. 프로그램을 다시 실행하십시오.", "통신 오류", MB_OK}
                      : EthMsgText{kSystemError, kNotice, MB_OK};
    // Plain boxes stay English whatever the flag says.
    case ETH_MSG_SYSTEM_ERROR_PLAIN:
        return {kSystemError, ETH_LIBRARY_TITLE, MB_OK};
    case ETH_MSG_SOCKET_ERROR_PLAIN:
        return {"socket() error", ETH_LIBRARY_TITLE, MB_OK};
    case ETH_MSG_SEARCH_FINISHED:
        return korean ? EthMsgText{"프린터 검색을 마쳤습니다.", kNoticeKo, MB_OK}
                      : EthMsgText{"The printer has finished searching.", kNotice, MB_OK};
    case ETH_MSG_CONFIRM_CHANGE:
        return korean ? EthMsgText{"네트워크 설정을 변경하시겠습니까?", kNoticeKo, MB_YESNO}
                      : EthMsgText{"Do you want to change the Network Settings?.", kNotice, MB_YESNO};
    case ETH_MSG_UPDATE_COMPLETE:
        return korean ? EthMsgText{"설정이 완료되었습니다.\n부저가 두 번 울린 후 프린터가 자동으로 다시 시작됩니다.",
                                   kNoticeKo, MB_OK}
                      : EthMsgText{"Update Complete.\nPlease wait beep the buzzer and automatically restart printer.",
                                   kNotice, MB_OK};
    case ETH_MSG_NO_ANSWER:
        return korean ? EthMsgText{"프린터가 응답하지 않았습니다.\n네트워크 설정이 변경되지 않았을 수 있습니다.", kNoticeKo, MB_OK}
                      : EthMsgText{"The printer did not answer.\nThe network settings may not have been changed.", kNotice,
                                   MB_OK};
    case ETH_MSG_OLD_FIRMWARE:
        return korean ? EthMsgText{"펌웨어 버전이 낮습니다. 프린터를 최신 펌웨어로 업데이트하십시오.", kNoticeKo, MB_OK}
                      : EthMsgText{"F/W version is low. Please update printer latest F/W.", kNotice, MB_OK};
    case ETH_MSG_NO_ETHERNET:
        return korean ? EthMsgText{"이 프린터에는 이더넷 인터페이스가 없습니다.", kNoticeKo, MB_OK}
                      : EthMsgText{"This printer does not have Ethernet interface.", kNotice, MB_OK};
    }
    // Reached only for a value outside the enum, which falls back to the plain system-error box.
    return {kSystemError, ETH_LIBRARY_TITLE, MB_OK};
}
