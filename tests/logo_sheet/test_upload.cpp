// The NV image upload end to end: the Upload Image page and the Uploading
// dialog against the printer double on every link, the printer's stored
// images compared with the converted rasters, the LOGO section, cancels,
// the erase-all stream and the failures.
#include "logosheetrig.h"

#include "bmp2nv.h"
#include "ini.h"
#include "listctrls.h"
#include "logolink.h"
#include "logolist.h"
#include "messages.h"
#include "msglog.h"
#include "nvstream.h"
#include "page1selection.h"
#include "page3upload.h"
#include "ports.h"
#include "prograss.h"
#include "socklane.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Holds what one upload of the current list should produce: the bytes after the opening, and the
// images the printer double should end up storing.
struct Expected {
    Bytes stream; // headers and rasters of the definition, in order
    // One entry per image, in sending order, with the size in units of 8 dots.
    std::vector<NvLogoHandler::Image> images;
};

// What the upload of the current list must send after the opening.
Expected Convert()
{
    Expected e;
    // 255 is the most images the list can hold, the same limit the count text shows.
    int order[255];
    // The rows come back ordered by ascending logo number. With numbers 1, 3, 2 in rows 0, 1, 2,
    // the order is 0, 2, 1.
    const int n = BuildUploadOrder(g_LogoList.m_astrNo, order, 255);
    // The total is saved here and restored after the loop, so building the expectation leaves the
    // value the pages use unchanged.
    const int total = g_nTotalImageBytes;
    for (int i = 0; i < n; ++i) {
        const int row = order[i];
        auto conv = std::make_unique<CBmp2NV>();
        EXPECT_TRUE(conv->LoadImage(g_LogoList.m_astrPath.at(row)));
        // row + 1 is the index g_anAutoCenter uses for this row, so the expected raster carries
        // the same centring the upload gives that row.
        if (g_bGrayPrint)
            conv->MakeGrayImage(row + 1, 4);
        else
            conv->MakeNvImage(row + 1);
        BYTE hdr[4];
        // The four-byte header is built from the sizes rounded to 8 dots and the grey flag,
        // followed by the raster.
        NvImageHeader(conv->m_nWidth8, conv->m_nHeight8, g_bGrayPrint, hdr);
        e.stream.insert(e.stream.end(), hdr, hdr + 4);
        e.stream.insert(e.stream.end(), conv->m_abyRaster, conv->m_abyRaster + conv->m_nLength);
        NvLogoHandler::Image img;
        // Sizes are in units of 8 dots: a 40-dot-wide picture gives x = 5.
        img.x = conv->m_nWidth8 / 8;
        img.y = conv->m_nHeight8 / 8;
        img.gray = g_bGrayPrint;
        img.data.assign(conv->m_abyRaster, conv->m_abyRaster + conv->m_nLength);
        e.images.push_back(img);
    }
    g_nTotalImageBytes = total;
    return e;
}

std::string Key(int n)
{
    // Reads stored key Logofile<n> from the LOGO section; an absent key reads as "".
    return AppProfile().GetProfileString("LOGO", "Logofile" + std::to_string(n));
}

// Clicks Cancel of the open Uploading dialog once the loop runs again.
void QueueCancel()
{
    // The call is queued, so it runs the next time events are processed, which is inside the
    // Uploading dialog's own loop. It then clicks Cancel on every visible Uploading dialog.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = dynamic_cast<CPrograss*>(w))
                    if (dlg->isVisible())
                        if (auto* b = FindControl<QPushButton>(dlg, IDCANCEL))
                            b->click();
        },
        Qt::QueuedConnection);
}

// Images match only when their count matches and, in order, the sizes, grey flag and raster bytes
// are equal.
bool SameImages(const std::vector<NvLogoHandler::Image>& got, const std::vector<NvLogoHandler::Image>& want)
{
    if (got.size() != want.size())
        return false;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].x != want[i].x || got[i].y != want[i].y || got[i].gray != want[i].gray ||
            got[i].data != want[i].data)
            return false;
    return true;
}

} // namespace

// Runs the same upload over each link kind named in the instantiation below.
class UploadOnLink : public ::testing::TestWithParam<RigLink> {};

TEST_P(UploadOnLink, StoresTheConvertedRastersAndRecordsTheList)
{
    const RigLink link = GetParam();
    LogoRig rig(link);
    // The sizes differ so that each image's width, height and block count differ.
    std::vector<std::string> files = {rig.Picture("a.png", 100, 50, 1), rig.Picture("b.png", 700, 90, 2),
                                      rig.Picture("c.png", 64, 300, 3)};
    rig.List(files);
    // Keys 1, 4 and 5 hold older pictures. A finished upload rewrites 1 to 3 and clears the keys
    // past the list.
    AppProfile().WriteProfileString("LOGO", "Logofile1", "/old/1.png");
    AppProfile().WriteProfileString("LOGO", "Logofile4", "/old/4.png");
    AppProfile().WriteProfileString("LOGO", "Logofile5", "/old/5.png");
    // A stale 5 at index 0 shows that the upload writes the number of images there (3).
    g_anAutoCenter[0] = 5;
    // The expectation is built before the sheet opens, from the same list the upload will send.
    const Expected want = Convert();

    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    auto* page = rig.Find<CPage3Upload>();
    page->OnUpload();

    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_UPLOAD), Msg(MSG_UPLOAD_COMPLETE)}));
    Bytes prefix;
    // Serial and USB links start with the printer check and init, parallel with the check only,
    // and network and file links with nothing.
    if (link == RigLink::Serial || link == RigLink::Usb)
        prefix = Cat({CMD_PRINTER_CHECK, CMD_INIT});
    else if (link == RigLink::Parallel)
        prefix = CMD_PRINTER_CHECK;
    // The opening declares three images, not grey, and is followed by each header and raster.
    const Bytes all = Cat({prefix, NvDefineOpening(false, 3), want.stream});
    if (link == RigLink::File) {
        // The file link asks for a file name once, and the whole stream lands in that file.
        EXPECT_EQ(rig.filePrompts, 1);
        const std::string file = rig.FileBytes();
        EXPECT_EQ(Bytes(file.begin(), file.end()), all);
    } else {
        // The double may still be reading, so the test waits up to 5000 ms for every byte before
        // comparing.
        ASSERT_TRUE(rig.printer->Recorder().WaitReceived(all.size(), 5000));
        EXPECT_EQ(rig.Received(), all);
        EXPECT_TRUE(SameImages(rig.handler->StoredImages(), want.images));
    }
    // The pause for the erase, then 10 ms after each written block.
    const std::vector<int> sleeps = rig.Sleeps();
    ASSERT_FALSE(sleeps.empty());
    EXPECT_EQ(sleeps.front(), NV_ERASE_WAIT_MS);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Key(i + 1), files[size_t(i)]);
    EXPECT_EQ(Key(4), "");
    EXPECT_EQ(Key(5), "");
    EXPECT_EQ(g_anAutoCenter[0], 3);
    EXPECT_EQ(g_nImageCount, 3);
    // The port is closed again once the upload ends.
    EXPECT_FALSE(g_Ports.m_bOpen);
}

// Each instance is named after its link with RigLinkName.
INSTANTIATE_TEST_SUITE_P(Links, UploadOnLink,
                         ::testing::Values(RigLink::Serial, RigLink::Usb, RigLink::Parallel, RigLink::Tcp,
                                           RigLink::File),
                         [](const ::testing::TestParamInfo<RigLink>& i) { return std::string(RigLinkName(i.param)); });

TEST(Upload, AscendingLogoNumbersAndTheCentredImageOfItsOwnRow)
{
    LogoRig rig(RigLink::Serial);
    std::vector<std::string> files = {rig.Picture("r0.png", 80, 16, 1), rig.Picture("r1.png", 96, 24, 2),
                                      rig.Picture("r2.png", 120, 8, 3)};
    rig.List(files);
    // Rows 0, 1, 2 hold the numbers 1, 3, 2.
    g_LogoList.m_astrNo[1] = QStringLiteral("  3");
    g_LogoList.m_astrNo[2] = QStringLiteral("  2");

    rig.OpenSheet();
    // Mark the picture of row 1 on the Select Image page, after sorting the
    // rows by name descending (the mark must follow its picture).
    auto* select = rig.Find<CPage1Selection>();
    // One click sorts by name descending, so the displayed rows no longer match the list rows.
    select->OnColumnClickList(2);
    CListCtrlS& list = select->List();
    // Finds the displayed row that now holds the picture of row 1.
    const int shown = ListRowOfLogo(list, 1);
    ASSERT_GE(shown, 0);
    list.SetCheck(shown, true);
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    // Leaving the page stores the mark at index 2 (row 1 plus one) whatever the display order.
    EXPECT_EQ(g_anAutoCenter[1], 0);
    EXPECT_EQ(g_anAutoCenter[2], 1);
    EXPECT_EQ(g_anAutoCenter[3], 0);

    const Expected want = Convert();
    rig.Find<CPage3Upload>()->OnUpload();
    ASSERT_TRUE(WaitFor([&] { return rig.handler->StoredImages().size() == 3; }, 5000));
    const auto images = rig.handler->StoredImages();
    EXPECT_TRUE(SameImages(images, want.images));
    // Sent in the order of rows 0, 2, 1: the third one is centred on 512.
    EXPECT_EQ(images[0].x, 10);
    EXPECT_EQ(images[1].x, 15);
    EXPECT_EQ(images[2].x, (96 + 208) / 8);
    // Keys follow logo numbers, not rows: Logofile2 gets row 2's picture because that row holds
    // number 2.
    EXPECT_EQ(Key(1), files[0]);
    EXPECT_EQ(Key(2), files[2]);
    EXPECT_EQ(Key(3), files[1]);
    // The centring margin counts for the upload only.
    EXPECT_EQ(g_nTotalImageBytes, (80 * 2 + 96 * 3 + 120 * 1));
}

TEST(Upload, GrayImagesWithStarEmulation)
{
    // The network link sends no prefix, so the stream begins with the opening.
    LogoRig rig(RigLink::Tcp);
    rig.List({rig.Picture("g.png", 512, 96, 4)});
    rig.OpenSheet();
    // The options as the Advanced page leaves them (the sheet starts with
    // both off).
    EXPECT_FALSE(g_bGrayPrint);
    EXPECT_FALSE(g_bStarEmulation);
    g_bGrayPrint = TRUE;
    g_bStarEmulation = TRUE;
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    rig.Find<CPage3Upload>()->OnUpload();
    const Bytes got = [&] {
        // The stream is 4 bytes of opening, 4 bytes of header and 24576 bytes of grey raster for
        // the 512 by 96 picture.
        rig.printer->Recorder().WaitReceived(4 + 4 + 24576, 5000);
        return rig.Received();
    }();
    ASSERT_EQ(got.size(), 4u + 4u + 24576u);
    // With both options on, the first eight bytes (the opening for one image and its header) are
    // compared whole.
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 8), (Bytes{0x1B, 0x1C, 0x71, 0x01, 0x40, 0xA0, 0x0C, 0x00}));
    const auto images = rig.handler->StoredImages();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].gray);
    // The double logs the definition of one image and a grey image of 64 by 12, the 512 by 96
    // picture in units of 8 dots.
    EXPECT_EQ(rig.handler->Log(), (std::vector<std::string>{"define* 1", "gray 64 12"}));
}

TEST(Upload, CancelAfterTwoOfFiveImagesCompletesTheDefinitionWithEmptyImages)
{
    LogoRig rig(RigLink::Serial);
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i)
        files.push_back(rig.Picture("p" + std::to_string(i) + ".png", 40, 16, i));
    rig.List(files);
    AppProfile().WriteProfileString("LOGO", "Logofile1", "/old/1.png");
    bool queued = false;
    // The hook sees every pause. At the first block pause after two images, it queues a single
    // Cancel.
    rig.onSleep = [&](int ms) {
        if (ms == NV_BLOCK_WAIT_MS && g_nImageCount == 2 && !queued) {
            queued = true;
            QueueCancel();
        }
    };
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    rig.Find<CPage3Upload>()->OnUpload();

    ASSERT_TRUE(WaitFor([&] { return !rig.handler->StoredImages().empty(); }, 5000));
    const auto images = rig.handler->StoredImages();
    // Five images are still stored: the definition is completed after the cancel.
    ASSERT_EQ(images.size(), 5u);
    // The two images sent whole are 40 dots wide, so x = 5.
    EXPECT_EQ(images[0].x, 5);
    EXPECT_EQ(images[1].x, 5);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(images[size_t(i)].x + images[size_t(i)].y, 0) << i;
    const Bytes got = rig.Received();
    // The stream ends with three empty headers of 4 zero bytes each.
    EXPECT_EQ(Bytes(got.end() - 12, got.end()), Bytes(12, 0));
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_UPLOAD)}));
    // A cancelled upload leaves the stored keys as they were, and the count stays at the two
    // images sent.
    EXPECT_EQ(Key(1), "/old/1.png");
    EXPECT_EQ(Key(2), "");
    EXPECT_EQ(g_nImageCount, 2);
    EXPECT_FALSE(g_Ports.m_bOpen);
}

TEST(Upload, CancelBeforeTheFirstImageSendsOnlyEmptyImages)
{
    LogoRig rig(RigLink::Parallel);
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i)
        files.push_back(rig.Picture("p" + std::to_string(i) + ".png", 24, 8, i));
    rig.List(files);
    rig.onSleep = [&](int ms) {
        // Cancel is queued at the erase pause, before any image is sent.
        if (ms == NV_ERASE_WAIT_MS)
            QueueCancel();
    };
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    rig.Find<CPage3Upload>()->OnUpload();
    // After the parallel link's check and the opening for five images, five empty 4-byte headers
    // give 20 zero bytes.
    const Bytes want = Cat({CMD_PRINTER_CHECK, NvDefineOpening(false, 5), Bytes(20, 0)});
    ASSERT_TRUE(rig.printer->Recorder().WaitReceived(want.size(), 5000));
    EXPECT_EQ(rig.Received(), want);
    EXPECT_EQ(g_nImageCount, 0);
}

// The erase pause blocks the Uploading dialog: by then the dialog is on
// screen as it draws itself, showing "Erasing...".
TEST(Upload, ErasingIsOnScreenDuringTheErasePause)
{
    LogoRig rig(RigLink::Parallel);
    rig.List({rig.Picture("a.png", 24, 8, 1)});
    QString status;
    QImage onScreen, drawn;
    rig.onSleep = [&](int ms) {
        // The hook acts only during the erase pause.
        if (ms != NV_ERASE_WAIT_MS)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = dynamic_cast<CPrograss*>(w);
            if (!dlg || !dlg->isVisible())
                continue;
            status = FindControl<QLabel>(dlg, IDC_UPLOAD_STATUS)->text();
            // grabWindow takes what the screen shows, while grab renders the widget itself. If
            // they are equal, the dialog was painted before the pause blocked its loop.
            onScreen = dlg->screen()->grabWindow(dlg->winId()).toImage();
            drawn = dlg->grab().toImage();
        }
    };
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    rig.Find<CPage3Upload>()->OnUpload();

    EXPECT_EQ(status, "Erasing...");
    ASSERT_FALSE(onScreen.isNull()) << "the dialog was never on screen";
    EXPECT_EQ(onScreen.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_UPLOAD), Msg(MSG_UPLOAD_COMPLETE)}));
}

TEST(Upload, EmptyListErasesEveryImage)
{
    for (RigLink link : {RigLink::Serial, RigLink::Tcp}) {
        SCOPED_TRACE(RigLinkName(link));
        LogoRig rig(link);
        AppProfile().WriteProfileString("LOGO", "Logofile1", "/old/1.png");
        rig.OpenSheet();
        // The option is set after opening, since the sheet starts with it off, and still must not
        // change the erase stream.
        g_bStarEmulation = TRUE; // never on the erase stream
        ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
        rig.Find<CPage3Upload>()->OnUpload();
        // Over serial the erase follows the check and init; over the network it is sent alone.
        const Bytes want = link == RigLink::Serial ? Cat({CMD_PRINTER_CHECK, CMD_INIT, NV_ERASE_ALL}) : NV_ERASE_ALL;
        ASSERT_TRUE(rig.printer->Recorder().WaitReceived(want.size(), 5000));
        EXPECT_EQ(rig.Received(), want);
        EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_ERASE_ALL)}));
        // The erase-all confirmation is a Yes/No box.
        EXPECT_EQ(rig.boxes.Records()[0].type, unsigned(MB_YESNO));
        // Erasing leaves the stored keys untouched.
        EXPECT_EQ(Key(1), "/old/1.png");
        // After the erase-all stream, the double holds one image record with no data.
        ASSERT_EQ(rig.handler->StoredImages().size(), 1u);
        EXPECT_TRUE(rig.handler->StoredImages()[0].data.empty());
    }
}

TEST(Upload, NoSendsNothingAndClosesTheNetwork)
{
    LogoRig rig(RigLink::Tcp);
    rig.List({rig.Picture("a.png", 16, 8)});
    // The confirmation is answered No.
    rig.boxes.ScriptAnswers({IDNO});
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    rig.Find<CPage3Upload>()->OnUpload();
    // The confirmation comes before any connection, so refusing it means the double never sees a
    // connect.
    EXPECT_EQ(rig.printer->Recorder().Count(DoubleEvent::CONNECT), 0);
    EXPECT_TRUE(rig.Received().empty());
}

TEST(Upload, CapacityNoticeOfModelFive)
{
    for (const char* size : {"129 / 384 KByte", "128 / 384 KByte"}) {
        LogoRig rig(RigLink::Serial, MODEL_TAVRO63);
        rig.List({rig.Picture("a.png", 16, 8)});
        g_LogoList.m_strSizeText = QString::fromLatin1(size);
        rig.OpenSheet();
        // The notice shown on opening is discarded here, and the boxes from changing pages after
        // the Go.
        rig.boxes.Clear();
        ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
        rig.boxes.Clear();
        // No answers the first box. Only one box appears in either case, so answering No ends the
        // upload.
        rig.boxes.ScriptAnswers({IDNO});
        rig.Find<CPage3Upload>()->OnUpload();
        ASSERT_EQ(rig.boxes.Count(), 1u);
        // Over 128 KByte, the first box is the notice captioned "Notice", ahead of any
        // confirmation. At 128, the first box is the confirmation.
        if (size[2] == '9') {
            EXPECT_EQ(rig.boxes.Records()[0].text, QStringLiteral("TAVRO63/65 NV graphic memory size is 128Kbytes."));
            EXPECT_EQ(rig.boxes.Records()[0].caption, QStringLiteral("Notice"));
        } else {
            EXPECT_EQ(rig.boxes.Records()[0].text, Msg(MSG_CONFIRM_UPLOAD));
        }
    }
}

TEST(Upload, OpenFailures)
{
    {
        // A serial port whose device is gone.
        LogoRig rig(RigLink::Serial);
        // The serial device node is taken away, so opening the port fails.
        rig.tree->SetNode("ttyS0", MockDeviceTree::NODE_NONE);
        rig.List({rig.Picture("a.png", 16, 8)});
        rig.OpenSheet();
        ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
        rig.Find<CPage3Upload>()->OnUpload();
        const auto texts = rig.boxes.Texts();
        ASSERT_EQ(texts.size(), 2u);
        // The error text carries a non-zero error number between "ERROR[" and "]".
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("ERROR["))) << texts[1].toStdString();
        EXPECT_TRUE(texts[1].endsWith(QStringLiteral("] - Open port or file.")));
        EXPECT_NE(texts[1], QStringLiteral("ERROR[0] - Open port or file."));
        // The erase of an empty list has its own message.
        rig.boxes.Clear();
        // With the rows cleared, the same button asks about erasing everything; the failed open
        // then shows the plain port message.
        g_LogoList.ClearRows();
        rig.Find<CPage3Upload>()->OnUpload();
        EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_ERASE_ALL), Msg(MSG_PORT_OPEN_ERROR)}));
    }
    {
        // Nobody listens on the network target.
        LogoRig rig(RigLink::Tcp);
        // The double is stopped and the target pointed at its old port, so the connection is
        // refused.
        const int port = rig.printer->Port();
        rig.printer->Stop();
        SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", port);
        rig.List({rig.Picture("a.png", 16, 8)});
        rig.OpenSheet();
        ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
        rig.Find<CPage3Upload>()->OnUpload();
        EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_UPLOAD), Msg(MSG_PORT_OPEN_ERROR)}));
    }
}

TEST(Upload, SerialLinkOfSevenDataBitsRefusesImagesBeforeAnythingIsSent)
{
    // The printer at the other end is set to 7 bits as well: the top bit of
    // every raster byte would be lost, so no image goes out at all.
    LogoRig rig(RigLink::Serial);
    // Seven data bits are set before the sheet opens.
    g_Ports.m_nDataBits = 7;
    rig.List({rig.Picture("a.png", 40, 16, 1)});
    AppProfile().WriteProfileString("LOGO", "Logofile1", "/old/1.png");
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    rig.boxes.Clear();
    rig.Find<CPage3Upload>()->OnUpload();
    // The refusal is the only box: no confirmation is asked.
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{SevenDataBitsMsg()}));
    // Nothing reaches the printer within 300 ms, the keys are kept, and the port is closed.
    EXPECT_FALSE(rig.printer->Recorder().WaitReceived(1, 300));
    EXPECT_EQ(Key(1), "/old/1.png");
    EXPECT_FALSE(g_Ports.m_bOpen);

    // Erasing every image takes 7-bit bytes only and still runs.
    g_LogoList.ClearRows();
    rig.boxes.Clear();
    rig.Find<CPage3Upload>()->OnUpload();
    const Bytes want = Cat({CMD_PRINTER_CHECK, CMD_INIT, NV_ERASE_ALL});
    ASSERT_TRUE(rig.printer->Recorder().WaitReceived(want.size(), 5000));
    EXPECT_EQ(rig.Received(), want);
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_ERASE_ALL)}));
}

TEST(Upload, HeaderWriteFailureOnTheSecondImage)
{
    LogoRig rig(RigLink::Serial);
    // The message log is opened here so the failed write's entries can be read after the upload.
    g_MsgLog.Open(rig.dir.file("error.log"));
    rig.List({rig.Picture("a.png", 40, 16, 1), rig.Picture("b.png", 40, 16, 2), rig.Picture("c.png", 40, 16, 3)});
    AppProfile().WriteProfileString("LOGO", "Logofile1", "/old/1.png");
    bool hung = false;
    rig.onSleep = [&](int ms) {
        // The first image is one block: after it the printer goes away.
        if (ms == NV_BLOCK_WAIT_MS && g_nImageCount == 1 && !hung) {
            hung = true;
            // Hanging up makes the header write of the second image fail.
            rig.printer->HangUp();
        }
    };
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    rig.Find<CPage3Upload>()->OnUpload();
    g_MsgLog.Close();
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_UPLOAD), Msg(MSG_SEND_ERROR)}));
    const std::string log = ReadWholeFile(rig.dir.file("error.log"));
    // The log records the failed write and the bytes of the instruction it was sending.
    EXPECT_NE(log.find("CPrograss writeInstruction[0]"), std::string::npos) << log;
    EXPECT_NE(log.find("CPrograss WriteInstruction [05-00-02-00]"), std::string::npos) << log;
    EXPECT_EQ(Key(1), "/old/1.png");
    // One image went out whole and the second failed at its header; the keys are left unchanged.
    EXPECT_EQ(g_nImageCount, 2);
    EXPECT_FALSE(g_Ports.m_bOpen);
}

// The network printer resets the connection at the pause after the last
// block: every write has returned by then, having only filled the computer's
// buffers. The double keeps a small window, so its kernel acknowledges
// little more than the double has read. Whether the printer stopped taking
// bytes early in the stream or close to its end, the upload failed; one that
// took every byte and then resets has the images.
TEST(Upload, NetworkPrinterMustAcknowledgeTheWholeStream)
{
    // Each case sets how many stream bytes the double reads before it resets, and whether the
    // upload must then succeed.
    const struct {
        const char* name;
        int untaken; // bytes at the end of the stream the printer never reads
        int take;    // else: bytes from the start it reads
        bool complete;
    } cases[] = {
        {"reset early in the first image", 0, 1000, false},
        {"reset with 20000 bytes not taken", 20000, 0, false},
        {"reset after taking every byte", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogoRig rig(RigLink::Tcp);
        g_MsgLog.Open(rig.dir.file("error.log"));
        const std::vector<std::string> files = {rig.Picture("a.png", 480, 480, 1), rig.Picture("b.png", 480, 480, 2)};
        rig.List(files);
        AppProfile().WriteProfileString("LOGO", "Logofile1", "/old/1.png");
        const Expected want = Convert();
        const Bytes all = Cat({NvDefineOpening(false, 2), want.stream});
        ASSERT_GT(all.size(), 50000u);
        // Complete takes every byte, a positive take reads that many from the start, and otherwise
        // the last untaken bytes are left. For example, with 20000 untaken the double reads
        // all.size() - 20000 bytes.
        const size_t take = c.complete ? all.size() : c.take > 0 ? size_t(c.take) : all.size() - size_t(c.untaken);

        Misbehaviour mb;
        // A receive buffer of 4096 bytes keeps the window small, so the computer's side cannot
        // count unread bytes as delivered.
        mb.receiveBuffer = 4096;
        mb.reset = true;
        mb.takeBytes = long(take);
        rig.printer->SetMisbehaviour(mb);
        // Counts the blocks of every image so the hook can recognise the pause after the final
        // block.
        int blocksLeft = 0;
        for (const auto& img : want.images)
            blocksLeft += int(NvBlockSizes(int(img.data.size())).size());
        bool lastPause = false;
        bool taken = false;
        rig.onSleep = [&](int ms) {
            if (ms != NV_BLOCK_WAIT_MS || --blocksLeft != 0)
                return;
            lastPause = true;
            // The double hangs up only once it has read exactly its share, up to 10000 ms; the
            // checks below require that.
            taken = rig.printer->Recorder().WaitReceived(take, 10000);
            rig.printer->HangUp();
        };
        rig.OpenSheet();
        ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
        rig.Find<CPage3Upload>()->OnUpload();
        g_MsgLog.Close();

        ASSERT_TRUE(lastPause);
        ASSERT_TRUE(taken);
        EXPECT_EQ(rig.Received().size(), take);
        const std::string log = ReadWholeFile(rig.dir.file("error.log"));
        if (c.complete) {
            EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_UPLOAD), Msg(MSG_UPLOAD_COMPLETE)}));
            EXPECT_TRUE(SameImages(rig.handler->StoredImages(), want.images));
            EXPECT_EQ(Key(1), files[0]);
            EXPECT_EQ(Key(2), files[1]);
        } else {
            EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_UPLOAD), Msg(MSG_SEND_ERROR)}));
            EXPECT_NE(log.find("CPrograss acknowledge["), std::string::npos) << log;
            EXPECT_EQ(Key(1), "/old/1.png");
            EXPECT_EQ(Key(2), "");
        }
        EXPECT_FALSE(g_Ports.m_bOpen);
    }
}

TEST(Upload, PictureGoneSinceListingIsSentEmptyAndEndsTheUpload)
{
    LogoRig rig(RigLink::Tcp);
    const std::string gone = rig.Picture("b.png", 40, 16, 2);
    rig.List({rig.Picture("a.png", 40, 16, 1), gone, rig.Picture("c.png", 40, 16, 3)});
    // The second picture is deleted after listing but before the upload.
    std::remove(gone.c_str());
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    rig.Find<CPage3Upload>()->OnUpload();
    ASSERT_TRUE(WaitFor([&] { return rig.handler->StoredImages().size() == 3; }, 5000));
    const auto images = rig.handler->StoredImages();
    // The first image is sent whole (40 / 8 = 5). The missing picture and every image after it go
    // out empty.
    EXPECT_EQ(images[0].x, 5);
    EXPECT_TRUE(images[1].data.empty());
    EXPECT_TRUE(images[2].data.empty());
    const auto texts = rig.boxes.Texts();
    ASSERT_EQ(texts.size(), 2u);
    // The message begins with the unsupported-format text and names the missing file.
    EXPECT_TRUE(texts[1].startsWith(Msg(MSG_UNSUPPORTED_IMAGE_FORMAT)));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("b.png")));
    // No key is written when the upload ends this way.
    EXPECT_EQ(Key(1), "");
}
