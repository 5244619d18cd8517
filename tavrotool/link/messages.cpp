/*
 * Holds the two message tables and the title table, picks a message table by language and looks
 * messages up by MsgIndex. SelectMessageTable sets the shared g_pMsg; Msg, SevenDataBitsMsg and
 * ShowMsg read it, so anything shown before a table is chosen comes out in English. ShowMsg and
 * ShowMsgText both hand a text, the box type and the message index to TavroMessageBox; only
 * ShowMsgText lets the caller supply text already filled in.
 */
#include "messages.h"

#include "langid.h"
#include "msgbox.h"

// Entry order must follow MsgIndex exactly, because Msg indexes the array by that enum; inserting
// or removing a string shifts every later message. Entries holding %d or %s are templates that Msg
// returns unfilled, so callers build the final text and pass it to ShowMsgText. The size is fixed
// at MSG_COUNT, so too many initialisers fail to compile, while too few leave the trailing entries
// as empty QStrings.
const QString g_strMsgEng[MSG_COUNT] = {
    QStringLiteral("Input the output file name!"),
    QStringLiteral("COMPLETED"),
    QStringLiteral("Init Fail"),
    QStringLiteral("File open error!!"),
    QStringLiteral("Error! Not found extened font data in file."),
    QStringLiteral("Baudrate is not selected!"),
    QStringLiteral("Data length is not selected!"),
    QStringLiteral("Parity type is not selected!"),
    QStringLiteral("Flow control is not selected!"),
    QStringLiteral("Invalid Device!"),
    QStringLiteral("Turn on your USB printer\r\nand Try again."),
    QStringLiteral("TavroTool support only One device.\r\nThere are too many device connected!"),
    QStringLiteral("Not exist LPT port on your system."),
    QStringLiteral("Not exist COM port on your system."),
    QStringLiteral("BMP file does not selected."),
    QStringLiteral("Reseting the file. \nContinue it?"),
    QStringLiteral("Out of memory."),
    QStringLiteral("All bit image files are written in the NV Graphics memory of the printer."),
    QStringLiteral("ERROR : Port open."),
    QStringLiteral("ERROR[%d] - Open port or file."),
    QStringLiteral("ERROR : Printer check."),
    QStringLiteral("Complete the NV bit image definition.\r\nPlease wait some paper feed."),
    QStringLiteral("ERROR : Write to port."),
    QStringLiteral("No file selected. \r\nThis work delete all image in your printer."),
    QStringLiteral("ERROR : Printer check."),
    QStringLiteral("NV image number is incorrect."),
    QStringLiteral("GetOverlappedResult (write) failed"),
    QStringLiteral("ERROR : Receive data."),
    QStringLiteral("ERROR : Comm."),
    QStringLiteral("Port is not opened!"),
    QStringLiteral("ERROR : CreateEvent for osRead."),
    QStringLiteral("ERROR : CreateEvent for osWrite."),
    QStringLiteral("ERROR : PRINTER IS NOT READY!"),
    QStringLiteral("LPT Write Error[%d]"),
    QStringLiteral("Update Complete.\nPlease wait beep the buzzer."),
    QStringLiteral("Are you sure the Boot area download?"),
    QStringLiteral("Are you sure the Downloader area download?"),
    QStringLiteral("Are you sure the Ext.Font area download?"),
    QStringLiteral("ERROR : File is not firmware file!"),
    QStringLiteral("ERROR : File is not include Ext.font data."),
    QStringLiteral("ERROR : while creating ThreadWatchComm."),
    QStringLiteral("m_QueueRead FULL!"),
    QStringLiteral("Communication error. Can not transimitted."),
    QStringLiteral("Can't Read files any more!"),
    QStringLiteral("Image files that was defined with Log file is incorrect."),
    QStringLiteral("It is not support image format!"),
    QStringLiteral("NV-bitimage area too small"),
    QStringLiteral("Imagep files that was defined with Log file is incorrect."),
    QStringLiteral("ERROR : Write Fail!\nPlease check the printer power or connection"),
    QStringLiteral("Are you sure?(Y/N)\n(All settings will be set to default.)"),
    QStringLiteral("Out of range the MAX NV memory Size!\r\nTotal NV Memory Size %dKB\r\n(NV User Memory + NV Graphic Memory)"),
    QStringLiteral("In the Gray Print mode, not support under 8bit color depth image.\r\n(%s)"),
    QStringLiteral("ERROR : Cannot create receive thread!"),
    QStringLiteral("Stop Bit is not selected"),
    QStringLiteral("If you change the stop bit configuration,\r\nthis program maybe do not work correctly."),
    QStringLiteral("Please enter PORT number between 1024 ~ 65534."),
    QStringLiteral("System Error. Please restart this program."),
    QStringLiteral("The printer has finished searching."),
    QStringLiteral("Do you want to change the Network Settings?."),
    QStringLiteral("Update Complete.\nPlease wait beep the buzzer."),
    QStringLiteral("ERROR : Read Fail!\nPlease check the printer power or connection"),
    QStringLiteral("Please input a value between 0 ~ 512."),
    QStringLiteral("Please enter IP address between 1 ~ 254."),
};

// Korean counterpart indexed by the same MsgIndex values; an entry added to the English table
// needs one here at the same position, or every later index falls out of step between the two
// languages.
const QString g_strMsgKor[MSG_COUNT] = {
    QStringLiteral("출력 파일 이름을 입력하십시오!"),
    QStringLiteral("완료"),
    QStringLiteral("초기화 실패"),
    QStringLiteral("파일 열기 오류!!"),
    QStringLiteral("오류! 파일에 확장 폰트 데이터가 없습니다."),
    QStringLiteral("통신 속도를 선택하지 않았습니다!"),
    QStringLiteral("데이터 길이를 선택하지 않았습니다!"),
    QStringLiteral("패리티를 선택하지 않았습니다!"),
    QStringLiteral("흐름 제어를 선택하지 않았습니다!"),
    QStringLiteral("잘못된 장치입니다!"),
    QStringLiteral("USB 프린터의 전원을 켜고\r\n다시 시도하십시오."),
    QStringLiteral("TavroTool은 하나의 USB장치만을 사용 할 수 있습니다.\r\n나머지 장치를 제거하십시오."),
    QStringLiteral("시스템에 LPT 포트가 없습니다."),
    QStringLiteral("시스템에 COM 포트가 없습니다."),
    QStringLiteral("BMP 파일을 선택하지 않았습니다."),
    QStringLiteral("파일 목록을 초기화합니다. \n계속하시겠습니까?"),
    QStringLiteral("메모리가 부족합니다."),
    QStringLiteral("프린터의 기존 모든 이미지 데이터는 삭제됩니다."),
    QStringLiteral("오류 : 포트 열기."),
    QStringLiteral("오류[%d] - 포트 또는 파일 열기."),
    QStringLiteral("오류 : 프린터 확인."),
    QStringLiteral("NV 비트 이미지 정의를 완료했습니다.\r\n용지가 배출될 때까지 기다리십시오."),
    QStringLiteral("오류 : 포트 쓰기."),
    QStringLiteral("선택된 파일이 없습니다. \r\n프린터의 모든 이미지가 삭제됩니다."),
    QStringLiteral("오류 : 프린터 확인."),
    QStringLiteral("NV 이미지 번호가 잘못되었습니다."),
    QStringLiteral("GetOverlappedResult (쓰기) 실패"),
    QStringLiteral("오류 : 데이터 수신."),
    QStringLiteral("오류 : 통신."),
    QStringLiteral("포트가 열려 있지 않습니다!"),
    QStringLiteral("오류 : osRead 이벤트 생성."),
    QStringLiteral("오류 : osWrite 이벤트 생성."),
    QStringLiteral("오류 : 프린터가 준비되지 않았습니다!"),
    QStringLiteral("LPT 쓰기 오류[%d]"),
    QStringLiteral("업데이트 완료.\n부저음이 5회 울릴때까지 기다리십시오."),
    QStringLiteral("부트 영역을 다운로드하시겠습니까?"),
    QStringLiteral("다운로더 영역을 다운로드하시겠습니까?"),
    QStringLiteral("확장 폰트 영역을 다운로드하시겠습니까?"),
    QStringLiteral("오류 : 펌웨어 파일이 아닙니다!"),
    QStringLiteral("오류 : 파일에 확장 폰트 데이터가 없습니다."),
    QStringLiteral("오류 : ThreadWatchComm 생성 중 오류."),
    QStringLiteral("m_QueueRead 가득 참!"),
    QStringLiteral("통신 오류. 전송할 수 없습니다."),
    QStringLiteral("파일을 읽을 수 없습니다."),
    QStringLiteral("로그 파일에 정의된 이미지 파일이 잘못되었습니다."),
    QStringLiteral("지원하지 않는 이미지 형식입니다!"),
    QStringLiteral("NV 비트 이미지 영역이 너무 작습니다"),
    QStringLiteral("로그 파일에 정의된 이미지 파일이 올바르지 않습니다."),
    QStringLiteral("오류 : 쓰기 실패!\n프린터의 전원 또는 연결을 확인하십시오"),
    QStringLiteral("계속하시겠습니까?(Y/N)\n(모든 설정이 기본값으로 바뀝니다.)"),
    QStringLiteral("최대 NV 메모리 크기를 넘었습니다!\r\n전체 NV 메모리 크기 %dKB\r\n(NV 사용자 메모리 + NV 그래픽 메모리)"),
    QStringLiteral("그레이 인쇄 모드에서는 8비트 미만 색 깊이의 이미지를 지원하지 않습니다.\r\n(%s)"),
    QStringLiteral("오류 : 수신 스레드를 만들 수 없습니다!"),
    QStringLiteral("정지 비트를 선택하지 않았습니다"),
    QStringLiteral("정지 비트 설정을 바꾸면\r\n이 프로그램이 올바르게 동작하지 않을 수 있습니다."),
    QStringLiteral("포트 번호를 1024 ~ 65534 사이로 입력하십시오."),
    QStringLiteral("시스템 오류. 프로그램을 다시 시작하십시오."),
    QStringLiteral("프린터 검색을 마쳤습니다."),
    QStringLiteral("네트워크 설정을 바꾸시겠습니까?."),
    QStringLiteral("업데이트 완료.\n 부저음이 2회 울리고 프린터가 자동으로 꺼질때까지 기다리십시오."),
    QStringLiteral("오류 : 읽기 실패!\n프린터의 전원 또는 연결을 확인하십시오"),
    QStringLiteral("0 ~ 512 사이의 값을 입력하십시오."),
    QStringLiteral("IP 주소를 1 ~ 254 사이로 입력하십시오."),
};

// Window titles indexed by TitleIndex; the TITLE_VERSION entry holds four %d fields that the
// caller fills with the version parts.
const QString g_strTitle[TITLE_COUNT] = {
    QStringLiteral("TAVROSet : TAVRO61 Firmware Download"),
    QStringLiteral("TAVROSet - Ver %d.%d.%d.%d"),
    QStringLiteral("TAVROSet : Firmware Download"),
    QStringLiteral("TAVROSet : Quilo Image Logo Setup"),
    QStringLiteral("TAVRO \r\nUSB-II Interface"),
    QStringLiteral("TAVROSet : User Setup"),
};

// Null until SelectMessageTable runs; Msg then falls back to the English table and
// SevenDataBitsMsg to its English text.
const QString* g_pMsg = nullptr;

void SelectMessageTable(unsigned short langId)
{
    // Any language other than the Korean one selects English, so there is no third table to land
    // in.
    g_pMsg = langId == LANGID_KOREAN ? g_strMsgKor : g_strMsgEng;
}

const QString& Msg(int index)
{
    // Static, so the returned reference stays valid after the call; out-of-range indices get this
    // empty text instead of reading past the array.
    static const QString empty;
    // For example Msg(62) returns the last entry, while Msg(63) or Msg(-1) return the empty text.
    if (index < 0 || index >= MSG_COUNT)
        return empty;
    // After SelectMessageTable chooses Korean, Msg(MSG_COMPLETED) yields "완료"; before any
    // selection it yields "COMPLETED".
    return (g_pMsg ? g_pMsg : g_strMsgEng)[index];
}

const QString& SevenDataBitsMsg()
{
    static const QString eng = QStringLiteral("Data Length is 7 Bits.\r\nFirmware and images can only be sent with 8 Bits.");
    static const QString kor = QStringLiteral("데이터 길이가 7 Bits입니다.\r\n펌웨어와 이미지는 8 Bits에서만 보낼 수 있습니다.");
    // The language is inferred by comparing g_pMsg with the Korean table's address, so a null
    // g_pMsg gives the English text, just as Msg does.
    return g_pMsg == g_strMsgKor ? kor : eng;
}

int ShowMsg(int index, unsigned type, QWidget* parent)
{
    // Goes through Msg, so an out-of-range index shows an empty text rather than reading outside
    // the table.
    return TavroMessageBox(Msg(index), type, QString(), index, parent);
}

int ShowMsgText(int index, const QString& formatted, unsigned type, QWidget* parent)
{
    // The index is not used to look up any text here; it is only passed through, and the caller's
    // formatted text is shown as given.
    return TavroMessageBox(formatted, type, QString(), index, parent);
}
