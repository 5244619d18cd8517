/*
 * Gives every dialog of the library its common behaviour. OnInitDialog runs once, before the
 * dialog is first shown, whether DoModal or setVisible shows it. A dialog that calls EndDialog
 * from there is never shown. Texts are picked in Korean or English by the system language on each
 * call. SearchPort fills the port combo and ends the dialog when no printer is found.
 * ExchangeTexts copies QString members to and from their line edits. The byte that the exports
 * return is also defined here.
 */
#include "airvanedialog.h"

#include "langid.h"
#include "msgbox.h"
#include "tavrocommands.h"

#include <QComboBox>
#include <QLineEdit>

// Starts at 0, so an export returns 0 until a dialog sets it; cM710_AP clears it in OnInitDialog
// and sets it in OnSetComplete.
std::atomic<BYTE> g_bSetComplete{0};

CAirvaneDialog::CAirvaneDialog(QWidget* parent) : QDialog(parent)
{
    // Removes the title-bar help button that QDialog shows on some platforms.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

bool CAirvaneDialog::IsKorean()
{
    return systemLangId() == LANGID_KOREAN;
}

QString CAirvaneDialog::Tr(const char* english, const char* korean)
{
    // Both literals are UTF-8 source text, so the Korean one is decoded with fromUtf8 as well.
    return IsKorean() ? QString::fromUtf8(korean) : QString::fromUtf8(english);
}

QString CAirvaneDialog::TextCommError(bool withStop)
{
    return withStop ? Tr("Communition Error.", "통신 오류가 발생했습니다.")
                    : Tr("Communition Error", "통신 오류가 발생했습니다.");
}

QString CAirvaneDialog::TextSettingWait()
{
    return Tr("Click OK button and \n\rPlease wait while the AP Setting is updating.",
              "확인 버튼을 누른 후 AP 설정이 적용되는 동안 기다려 주십시오.");
}

QString CAirvaneDialog::TextSetComplete()
{
    return Tr("Set Complete! \n\r Please disconnect USB cable from printer.\n\rTurn off the printer and turn it on again.",
              "설정이 완료되었습니다! \n\r 프린터에서 USB 케이블을 분리하십시오.\n\r프린터를 껐다가 다시 켜십시오.");
}

QString CAirvaneDialog::TextSetupFailed()
{
    return Tr("Setup is failed!\n\r Please check network values and printer status.",
              "설정에 실패했습니다!\n\r 네트워크 설정 값과 프린터 상태를 확인하십시오.");
}

QString CAirvaneDialog::TextListWait()
{
    return Tr("Click OK button and \n\rPlease wait while the AP list is preparing.",
              "확인 버튼을 누른 후 AP 목록을 준비하는 동안 기다려 주십시오.");
}

QString CAirvaneDialog::TextApNameTooShort()
{
    return Tr("AP name is too short", "AP 이름이 너무 짧습니다.");
}

QString CAirvaneDialog::TextSelectChannel()
{
    return Tr("Select a channel.", "채널을 선택하십시오.");
}

void CAirvaneDialog::ExchangeTexts(bool fromControls, std::initializer_list<TextBinding> bindings)
{
    for (const TextBinding& b : bindings) {
        if (fromControls)
            *b.member = b.edit->text();
        else
            b.edit->setText(*b.member);
    }
}

int CAirvaneDialog::DoModal()
{
    // The shared flag with setVisible makes OnInitDialog run exactly once, whichever path shows
    // the dialog first.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    // An EndDialog during initialisation already set result(), so exec is skipped and nothing
    // flashes on screen.
    if (m_bEnded)
        return result();
    return exec();
}

void CAirvaneDialog::setVisible(bool visible)
{
    if (visible && !m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    // Showing an ended dialog is suppressed, but hiding still passes through, so done() can close
    // it.
    if (visible && m_bEnded)
        return;
    QDialog::setVisible(visible);
}

void CAirvaneDialog::EndDialog(int result)
{
    // Set before done() so that a later DoModal or show sees the dialog as ended.
    m_bEnded = true;
    done(result);
}

int CAirvaneDialog::Notice(const QString& text)
{
    return TavroMessageBox(text, MB_OK, QStringLiteral("Notice"), -1, this);
}

bool CAirvaneDialog::SearchPort(QComboBox* combo, const std::vector<std::string>& ids,
                                std::initializer_list<QWidget*> actions)
{
    // FindModulePort yields at most one port, so the combo ends with zero or one item.
    combo->clear();
    const std::string port = FindModulePort(ids);
    if (!port.empty()) {
        combo->addItem(QString::fromStdString(port));
        combo->model()->sort(0);
    }
    for (QWidget* w : actions)
        w->setEnabled(!port.empty());
    // With an empty combo the current index stays -1, and the combo text is empty.
    combo->setCurrentIndex(0);
    combo->setEnabled(false);
    if (port.empty()) {
        Notice(Tr("Close this dialog. \n\rand then please check a printer or USB cable.",
                  "프로그램을 종료한 후 프린터와 USB 케이블을 확인하십시오."));
        // Called from OnInitDialog, so DoModal then returns Accepted at once without showing the
        // dialog.
        EndDialog(QDialog::Accepted);
        return false;
    }
    return true;
}
