// The view's status text and the reasons of export, video and textures in
// English: the numbers and names stay where the English puts them, and the
// status blocks take no more room over the view than the Japanese ones.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTranslator>
#include <cstring>

#include "export/gltf_export.h"
#include "model/motion.h"
#include "platform/d3d/d3dx_font.h"
#include "platform/d3d/texture_decode.h"
#include "playback/anime.h"
#include "platform/os/tr_text.h"
#include "platform/win/sjis.h"
#include "platform/win/translations.h"
#include "qt_app_environment.h"
#include "render/frame.h"
#include "render/view_state.h"
#include "video/video.h"

KAV_QT_TEST_APPLICATION(false);

namespace {

// The status font, keeping each block's text (UTF-8 again) instead of drawing it.
class RecordingFont final : public ID3DXFont {
public:
    QStringList texts;
    DWORD Release() override { return 0; }
    int DrawTextA(void*, const char* text, int count, const RECT*, DWORD, D3DCOLOR) override {
        texts << SjisToQString(count < 0 ? std::string_view(text) : std::string_view(text, size_t(count)));
        return 16;
    }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }
};

// The width of a block's widest line in the status font (16 pixels, as the shell makes it).
int Width(const QString& block) {
    QFont f(QStringLiteral("IPAGothic"));
    f.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
    f.setPixelSize(16);
    const QFontMetrics fm(f);
    int widest = 0;
    for (const QString& line : block.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

class ViewEnglish : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&part_, 0, sizeof part_);
        std::strcpy(part_.Name, "arm");
        part_.vWorldPos = {1.5f, -2.25f, 0.0f};
        data_ = {};
        data_.AnimeFrame = 0.5f;
        data_.PlayNo = 7;
        data_.Playing = 1;
        savedGet_ = pGet, savedFont_ = lpFont;
        pGet = &part_, lpFont = &font_;
        No = 3, Btflg = 2, SongHasBeat = true, ViewWidth = kViewWidth;
    }
    void TearDown() override {
        pGet = savedGet_, lpFont = savedFont_;
        Btflg = 0, SongHasBeat = false, No = 0;
        SetTranslateFunction(nullptr);
        QCoreApplication::removeTranslator(&english_);
    }
    void English() {
        ASSERT_TRUE(english_.load(QStringLiteral("kavelin_en"), QStringLiteral(KAV_TRANSLATIONS_DIR)))
            << "the catalogue is built by the target kav_translations";
        QCoreApplication::installTranslator(&english_);
        SetTranslateFunction([](const char* context, const char* text) {
            return QCoreApplication::translate(context, text).toStdString();
        });
    }
    QStringList Status() {
        font_.texts.clear();
        Debug(&data_);
        return font_.texts;
    }

    MOTIONOBJ part_;
    _MOTIONDATA data_;
    RecordingFont font_;
    QTranslator english_;
    MOTIONOBJ* savedGet_ = nullptr;
    ID3DXFont* savedFont_ = nullptr;
};

TEST_F(ViewEnglish, TheStatusTextIsEnglishAndNoWiderThanTheJapanese) {
    const QStringList japanese = Status();
    ASSERT_EQ(japanese.size(), 5);
    EXPECT_EQ(japanese[0], QStringLiteral("保存番号[  3],AnimeFrame[0.500]"));
    ASSERT_NO_FATAL_FAILURE(English());
    const QStringList english = Status();
    EXPECT_EQ(english, (QStringList{QStringLiteral("Slot[  3],AnimeFrame[0.500]"),
                                    QStringLiteral("Current part[arm]"), QStringLiteral("Playing slot[ 7]"),
                                    QStringLiteral("Part coordinates\nX[1.5000000000]\nY[-2.2500000000]\n"
                                                   "Z[0.0000000000]\n"),
                                    QStringLiteral("Playing at common speed: off the beat")}));
    // The coordinates keep to the 180 pixels at the view's right edge; the
    // blocks on the left take no more of the view than the Japanese did.
    ASSERT_EQ(english.size(), japanese.size());
    EXPECT_LE(Width(english[3]), 180);
    for (int i = 0; i < english.size(); ++i)
        EXPECT_LE(Width(english[i]), Width(japanese[i])) << english[i].toStdString();
}

TEST_F(ViewEnglish, ReasonsOfExportVideoAndTexturesAreEnglishWithTheirNumbers) {
    ASSERT_NO_FATAL_FAILURE(English());
    EXPECT_EQ(ExportRangeRefusal(5, 2), QStringLiteral("The end of the range (2) is before its start (5)."));

    VideoFormat format;
    QString why;
    EXPECT_FALSE(VideoFormatFor(QStringLiteral("/tmp/dance.avi"), &format, &why));
    EXPECT_EQ(why,
              QStringLiteral(
                  "/tmp/dance.avi: the formats are .mp4, .webm, .gif and numbered PNG files (folder/)."));

    // A DDS header saying 70000 × 2 pixels, over the side's limit.
    unsigned char dds[128] = {'D', 'D', 'S', ' ', 124};
    dds[12] = 2;                                  // height
    dds[16] = 0x70, dds[17] = 0x11, dds[18] = 1;  // width 70000
    dds[76] = 32;
    texture::Rgba picture;
    std::string reason;
    EXPECT_FALSE(texture::DecodeDds(dds, sizeof dds, &picture, &reason));
    EXPECT_EQ(reason, "The DDS size 70000 × 2 is over the limit (" + std::to_string(texture::kMaxSide) +
                          " per side, " + std::to_string(texture::kMaxPixels) + " pixels)");
    // Memory running out is still told apart in English.
    std::string noMemory = KavTr("TextureDecode", texture::kNoMemory);
    EXPECT_TRUE(texture::IsNoMemory(noMemory));
    EXPECT_EQ(noMemory, "Not enough memory to read it");
}

}  // namespace
