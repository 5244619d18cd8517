// CTavroToolDlg: the main connection dialog. The user picks a device row,
// whose name carries the printer model and, in its suffix, the interface;
// the dialog offers that interface's ports and, for serial links, the serial
// parameters. OK stores them in g_Ports, runs the network target dialog for
// network devices and then the function menu; only Cancel ends the dialog.
//
// Device rows come from the profile section DEVICELIST when it has any:
// keys "Device1", "Device2", ... numbered from 1 without gaps, each value one
// device name; reading stops at the first absent or empty value. When at
// least one name was read, the built-in rows and their USB preselection are
// left out.
#pragma once

#include "cethernetii.h"
#include "tavrodialog.h"
#include "verinfo.h"

#include <QString>
#include <QStringList>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

constexpr int IDD_TAVROTOOL_DIALOG = 102;
constexpr int IDC_DEVICE = 1000;
constexpr int IDC_PORT = 1001;
constexpr int IDC_BAUDRATE = 1002;
constexpr int IDC_PARITY = 1003;
constexpr int IDC_FLOW = 1013;
constexpr int IDC_STOPBIT = 1014;
constexpr int IDC_STATIC_PORT = 1026;
constexpr int IDC_DATALENGTH = 1048;
constexpr int IDC_STATIC_DEVICE = 1049;
constexpr int IDC_STATIC_BAUDRATE = 1050;
constexpr int IDC_STATIC_PARITY = 1051;
constexpr int IDC_STATIC_DATALENGTH = 1052;
constexpr int IDC_STATIC_FLOW = 1053;
constexpr int IDC_STATIC_STOPBIT = 1054;
constexpr int IDC_SUFFIX_HELP = 1134;

// Interface codes of a device row.
constexpr int IF_NONE = 0;
constexpr int IF_SERIAL = 1;
constexpr int IF_PARALLEL = 2;
constexpr int IF_USB_VCOM = 3;
constexpr int IF_USB_PRINTER = 4;
constexpr int IF_ETHERNET = 6;
constexpr int IF_WLAN = 7;

// Tries before a missing USB printer is reported, and the pause after each.
constexpr int USB_SEARCH_TRIES = 16;
constexpr int USB_SEARCH_PAUSE_MS = 250;

// The 12 built-in device rows.
extern const char* const g_aszDeviceRows[12];

// Model index of a device name by its beginning; 0 when no prefix matches.
int ModelFromDeviceName(const QString& name);
// The model index OnOK stores: that of ModelFromDeviceName, 1 for an unknown
// name.
int ConnectionModelFromDeviceName(const QString& name);
// Interface code by the name's end (model 2 has no printer-class link).
int InterfaceFromDeviceName(const QString& name, int model);
// Product ids (four hex digits) searched for a model's printer-class device
// and for its USB virtual COM port.
const std::vector<const char*>& UsbPrinterIdsForModel(int model);
const std::vector<const char*>& UsbSerialIdsForModel(int model);

class CTavroToolDlg : public CTavroDialog {
public:
    explicit CTavroToolDlg(QWidget* parent = nullptr);
    ~CTavroToolDlg() override;

    void OnSelchangeDevice();
    void OnSelchangeDataLength();
    void OnClickedSuffixHelp();
    void OnOK();
    void OnBnClickedCancel();

    // TRUE when a printer-class device of the TAVRO63/65 family is attached.
    static BOOL IsUsbPrinterPresent();

    int Model() const { return m_nModel; }
    int Interface() const { return m_nInterface; }

    CFileVersionInfo m_VerInfo;
    cEthernetII m_dlgEthernet;

protected:
    void OnInitDialog() override;
    void accept() override { OnOK(); }
    // The function menu; a separate step so that it can be replaced.
    virtual void RunFunctionMenu();

private:
    void AddDeviceRows();
    QStringList ReadProfileDevices() const;
    void EnableSerialLists(bool enable);
    void FillList(QComboBox* list, const QStringList& items);
    int SearchUsbPrinter();

    int m_nModel = 0;
    int m_nInterface = IF_NONE;
    bool m_bInitialised = false;

    QComboBox* m_cbDevice;
    QComboBox* m_cbPort;
    QComboBox* m_cbBaud;
    QComboBox* m_cbParity;
    QComboBox* m_cbDataLength;
    QComboBox* m_cbFlow;
    QComboBox* m_cbStopBit;
    QLabel* m_picHelp;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    QLabel* m_lblDevice;
    QLabel* m_lblPort;
    QLabel* m_lblBaud;
    QLabel* m_lblParity;
    QLabel* m_lblDataLength;
    QLabel* m_lblFlow;
    QLabel* m_lblStopBit;
};
