// CMoltaDialog: the base of the two Molta setting dialogs (station and
// access point). It owns the port, paints the dialog's look over the
// skinned background, makes the hidden labels at whose places the label
// pictures are drawn, and tells the user to wait for the printer's start-up
// sound. The port is open only inside the handlers; it is closed at the
// latest when the dialog goes.
#pragma once

#include "commthread.h"
#include "style.h"
#include "styledialog.h"

class QLabel;

// The ids of the hidden labels of the Molta dialogs.
enum MoltaLabelId {
    IDC_LABEL_VCOM = 22030,
    IDC_LABEL_NETWORK = 22031,
    IDC_LABEL_AP_NAME = 22032,
    IDC_LABEL_PASSWORD = 22033,
    IDC_LABEL_CHANNEL = 22034,
    IDC_LABEL_IP = 22035,
    IDC_LABEL_SUBNET = 22036,
    IDC_LABEL_GATEWAY = 22037,
    IDC_LABEL_MAC = 22038,
    IDC_LABEL_PORT = 22039,
    IDC_LABEL_INFO = 22045,
    IDC_LABEL_SSID = 22046,
    IDC_LABEL_SECURITY = 22047,
    IDC_LABEL_KEY_FORMAT = 22048,
    IDC_LABEL_DEEP_SCAN = 22049,
};

class CMoltaDialog : public StyleDialog {
public:
    CMoltaDialog(int templateId, QWidget* parent = nullptr);
    ~CMoltaDialog() override;

    CCommThread m_Port;

    const Style& Look() const { return m_look; }

protected:
    // Measures the window and clears the completion byte; a derived dialog
    // calls it first.
    void OnInitDialog() override;
    // Paints m_look over the background.
    bool OnEraseBkgnd(QImage* dc) override;

    // A hidden label of the given size: the anchor of the picture drawn at
    // its place.
    QLabel* AnchorLabel(int id, const char* text, int x, int y, int width, int height);
    // "Please wait until the start-up sound is play, ..." with the caption
    // "Notice" in the dialog's language.
    void NoticeStartUpSound();

    Style m_look;
};
