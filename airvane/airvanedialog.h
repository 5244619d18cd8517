// CAirvaneDialog: the base of the library's dialogs. OnInitDialog runs once,
// before the dialog is first shown; a dialog that ends from there is never
// shown (DoModal then returns at once). Controls are named by their numeric
// ids. Texts are Korean on a Korean system, English otherwise; message
// boxes carry the caption "Notice" in both languages.
#pragma once

#include "wintypes.h"

#include <QDialog>
#include <QString>
#include <atomic>
#include <initializer_list>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

// The byte every export returns: set when a Molta dialog completed its
// setting chain; the Tavro dialogs leave it alone.
extern std::atomic<BYTE> g_bSetComplete;

// Control ids shared by the dialogs.
enum AirvaneControlId {
    IDC_VCOM_PORT = 22003,
    IDC_IP_ADDRESS = 22007,
    IDC_SUBNET_MASK = 22006,
    IDC_GATEWAY = 22008,
    IDC_SOCKET_PORT = 22009,
};

constexpr int kModuleBaud = 115200;

// Texts travel to and from the module as UTF-8 bytes.
inline QString FromBytes(const std::string& s)
{
    return QString::fromUtf8(s.data(), int(s.size()));
}

inline std::string ToBytes(const QString& s)
{
    return s.toUtf8().toStdString();
}

class CAirvaneDialog : public QDialog {
public:
    explicit CAirvaneDialog(QWidget* parent = nullptr);

    // Runs the dialog modally; returns its result.
    int DoModal();
    void setVisible(bool visible) override;
    // True once the dialog ended from its initialisation.
    bool EndedEarly() const { return m_bEnded; }

    static bool IsKorean();
    static QString Tr(const char* english, const char* korean);

    // Texts that more than one dialog shows.
    static QString TextCommError(bool withStop = false); // "Communition Error" (".")
    static QString TextSettingWait();
    static QString TextSetComplete();
    static QString TextSetupFailed();
    static QString TextListWait();      // "Click OK button and \n\rPlease wait while the AP list is preparing."
    static QString TextApNameTooShort(); // "AP name is too short"
    static QString TextSelectChannel();  // "Select a channel."

protected:
    virtual void OnInitDialog() {}
    void EndDialog(int result);
    // A message box with the caption "Notice".
    int Notice(const QString& text);

    // Finds the printer's USB virtual COM port for the hardware ids: the
    // combo is emptied, gets the port found (selected, then disabled) and the
    // action controls are enabled. With no port the action controls are
    // disabled, the user is told to check the printer and its cable, and
    // the dialog ends as by OK. Returns whether a port was found.
    bool SearchPort(QComboBox* combo, const std::vector<std::string>& ids, std::initializer_list<QWidget*> actions);

    // A text member and the edit that shows it.
    struct TextBinding {
        QString* member;
        QLineEdit* edit;
    };
    // Edits to members (fromControls) or members to edits.
    static void ExchangeTexts(bool fromControls, std::initializer_list<TextBinding> bindings);

    template <class W>
    static W* WithId(W* control, int id)
    {
        control->setObjectName(QString::number(id));
        return control;
    }

private:
    bool m_bInitDone = false;
    bool m_bEnded = false;
};
