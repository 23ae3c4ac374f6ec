/*
 * Checks that an image list loaded from a form layout cuts its picture strip into square frames,
 * that bad layout properties fail naming the file and line, and how icons are shared, copied and
 * reported when they change. The fixture tests wrap the given property lines in a two-object
 * layout, load it into a fresh form and look the list up by name. The plain tests use a list with
 * no owner.
 */
#include "base/exception.h"
#include "layout/layout_reader.h"
#include "ui/application.h"
#include "ui/forms.h"
#include "ui/icons.h"
#include "ui/img_list.h"
#include "ui/layout_loader.h"
#include "ui/qt/icon_image.h"

#include <QColor>
#include <QImage>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Builds a filled picture of any size, so a test can feed the list a picture larger than its
// frames and tell pictures apart by colour.
std::shared_ptr<TIconHandle> Picture(int Width, int Height, QColor Colour) {
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(Colour);
    return std::make_shared<TIconHandle>(TIconHandle{image});
}

class ImageListTest : public testing::Test {
protected:
    TImageList* Load(const std::string& Properties) {
        std::string text = "object Form1: TForm\n"
                           "  object Frames: TImageList\n" +
                           Properties +
                           "  end\n"
                           "end\n";
        LoadFormLayout(Form.get(), ReadLayout(text, "frames.layout"), "frames.layout");
        return dynamic_cast<TImageList*>(Form->FindComponent("Frames"));
    }

    std::unique_ptr<TForm> Form = std::make_unique<TForm>(Application);
};

// The strip is 64x16, so frame i must equal the 16x16 square starting at x = i * 16. Only three
// frames exist because ImageCount is 3, and the last check shows the alpha channel survives
// loading.
TEST_F(ImageListTest, AStripBecomesItsFramesWithTheirTransparency) {
    TImageList* list = Load("    AllocBy = 3\n"
                            "    Bitmap = 'tray_frames.png'\n"
                            "    ImageCount = 3\n");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->AllocBy(), 3);
    ASSERT_EQ(list->Count(), 3);

    QImage strip = QImage(":/pictures/tray_frames.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(strip.size(), QSize(64, 16));
    TIcon frame;
    for (int i = 0; i < 3; ++i) {
        list->GetIcon(i, &frame);
        ASSERT_FALSE(frame.Empty());
        EXPECT_EQ(frame.Handle()->Image, strip.copy(i * 16, 0, 16, 16)) << "frame " << i;
    }
    list->GetIcon(0, &frame);
    EXPECT_TRUE(frame.Handle()->Image.hasAlphaChannel());
}

// With no ImageCount, a 64-pixel strip of 16-pixel frames gives 4.
TEST_F(ImageListTest, WithoutImageCountEveryPlaceOfTheStripCounts) {
    TImageList* list = Load("    Bitmap = 'tray_frames.png'\n");
    EXPECT_EQ(list->Count(), 4);
}

struct BadCase {
    const char* Name;
    const char* Properties;
    const char* Expected;
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const BadCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class BadImageListTest : public ImageListTest, public testing::WithParamInterface<BadCase> {};

// Only ELayoutError is caught, so a successful load or any other exception fails the test.
TEST_P(BadImageListTest, FailsNamingTheLine) {
    try {
        Load(GetParam().Properties);
        FAIL() << "loaded";
    } catch (const ELayoutError& E) {
        EXPECT_THAT(E.Message(), testing::HasSubstr(GetParam().Expected));
    }
}

// A count of 5 exceeds the strip's four frames, while a count with no strip has a limit of 0. The
// lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadImageListTest,
    testing::Values(
        BadCase{"MissingPicture", "    Bitmap = 'none.png'\n", "frames.layout:3: no picture"},
        BadCase{"NotAPicture", "    Bitmap = ''\n", "frames.layout:3: no picture"},
        BadCase{"MoreImagesThanTheStripHolds",
                "    Bitmap = 'tray_frames.png'\n    ImageCount = 5\n",
                "frames.layout:4: 'ImageCount' must be between 0 and the 4"},
        BadCase{"ImageCountWithoutBitmap", "    ImageCount = 1\n",
                "frames.layout:3: 'ImageCount' must be between 0 and the 0"},
        BadCase{"NegativeImageCount", "    Bitmap = 'tray_frames.png'\n    ImageCount = -1\n",
                "frames.layout:4:"},
        BadCase{"NoAllocBy", "    AllocBy = 0\n", "frames.layout:3: 'AllocBy' must be 1 or more"}),
    [](const testing::TestParamInfo<BadCase>& Info) { return Info.param.Name; });

// AddIcon returns the new index, or -1 without adding for a null or empty icon, so index 1 is
// already out of range. Each GetIcon call gives a new handle, scaled from the 32x32 source to the
// list's 16x16 size. Negative or past-the-end indices leave the target empty.
TEST(ImageList, GetIconMakesANewPictureAndNoneOutOfRange) {
    TImageList list(nullptr);
    TIcon icon;
    icon.SetHandle(Picture(32, 32, Qt::red));
    EXPECT_EQ(list.AddIcon(&icon), 0);
    EXPECT_EQ(list.AddIcon(nullptr), -1);
    TIcon empty;
    EXPECT_EQ(list.AddIcon(&empty), -1);

    TIcon first;
    TIcon second;
    list.GetIcon(0, &first);
    list.GetIcon(0, &second);
    ASSERT_FALSE(first.Empty());
    EXPECT_NE(first.Handle(), second.Handle());
    EXPECT_EQ(first.Handle()->Image.size(), QSize(16, 16)); // sized to the list
    EXPECT_EQ(first.Handle()->Image.pixelColor(8, 8), QColor(Qt::red));

    for (int index : {-1, 1, 1000}) {
        list.GetIcon(index, &first);
        EXPECT_TRUE(first.Empty()) << index;
    }
}

// Images() hands out a shared store, which keeps the pictures readable after the list is
// destroyed.
TEST(ImageList, ItsPicturesOutliveTheList) {
    auto list = std::make_unique<TImageList>(nullptr);
    TIcon icon;
    icon.SetHandle(Picture(16, 16, Qt::blue));
    list->AddIcon(&icon);
    std::shared_ptr<TImageStore> images = list->Images();
    list.reset();
    ASSERT_EQ(images->Count(), 1);
    images->GetIcon(0, &icon);
    EXPECT_EQ(icon.Handle()->Image.pixelColor(0, 0), QColor(Qt::blue));
}

// Assign shares the handle and ReleaseHandle empties the icon. Setting null on an already empty
// icon still counts as a change, but a failed resource load does not.
TEST(Icon, EveryChangeIsReported) {
    TIcon icon;
    int changes = 0;
    icon.OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &icon);
        ++changes;
    };
    TIcon source;
    source.SetHandle(Picture(16, 16, Qt::green));

    icon.Assign(&source);
    EXPECT_EQ(icon.Handle(), source.Handle()); // shared, not copied
    EXPECT_EQ(changes, 1);
    std::shared_ptr<TIconHandle> released = icon.ReleaseHandle();
    EXPECT_EQ(released.get(), source.Handle());
    EXPECT_TRUE(icon.Empty());
    EXPECT_EQ(changes, 2);
    icon.SetHandle(nullptr);
    EXPECT_EQ(changes, 3);

    EXPECT_FALSE(icon.LoadFromResourceName("none.png"));
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(icon.LoadFromResourceName("tray_icon.png"));
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(icon.Handle()->Image.size(), QSize(16, 16));
}

} // namespace
