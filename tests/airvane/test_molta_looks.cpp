// The looks of the three skinned dialogs: the background layers, the label
// pictures at their hidden labels, the button faces, and what shows on
// screen (the black frame, the gray of a disabled button).
#include "cm710_ap.h"
#include "m710_wifi.h"
#include "moltafixture.h"
#include "wifi_adv.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The picture of each layer (0 for one without a picture).
std::vector<int> Pictures(const Style& look)
{
    std::vector<int> ids;
    for (int i = 0; i < look.Count(); ++i)
        ids.push_back(look[i].Images().empty() ? 0 : look[i].Images()[0].m_nId);
    return ids;
}

QRect LayerRect(const StyleLayer& l)
{
    return QRect(l.X(), l.Y(), l.Width(), l.Height());
}

bool Gray(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

class LooksTest : public MoltaTest {};

} // namespace

TEST_F(LooksTest, StationLook)
{
    M710_WIFI dlg;
    dlg.show();
    const Style& look = dlg.Look();
    EXPECT_EQ(Pictures(look), (std::vector<int>{0, 22001, 22000, 22010, 22008, 22015, 22006, 22012, 22016, 22012,
                                                22014, 22011, 22007, 22019}));
    const int w = dlg.width(), h = dlg.height();
    EXPECT_EQ(LayerRect(look[0]), QRect(0, 0, w, h));
    EXPECT_EQ(LayerRect(look[1]), QRect(2, 1, w - 3, h - 2));
    EXPECT_EQ(LayerRect(look[2]), QRect(7, 11, w - 13, h - 22));
    // Each picture one pixel right of and below its label; the working
    // rectangle's far edges move in by one pixel per label.
    const QRect network = dlg.findChild<QLabel*>("22031")->geometry();
    EXPECT_EQ(LayerRect(look[3]), QRect(network.left() + 1, network.top() + 1, w - 1 - (network.left() + 1),
                                        h - 1 - (network.top() + 1)));
    const QRect ssid = dlg.findChild<QLabel*>("22046")->geometry();
    EXPECT_EQ(look[10].X(), ssid.left() + 1);
    EXPECT_EQ(look[10].Y(), ssid.top() + 1);
    EXPECT_EQ(look[10].Width(), w - 7 - (ssid.left() + 1));
    // The "PORT" picture twice at the same place.
    EXPECT_EQ(LayerRect(look[9]), LayerRect(look[7]));
    // The labels are never shown; two of them have no picture at all.
    for (const char* id : {"22030", "22031", "22046", "22047", "22048", "22049"})
        EXPECT_FALSE(dlg.findChild<QLabel*>(id)->isVisible()) << id;

    const QImage shot = dlg.grab().toImage();
    for (int x : {0, w / 2, w - 1}) {
        EXPECT_EQ(shot.pixel(x, 0), qRgb(0, 0, 0)) << x;
        EXPECT_EQ(shot.pixel(x, h - 1), qRgb(0, 0, 0)) << x;
    }
    for (int y : {0, h / 2, h - 1}) {
        EXPECT_EQ(shot.pixel(0, y), qRgb(0, 0, 0)) << y;
        EXPECT_EQ(shot.pixel(w - 1, y), qRgb(0, 0, 0)) << y;
    }
    // The outer background starts two pixels from the left, one from the top.
    EXPECT_EQ(shot.pixel(1, h / 2), qRgb(0, 0, 0));
    EXPECT_NE(shot.pixel(2, h / 2), qRgb(0, 0, 0));
    EXPECT_NE(shot.pixel(w / 2, 1), qRgb(0, 0, 0));

    // Disabled buttons are gray; the search button keeps its colour.
    auto centre = [&shot](QWidget* b) { return shot.pixel(b->geometry().center() + QPoint(0, 8)); };
    EXPECT_TRUE(Gray(centre(dlg.findChild<QPushButton*>("22015"))));
    EXPECT_TRUE(Gray(centre(dlg.findChild<QPushButton*>("22016"))));
    const QRgb search = centre(dlg.findChild<QPushButton*>("22004"));
    EXPECT_GT(qBlue(search), qRed(search));
}

TEST_F(LooksTest, AccessPointLook)
{
    cM710_AP dlg;
    dlg.show();
    const Style& look = dlg.Look();
    EXPECT_EQ(Pictures(look), (std::vector<int>{0, 22001, 22000, 22010, 22008, 22015, 22006, 22012, 22016, 22012,
                                                22005, 22011, 22018, 22009, 22013}));
    const QRect security = dlg.findChild<QLabel*>("22047")->geometry();
    EXPECT_EQ(look[14].X(), security.left() + 1);
    EXPECT_EQ(look[14].Y(), security.top() + 1);

    const QImage shot = dlg.grab().toImage();
    auto centre = [&shot](QWidget* b) { return shot.pixel(b->geometry().center() + QPoint(0, 8)); };
    EXPECT_TRUE(Gray(centre(dlg.findChild<QPushButton*>("22015"))));
    const QRgb exit = centre(dlg.findChild<QPushButton*>("1"));
    EXPECT_GT(qRed(exit), qBlue(exit));
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(LooksTest, OptionDialogLook)
{
    AutoSocketOffChoice choice;
    WiFi_AdV dlg(choice);
    dlg.show();
    EXPECT_EQ(Pictures(dlg.Look()), (std::vector<int>{0, 22001, 22000, 22021}));
    EXPECT_FALSE(dlg.Look()[3].IsCached());
    const QImage shot = dlg.grab().toImage();
    EXPECT_TRUE(dlg.Look()[3].IsCached());
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));
    const QRect label = dlg.findChild<QLabel*>("22051")->geometry();
    EXPECT_EQ(dlg.Look()[3].X(), label.left() + 1);
    const QRgb ok = shot.pixel(dlg.findChild<QPushButton*>("1")->geometry().center() + QPoint(0, 8));
    EXPECT_GT(qBlue(ok), qRed(ok));
}
