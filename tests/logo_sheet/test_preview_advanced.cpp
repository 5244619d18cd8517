// The Preview Image page (display size, dithered preview, threshold) and the
// Advanced page (print to file, width, threshold, gray sizes, Star
// emulation), and how their values reach the conversion and the upload.
#include "logosheetrig.h"

#include "bmp2nv.h"
#include "bmplogodlg.h"
#include "logolink.h"
#include "logolist.h"
#include "listctrls.h"
#include "messages.h"
#include "myproperty.h"
#include "nvstream.h"
#include "page1selection.h"
#include "page2preview.h"
#include "page3upload.h"
#include "page5setup.h"
#include "ports.h"
#include "process.h"
#include "select.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Sets the text and then emits textEdited by hand, because QLineEdit::setText does not emit that
// signal, and the pages' edit handlers only react to it as they would to a user typing.
void TypeInto(QWidget* page, int id, const QString& text)
{
    QLineEdit* e = FindControl<QLineEdit>(page, id);
    e->setText(text);
    emit e->textEdited(text);
}

} // namespace

TEST(Preview, DisplaySize)
{
    // W and H are the picture's size, cw and ch the frame's inner area, and w and h the expected
    // display size.
    const struct {
        int W, H, cw, ch, w, h;
    } cases[] = {
        {100, 50, 300, 250, 200, 100},  // fits half the frame: twice its size
        {1000, 500, 300, 250, 300, 150}, // as wide as the frame allows
        {100, 1000, 300, 250, 24, 250},  // as high as the frame allows
        {150, 125, 300, 250, 300, 250},
        {400, 400, 300, 250, 250, 250},
    };
    // A picture that fits half the frame is shown doubled; otherwise the tighter side limits it.
    // For example, 400x400 in 300x250 is bound by the height and comes out 250x250, and 150x125,
    // exactly half of 300x250, doubles to fill it.
    for (const auto& c : cases)
        EXPECT_EQ(CPage2Preview::DisplaySize(c.W, c.H, c.cw, c.ch), QSize(c.w, c.h)) << c.W << "x" << c.H;
    // A picture with zero width gets an empty size rather than a division by zero.
    EXPECT_TRUE(CPage2Preview::DisplaySize(0, 10, 300, 250).isEmpty());
}

TEST(Preview, PlainPicturesAndTheThreshold)
{
    QImage white(8, 4, QImage::Format_BGR888);
    white.fill(Qt::white);
    QImage black(8, 4, QImage::Format_BGR888);
    black.fill(Qt::black);
    // Pure white and pure black pass the dither unchanged at the neutral threshold, and the output
    // keeps the input's size.
    const QImage w = CPage2Preview::MakePreviewImage(white, 128);
    const QImage b = CPage2Preview::MakePreviewImage(black, 128);
    ASSERT_EQ(w.size(), QSize(8, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(w.pixel(x, y), qRgb(255, 255, 255));
            EXPECT_EQ(b.pixel(x, y), qRgb(0, 0, 0));
        }
    // At threshold 255 a light gray turns black; at 0 a dark gray white.
    QImage light(1, 1, QImage::Format_BGR888);
    light.fill(qRgb(150, 150, 150));
    // Gray 150 is above threshold 128 and comes out white, but not above 255; gray 100 is below
    // 128 and comes out black, yet above 0 and so white at threshold 0.
    EXPECT_EQ(CPage2Preview::MakePreviewImage(light, 128).pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(CPage2Preview::MakePreviewImage(light, 255).pixel(0, 0), qRgb(0, 0, 0));
    QImage dark(1, 1, QImage::Format_BGR888);
    dark.fill(qRgb(100, 100, 100));
    EXPECT_EQ(CPage2Preview::MakePreviewImage(dark, 128).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(CPage2Preview::MakePreviewImage(dark, 0).pixel(0, 0), qRgb(255, 255, 255));
}

TEST(Preview, SelectedPictureIsShownAtItsDisplaySize)
{
    LogoRig rig(RigLink::Serial);
    const std::string big = rig.Picture("big.png", 1000, 500, 5);
    rig.List({rig.Picture("small.png", 100, 50, 1), big});
    rig.OpenSheet();
    auto* select = rig.Find<CPage1Selection>();
    // The selection made on the Select Image page sets g_nSelImage, which the Preview page reads
    // when it is shown.
    select->List().setCurrentItem(select->List().topLevelItem(1));
    EXPECT_EQ(g_nSelImage, 1);
    auto* page = rig.Find<CPage2Preview>();
    // Sizing the frame by its border width leaves exactly 300x250 inside, whatever the style's
    // border.
    const int border = page->Frame().frameWidth();
    page->Frame().setFixedSize(300 + 2 * border, 250 + 2 * border);
    ASSERT_EQ(page->Frame().contentsRect().size(), QSize(300, 250));
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage2Preview>()));
    EXPECT_EQ(g_nActivePage, 1);
    // 1000x500 is bound by the 300-dot width, so it is shown at 300x150.
    EXPECT_EQ(page->Frame().DisplaySize(), QSize(300, 150));
    // 1000 -> 600 -> 300 dots wide, then dithered at threshold 128.
    QImage file(QString::fromStdString(big));
    QImage ready = file.convertToFormat(QImage::Format_BGR888);
    // bytesPerLine is passed because Qt pads each scan line to a 32-bit boundary, so a row can be
    // longer than width times three bytes.
    const PixelRows rows{ready.constBits(), ready.width(), ready.height(), ready.bytesPerLine(), 24, nullptr, 0};
    QImage scaled;
    ASSERT_EQ(CBmp2NV::ScaleDown(rows, 300, scaled), LogoRefusal::None);
    EXPECT_EQ(scaled.size(), QSize(300, 150));
    EXPECT_EQ(page->Frame().Picture(), CPage2Preview::MakePreviewImage(scaled, 128));

    // The small picture is shown at twice its size.
    page->List().setCurrentItem(page->List().topLevelItem(0));
    // The Preview page's own list also moves the shared selection index.
    EXPECT_EQ(g_nSelImage, 0);
    EXPECT_EQ(page->Frame().DisplaySize(), QSize(200, 100));
    // The stored picture keeps its 100x50 size; the doubling to 200x100 happens only in the
    // display size.
    EXPECT_EQ(page->Frame().Picture().size(), QSize(100, 50));

    // A header click clears the selection and the preview.
    page->OnColumnClickList(2);
    EXPECT_EQ(g_nSelImage, -1);
    EXPECT_TRUE(page->Frame().Picture().isNull());
}

TEST(Preview, SliderEditAndApply)
{
    LogoRig rig(RigLink::Serial);
    rig.List({rig.Picture("a.png", 40, 20, 1)});
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage2Preview>()));
    auto* page = rig.Find<CPage2Preview>();
    page->List().setCurrentItem(page->List().topLevelItem(0));
    const QImage at128 = page->Frame().Picture();
    ASSERT_FALSE(at128.isNull());
    auto* slider = FindControl<QSlider>(page, IDC_THRESHOLD_SLIDER);
    auto* edit = FindControl<QLineEdit>(page, IDC_THRESHOLD);
    EXPECT_EQ(edit->text(), QStringLiteral("128"));

    // Moving the slider only updates the edit; the global threshold and the shown picture keep the
    // 128 values until Apply is pressed.
    slider->setValue(230);
    page->OnHScroll();
    EXPECT_EQ(edit->text(), QStringLiteral("230"));
    EXPECT_EQ(g_nThreshold, 128);
    EXPECT_EQ(page->Frame().Picture(), at128);
    FindControl<QPushButton>(page, IDC_APPLY_THRESHOLD)->click();
    // Apply publishes 230 and redithers, so the picture differs from the one made at 128.
    EXPECT_EQ(g_nThreshold, 230);
    EXPECT_NE(page->Frame().Picture(), at128);

    // 300 leaves the slider; Apply stores the neutral 128 and shows it.
    TypeInto(page, IDC_THRESHOLD, QStringLiteral("300"));
    // A typed value above the slider's range leaves the slider where it was, and the page member
    // falls back to 128.
    EXPECT_EQ(slider->value(), 230);
    EXPECT_EQ(page->m_nThreshold, 128);
    FindControl<QPushButton>(page, IDC_APPLY_THRESHOLD)->click();
    // Apply also writes the fallback back into the edit, so the field and the global agree.
    EXPECT_EQ(g_nThreshold, 128);
    EXPECT_EQ(edit->text(), QStringLiteral("128"));

    // The hidden quality radios stay hidden.
    EXPECT_FALSE(FindControl<QWidget>(page, IDC_PREVIEW_QUALITY)->isVisibleTo(page));
}

TEST(Advanced, StartValuesByModel)
{
    // The start width depends on the model: 384 dots for TAVRO61 and 512 for TAVRO67, and only
    // TAVRO61 disables gray printing.
    for (int model : {MODEL_TAVRO61, MODEL_TAVRO67}) {
        LogoRig rig(RigLink::Serial, model);
        g_strConnInfo = QStringLiteral("TAVRO67 - ttyS0\r\nBaud : 115200");
        rig.OpenSheet();
        ASSERT_TRUE(rig.Go(rig.IndexOf<CPage5Setup>()));
        auto* page = rig.Find<CPage5Setup>();
        const int dots = model == MODEL_TAVRO61 ? 384 : 512;
        EXPECT_EQ(g_nMaxPrintDots, dots);
        EXPECT_EQ(FindControl<QLineEdit>(page, IDC_MAX_DOTS)->text(), QString::number(dots));
        EXPECT_EQ(FindControl<QCheckBox>(page, IDC_GRAY_PRINTING)->isEnabled(), model != MODEL_TAVRO61);
        EXPECT_EQ(FindControl<QLineEdit>(page, IDC_SETUP_THRESHOLD)->text(), QStringLiteral("128"));
        // The connection text is shown with its "\r\n" reduced to "\n".
        EXPECT_EQ(FindControl<QLabel>(page, IDC_SETUP_DEVICE_TEXT)->text(), QStringLiteral("TAVRO67 - ttyS0\nBaud : 115200"));
        // A port name from the system is shown as it stands.
        EXPECT_EQ(FindControl<QLabel>(page, IDC_SETUP_DEVICE_TEXT)->textFormat(), Qt::PlainText);
        EXPECT_EQ(FindControl<QLabel>(page, IDC_ABOUT_MAKER)->text(), QStringLiteral("Quilo"));
    }
}

TEST(Advanced, PrintToFileSwitchesThePortName)
{
    LogoRig rig(RigLink::Serial);
    rig.List({rig.Picture("a.png", 24, 8, 1)});
    g_strConnInfo = QStringLiteral("TAVRO67 - ttyS0");
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage5Setup>()));
    auto* page = rig.Find<CPage5Setup>();
    auto* toFile = FindControl<QCheckBox>(page, IDC_PRINT_TO_FILE);
    // Switching on print to file replaces the shared port name with "FILE" at once, and the device
    // label follows.
    toFile->click();
    EXPECT_EQ(g_Ports.m_strPort, QStringLiteral("FILE"));
    EXPECT_EQ(FindControl<QLabel>(page, IDC_SETUP_DEVICE_TEXT)->text(), QStringLiteral("FILE"));
    // Apply does nothing while the box is on.
    TypeInto(page, IDC_MAX_DOTS, QStringLiteral("200"));
    FindControl<QPushButton>(page, IDC_APPLY_SETUP)->click();
    // While the box is on, Apply leaves the width at 512 although 200 was typed.
    EXPECT_EQ(g_nMaxPrintDots, 512);
    // The field is set back to 512 before the page is left, so leaving does not carry the typed
    // 200 into the upload.
    TypeInto(page, IDC_MAX_DOTS, QStringLiteral("512"));

    // Two uploads, each into a file of its own choosing; the second is named
    // like the port itself.
    std::string chosen;
    int prompts = 0;
    // Each upload asks for its own file. The first answer is a full path; the second is the bare
    // name "ttyS0", while chosen holds its path in the rig's directory, which is where the test
    // then reads the bytes back.
    ScopedFileNamePrompt prompt([&](QString* name) {
        ++prompts;
        const std::string file = prompts == 1 ? "out1.prn" : "ttyS0";
        chosen = rig.dir.file(file);
        *name = QString::fromStdString(prompts == 1 ? chosen : file);
        return true;
    });
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    // With the file target, the Upload page shows "To File" as its port.
    EXPECT_EQ(FindControl<QLineEdit>(rig.Find<CPage3Upload>(), IDC_UPLOAD_PORT_NAME)->text(), QStringLiteral("To File"));
    rig.Find<CPage3Upload>()->OnUpload();
    rig.Find<CPage3Upload>()->OnUpload();
    EXPECT_EQ(prompts, 2);
    const std::string bytes = ReadWholeFile(chosen);
    // The output file must begin with the three-byte opening of a one-image definition, and the
    // serial printer must have received nothing.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), NvDefineOpening(false, 1));
    EXPECT_EQ(rig.printer->Recorder().Count(DoubleEvent::RECEIVED), 0);

    // Clearing the box brings back the port of the page's first showing.
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage5Setup>()));
    // Clearing the box restores the port name saved when the page was first shown, together with
    // its label, and turns g_bLogoToFile off.
    toFile->click();
    EXPECT_EQ(g_Ports.m_strPort, QStringLiteral("ttyS0"));
    EXPECT_EQ(FindControl<QLabel>(page, IDC_SETUP_DEVICE_TEXT)->text(), QStringLiteral("TAVRO67 - ttyS0"));
    EXPECT_FALSE(g_bLogoToFile);
    // The port opens again, although the last output file had its name.
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage3Upload>()));
    rig.boxes.Clear();
    rig.Find<CPage3Upload>()->OnUpload();
    // The upload now goes to the port again: it asks for confirmation, reports completion, sends
    // the opening to the printer and does not prompt for a file, so the prompt count stays at 2.
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_CONFIRM_UPLOAD), Msg(MSG_UPLOAD_COMPLETE)}));
    const Bytes opening = NvDefineOpening(false, 1);
    EXPECT_TRUE(rig.printer->Recorder().WaitReceived(opening.size(), 5000));
    EXPECT_EQ(prompts, 2);
}

TEST(Advanced, GraySizesAndTheirTexts)
{
    LogoRig rig(RigLink::Serial);
    rig.List({rig.Picture("a.png", 24, 8, 1), rig.Picture("b.png", 24, 8, 2), rig.Picture("c.png", 24, 8, 3)});
    // Sizes are stored right-aligned in 15-character fields, as the list shows them.
    g_LogoList.m_astrSize = QStringList{QString::asprintf("%15d", 1000), QString::asprintf("%15d", 2000),
                                        QString::asprintf("%15d", 4096)};
    g_nTotalImageBytes = 7096;
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage5Setup>()));
    auto* gray = FindControl<QCheckBox>(rig.Find<CPage5Setup>(), IDC_GRAY_PRINTING);
    gray->click();
    EXPECT_TRUE(g_bGrayPrint);
    // Gray printing multiplies each size by 4: 1000, 2000 and 4096 become 4000, 8000 and 16384,
    // the total of 7096 becomes 28384, and 28384 / 1024 is shown as 27 of 384 KByte.
    EXPECT_EQ(g_LogoList.m_astrSize, (QStringList{"4000", "8000", "16384"}));
    EXPECT_EQ(g_nTotalImageBytes, 28384);
    EXPECT_EQ(g_LogoList.m_strSizeText, QStringLiteral(" 27 / 384 KByte"));
    // Already on: nothing changes.
    rig.Find<CPage5Setup>()->OnGrayPrinting();
    EXPECT_EQ(g_nTotalImageBytes, 28384);
    gray->click();
    EXPECT_FALSE(g_bGrayPrint);
    // Clearing the box divides the sizes back; the strings come back without their padding.
    EXPECT_EQ(g_LogoList.m_astrSize, (QStringList{"1000", "2000", "4096"}));
    EXPECT_EQ(g_nTotalImageBytes, 7096);
}

// After the gray switch the Select Image page checks and shows the list's
// sizes in gray: a picture that would overfill the NV memory is refused, one
// that fits adds to the gray total.
TEST(Advanced, GrayTotalHoldsWhenPicturesAreAdded)
{
    struct Case {
        const char* name;
        int w, h;            // the added picture
        bool accepted;
        int total;
        const char* sizeText;
    };
    // Nine pictures of 512x160 take 9 × 10240 = 92160 bytes, and 368640 in gray. Another 512x160
    // picture adds 40960 gray bytes and is refused with the total unchanged, while a 24x8 picture
    // adds 96.
    const Case cases[] = {
        {"overfills", 512, 160, false, 368640, "360 / 384 KByte"},
        {"fits", 24, 8, true, 368640 + 96, "361 / 384 KByte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogoRig rig(RigLink::Serial);
        std::vector<std::string> files;
        for (int i = 0; i < 9; ++i)
            files.push_back(rig.Picture("p" + std::to_string(i) + ".png", 512, 160, i));
        rig.List(files);
        ASSERT_EQ(g_nTotalImageBytes, 92160);
        rig.OpenSheet();
        ASSERT_TRUE(rig.Go(rig.IndexOf<CPage5Setup>()));
        FindControl<QCheckBox>(rig.Find<CPage5Setup>(), IDC_GRAY_PRINTING)->click();
        ASSERT_EQ(g_nTotalImageBytes, 368640);
        ASSERT_TRUE(rig.Go(rig.IndexOf<CPage1Selection>()));

        auto* page = rig.Find<CPage1Selection>();
        // The chooser hook hands OnOpenFile the new picture instead of showing a dialog; it is
        // cleared right after so that later tests get no stale chooser.
        CProcess::SetFileChooser([&](QStringList& out) {
            out << QString::fromStdString(rig.Picture("new.png", c.w, c.h, 42));
            return true;
        });
        page->OnOpenFile();
        CProcess::SetFileChooser(nullptr);
        // Only the refused picture raises the NV-area message, and the list keeps its nine rows.
        EXPECT_EQ(rig.boxes.Texts(), c.accepted ? std::vector<QString>{} : std::vector<QString>{Msg(MSG_NV_AREA_TOO_SMALL)});
        EXPECT_EQ(g_LogoList.Rows(), c.accepted ? 10 : 9);
        EXPECT_EQ(g_nTotalImageBytes, c.total);
        EXPECT_EQ(FindControl<QLineEdit>(page, IDC_IMAGE_TOTAL_SIZE)->text(), QString::fromLatin1(c.sizeText));
        EXPECT_EQ(g_LogoList.m_strSizeText, QString::fromLatin1(c.sizeText));
    }
}

TEST(Advanced, ValuesArePublishedWhenThePageIsLeft)
{
    LogoRig rig(RigLink::Serial);
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage5Setup>()));
    auto* page = rig.Find<CPage5Setup>();
    auto* slider = FindControl<QSlider>(page, IDC_SETUP_SLIDER);
    slider->setValue(200);
    page->OnHScroll();
    EXPECT_EQ(FindControl<QLineEdit>(page, IDC_SETUP_THRESHOLD)->text(), QStringLiteral("200"));
    // A typed 300 is out of range: the slider stays at 200 and the page member falls back to 128.
    TypeInto(page, IDC_SETUP_THRESHOLD, QStringLiteral("300"));
    EXPECT_EQ(slider->value(), 200);
    EXPECT_EQ(page->m_nThreshold, 128);
    TypeInto(page, IDC_SETUP_THRESHOLD, QStringLiteral("90"));
    TypeInto(page, IDC_MAX_DOTS, QStringLiteral("300"));
    FindControl<QCheckBox>(page, IDC_STAR_EMULATION)->click();
    // Ticking Star emulation changes nothing global until the page is left.
    EXPECT_FALSE(g_bStarEmulation);

    // A width out of range keeps the user on the page.
    TypeInto(page, IDC_MAX_DOTS, QStringLiteral("600"));
    // Going to another page fails while the width is 600, shows the 1 to 512 message, and keeps
    // the published width at 512.
    EXPECT_FALSE(rig.Go(0));
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{QStringLiteral("Please enter an integer between 1 and 512.")}));
    EXPECT_EQ(g_nMaxPrintDots, 512);
    TypeInto(page, IDC_MAX_DOTS, QStringLiteral("300"));
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage2Preview>()));
    // Leaving with valid values publishes the width, the typed threshold 90 and Star emulation
    // together.
    EXPECT_EQ(g_nMaxPrintDots, 300);
    EXPECT_EQ(g_nThreshold, 90);
    EXPECT_TRUE(g_bStarEmulation);
    // The preview shows the threshold of the Advanced page...
    EXPECT_EQ(FindControl<QLineEdit>(rig.Find<CPage2Preview>(), IDC_THRESHOLD)->text(), QStringLiteral("90"));
    // ...and one applied there shows on the Advanced page.
    TypeInto(rig.Find<CPage2Preview>(), IDC_THRESHOLD, QStringLiteral("64"));
    // Applying on the Preview page writes the shared threshold, which the Advanced page reloads
    // into both its edit and its slider when shown again.
    rig.Find<CPage2Preview>()->OnApplyThreshold();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage5Setup>()));
    EXPECT_EQ(FindControl<QLineEdit>(page, IDC_SETUP_THRESHOLD)->text(), QStringLiteral("64"));
    EXPECT_EQ(slider->value(), 64);
}

TEST(Advanced, PrintToFileOutlivesTheSheet)
{
    LogoRig rig(RigLink::Serial);
    // The zero-delay timer runs once the modal sheet's event loop is running inside RunLogoTool.
    // The ASSERTs inside it return only from the lambda.
    QTimer::singleShot(0, [] {
        auto* sheet = dynamic_cast<CMyProperty*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->GetPageCount(), 5);
        QStringList tabs;
        for (int i = 0; i < 5; ++i)
            tabs << sheet->GetPage(i)->Caption();
        // "&&" is how Qt writes a literal ampersand in a caption that could otherwise take a
        // mnemonic.
        EXPECT_EQ(tabs, (QStringList{"Select Image", "Preview Image", "Upload Image", "Print && Setup", "Advanced"}));
        sheet->SetActivePage(4);
        FindControl<QCheckBox>(sheet->GetPage(4), IDC_PRINT_TO_FILE)->click();
        // Accepting the sheet with the box on leaves the port name as "FILE" after the tool
        // returns.
        sheet->accept();
    });
    RunLogoTool(nullptr);
    EXPECT_EQ(g_Ports.m_strPort, QStringLiteral("FILE"));
    // The next sheet starts with the box clear and still writes into files.
    rig.OpenSheet();
    ASSERT_TRUE(rig.Go(rig.IndexOf<CPage5Setup>()));
    // A new sheet shows the box clear, yet output still goes to files, because the page's saved
    // copy of the ports already holds "FILE".
    EXPECT_FALSE(FindControl<QCheckBox>(rig.Find<CPage5Setup>(), IDC_PRINT_TO_FILE)->isChecked());
    EXPECT_TRUE(LogoWritesToFile(g_Ports));
    EXPECT_EQ(rig.Find<CPage5Setup>()->m_PortsCopy.m_strPort, QStringLiteral("FILE"));
}
