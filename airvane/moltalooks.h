// The looks of the skinned dialogs: the background layers that all three
// share, the label pictures drawn at the places of their hidden labels, and
// the faces of the skinned buttons. The pictures are the library's PNG
// resources 22000 to 22022.
#pragma once

#include "style.h"

#include <QRect>
#include <vector>

class QWidget;
class StyleButton;

enum MoltaPicture {
    PNG_INNER_BACKGROUND = 22000,
    PNG_OUTER_BACKGROUND = 22001,
    PNG_BUTTON_EXIT = 22002,
    PNG_BUTTON_CONNECT = 22003,
    PNG_BUTTON_SET = 22004,
    PNG_AP_NAME = 22005,
    PNG_GATEWAY = 22006,
    PNG_INFO = 22007,
    PNG_IP = 22008,
    PNG_MAC_ADDRESS = 22009,
    PNG_NETWORK_SETTING = 22010,
    PNG_PASSWORD = 22011,
    PNG_PORT = 22012,
    PNG_SECURITY = 22013,
    PNG_SSID = 22014,
    PNG_SUBNET = 22015,
    PNG_VCOM_PORT = 22016,
    PNG_CHANNEL = 22018,
    PNG_DEEP_SCAN = 22019,
    PNG_BUTTON_OK = 22020,
    PNG_AUTO_SOCKET_OFF = 22021,
    PNG_BUTTON_ADVANCED = 22022,
};

// A label picture: the hidden label it is drawn at, or (label null) a
// repeat of the layer of an earlier entry.
struct LabelPicture {
    const QWidget* label;
    int picture;
    int repeatOf = -1; // index of the earlier entry when label is null
};

// Layers 1 to 3: a black frame, the outer and the inner background.
void AddBackgroundLayers(Style* look, const QRect& client);
// One layer per label, in order: each picture at its own size one pixel
// right of and below its label's corner.
void AddLabelLayers(Style* look, const QRect& client, const std::vector<LabelPicture>& labels);
// The button's looks: a transparent face with the picture, scaled to the
// button less one pixel at the right and bottom.
void SetButtonLook(StyleButton* button, int picture);
