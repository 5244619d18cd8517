// WiFi_AdV: the small "Auto Socket Off" option dialog of the Molta station
// dialog. The choice (entry 0 to 3) lives in g_dlgAutoSocketOff for the
// whole process, so it carries over from one run of the station dialog to
// the next; the dialog itself is built for each display and changes the
// choice as soon as the user picks an entry.
#pragma once

#include "styledialog.h"
#include "style.h"

class QComboBox;
class QLabel;
class StyleButton;

// The process-wide choice of the option dialog.
struct AutoSocketOffChoice {
    int m_nSelect = 0; // 0 "Don`t Use(Default)", 1 "5 Sec", 2 "15 Sec", 3 "30 Sec"
};
extern AutoSocketOffChoice g_dlgAutoSocketOff;

class WiFi_AdV : public StyleDialog {
public:
    enum ControlId { IDC_AUTO_SOCKET_OFF = 22003, IDC_LABEL_AUTO_SOCKET_OFF = 22051 };
    static constexpr int kTemplateId = 22040;

    explicit WiFi_AdV(AutoSocketOffChoice& choice = g_dlgAutoSocketOff, QWidget* parent = nullptr);

    // The entry texts in list order.
    static const char* const kEntries[4];

    void OnSelChangeAutoSocketOff();
    const Style& Look() const { return m_look; }

protected:
    void OnInitDialog() override;
    bool OnEraseBkgnd(QImage* dc) override;

private:
    void BuildLook();

    AutoSocketOffChoice& m_choice;
    QComboBox* m_combo;
    QLabel* m_label;
    StyleButton* m_btnOk;
    Style m_look;
};
