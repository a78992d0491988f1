// The editor's "書き出し" menu: where it sits, and that "glTF 2.0 (.glb)…" and
// "Webページ…" write the open choreography for the range typed, leaving the
// document as it was.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "app/main_window.h"
#include "export/gltf_export.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "render/toon.h"
#include "render/view_state.h"
#include "render/mod_load.h"
#include "platform/win/menu_resource.h"
#include "platform/win/paths.h"
#include "qt_app_environment.h"
#include "recorders.h"

namespace {

KAV_QT_TEST_APPLICATION(false);

// Answers the file dialog and the range question, and records both.
class ExportPrompter : public ScriptedPrompter {
public:
    // An empty file makes the file question answer "cancel", and an empty range makes the range
    // question answer "cancel".
    QString file, range;
    FileQuestion asked;
    QString rangeShown;
    FileAnswer AskFile(const FileQuestion& q) override {
        asked = q;
        return {!file.isEmpty(), file, 0};
    }
    bool AskText(const QString&, QString* text) override {
        // Keeps the prefilled text so a test can check what was offered.
        rangeShown = *text;
        if (range.isEmpty()) return false;
        *text = range;
        return true;
    }
};

class ExportMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // The command handlers work on the global window and document, so both are set up here and
        // released in TearDown.
        window.setMenuBar(LoadMainMenu(&window));
        g_hwnd = &window;
        GameInit(&Cha);
        // The open file's directory and name decide the default export names.
        std::strcpy(CurrentPath, KAV_SOURCE_DIR "/samples");
        std::strcpy(FileName, "demo.mod");
        ASSERT_EQ(ReadModFile(QStringLiteral(KAV_SOURCE_DIR "/samples/demo.mod"), &Cha).error,
                  ModLoadError::None);
        No = 7;
        DataLoad(Cha.pTop, Cha.pTop);
    }
    void TearDown() override {
        FreeTree(&Cha, nullptr, nullptr);
        g_hwnd = nullptr;
    }
    // Everything of the document that a save or the view shows.
    std::string State() {
        std::string s = ModEncode(&Cha, Cha.pTop);
        for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) {
            s.append(reinterpret_cast<const char*>(&p->mRot), sizeof p->mRot);
            s.append(reinterpret_cast<const char*>(&p->vOffset), sizeof p->vOffset);
        }
        return s;
    }
    QMainWindow window;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(ExportMenu, SitsAfterTheCameraMenuWithItsEntry) {
    const QList<QAction*> menus = window.menuBar()->actions();
    int camera = -1;
    for (int i = 0; i < menus.size(); ++i)
        if (menus[i]->text() == QStringLiteral("カメラ視点")) camera = i;
    ASSERT_GE(camera, 0);
    // The camera track's own menu comes between the view's cameras and the exports.
    ASSERT_LT(camera + 2, menus.size());
    EXPECT_EQ(menus[camera + 1]->text(), QStringLiteral("カメラ"));
    EXPECT_EQ(menus[camera + 2]->text(), QStringLiteral("書き出し"));
    // glTF first; other kinds of export may follow it.
    const QList<QAction*> entries = menus[camera + 2]->menu()->actions();
    ASSERT_GE(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("glTF 2.0 (.glb)…"));
    // The entry must be wired to the export command's id, not just carry the right label.
    EXPECT_EQ(entries[0]->property("commandId").toInt(), int(IDM_EXPORT_GLTF));
}

TEST_F(ExportMenu, WritesTheRangeTypedAndLeavesTheDocumentAsItWas) {
    ExportPrompter prompter;
    prompter.file = dir.filePath(QStringLiteral("dance.glb"));
    prompter.range = QStringLiteral("3-5");
    const std::string before = State();
    OnCommand(&window, IDM_EXPORT_GLTF);
    EXPECT_EQ(State(), before);
    // Prefilled: the demo's stored slots, named after the open file.
    EXPECT_EQ(prompter.rangeShown, QStringLiteral("0-7"));
    EXPECT_TRUE(prompter.asked.save);
    EXPECT_TRUE(prompter.asked.startFile.endsWith(QStringLiteral("demo.glb")))
        << prompter.asked.startFile.toStdString();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("書き出しました")))
        << prompter.shown[0].text.toStdString();

    tinygltf::Model m;
    std::string err, warn;
    ASSERT_TRUE(tinygltf::TinyGLTF().LoadBinaryFromFile(&m, &err, &warn, prompter.file.toStdString())) << err;
    ASSERT_EQ(m.animations.size(), 1u);
    EXPECT_EQ(m.animations[0].name, "demo");
    // Range 3-5 gives three keyframe times.
    EXPECT_EQ(m.accessors[size_t(m.animations[0].samplers[0].input)].count, 3u);
    // One glTF node per part of the figure.
    EXPECT_EQ(m.nodes.size(), size_t(CountParts(Cha.pTop)));
}

TEST_F(ExportMenu, AWrongRangeOrACancelWritesNothing) {
    const struct {
        const char* range;
        const char* message;  // part of the one notice, or null for none
    } cases[] = {
        {"", nullptr}, {"three to five", "始めと終わり"}, {"5-3", "より前"}, {"0-250", "0 から 199"}};
    for (const auto& c : cases) {
        ExportPrompter prompter;
        prompter.file = dir.filePath(QStringLiteral("dance.glb"));
        prompter.range = QString::fromUtf8(c.range);
        OnCommand(&window, IDM_EXPORT_GLTF);
        // No file may appear for any of these answers.
        EXPECT_FALSE(QFile::exists(prompter.file)) << c.range;
        if (!c.message) {
            EXPECT_TRUE(prompter.shown.empty()) << c.range;
            continue;
        }
        ASSERT_EQ(prompter.shown.size(), 1u) << c.range;
        EXPECT_TRUE(prompter.shown[0].text.contains(QString::fromUtf8(c.message)))
            << prompter.shown[0].text.toStdString();
    }
}

TEST_F(ExportMenu, MeshesFoundByTheTrailingPartOfAWindowsPathAreNamedInTheNotice) {
    MOTIONOBJ* part = Cha.pTop;
    while (part && !part->XName[0]) part = NextInWalk(part, Cha.pTop);
    ASSERT_NE(part, nullptr);
    std::string name = part->XName;
    // Drops a leading dot-backslash, then puts the name under an absolute Windows path. The length
    // check keeps strcpy inside XName.
    if (name.rfind(".\\", 0) == 0) name.erase(0, 2);
    name = "D:\\Users\\me\\dance\\" + name;
    ASSERT_LT(name.size(), sizeof part->XName);
    std::strcpy(part->XName, name.c_str());

    ExportPrompter prompter;
    prompter.file = dir.filePath(QStringLiteral("dance.glb"));
    prompter.range = QStringLiteral("0-1");
    OnCommand(&window, IDM_EXPORT_GLTF);
    ASSERT_EQ(prompter.shown.size(), 1u);
    const QString text = prompter.shown[0].text;
    EXPECT_TRUE(text.contains(
        QStringLiteral("次のファイルは Windows の絶対パスから、末尾が一致する場所で見つけました:\n") +
        QString::fromStdString(name) + QStringLiteral(" → ")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("見つかりません"))) << text.toStdString();
    // The export resolves the path for itself and must leave the part's stored name as it was.
    EXPECT_EQ(part->XName, name);
}

TEST_F(ExportMenu, TheWebPageHoldsTheRangeTypedAndTheDocumentsSong) {
    const QString song = dir.filePath(QStringLiteral("song.wav"));
    // The song is generated by ffmpeg, so the test needs ffmpeg on the PATH and a zero exit
    // status.
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                 QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                 QStringLiteral("-i"), QStringLiteral("sine=duration=3"), song}),
              0);
    MusicSettings music;
    music.path = song;
    music.offset = 0.5;
    SetDocumentMusic(music);
    // The view as it is now: turned, nearer, toon shading on the dark ramp.
    const float keepYaw = CameraY, keepDistance = Mz;
    const int32_t keepToon = TOONflg;
    CameraY = 90.0f;
    Mz = -6.0f;
    TOONflg = 1;
    OnCommand(&window, IDM_SHADE_DARK);
    // A camera track on the figure: the page takes a shot per step, posing the
    // document to find the figure and leaving it as it was.
    CameraTrack track;
    track.keys.push_back(CameraKey{});
    track.keys[0].anchor = CameraAnchor::Figure;
    SetDocumentCameraTrack(track);
    ExportPrompter prompter;
    // Given no extension, the page is written under this name with ".html" added.
    prompter.file = dir.filePath(QStringLiteral("dance"));
    prompter.range = QStringLiteral("3-5");
    const std::string before = State();
    OnCommand(&window, IDM_EXPORT_WEB_PAGE);
    // Music, camera track, view globals and shading are restored before any assertion, so a
    // failure cannot leak them into later tests.
    SetDocumentMusic(MusicSettings{});
    SetDocumentCameraTrack(CameraTrack{});
    CameraY = keepYaw, Mz = keepDistance, TOONflg = keepToon;
    OnCommand(&window, IDM_SHADE_NORMAL);
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(prompter.asked.startFile.endsWith(QStringLiteral("demo.html")))
        << prompter.asked.startFile.toStdString();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("書き出しました")))
        << prompter.shown[0].text.toStdString();

    QFile page(prompter.file + QStringLiteral(".html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    const QByteArray open = "<script id=\"kavelin-data\" type=\"application/json\">";
    // Cuts out the JSON between the data script tag and the next closing script tag.
    const qsizetype at = html.indexOf(open) + open.size();
    const QJsonObject data =
        QJsonDocument::fromJson(html.mid(at, html.indexOf("</script>", at) - at)).object();
    // Range 3-5 plays the steps of the speeds of slots 4 and 5. The duration is those steps times
    // the step length.
    const int64_t steps =
        PlaybackSteps(Cha.Speed[4], kExportMaxSteps) + PlaybackSteps(Cha.Speed[5], kExportMaxSteps);
    EXPECT_DOUBLE_EQ(data[QStringLiteral("duration")].toDouble(), double(steps) * kExportStepSeconds);
    EXPECT_FALSE(data[QStringLiteral("audio")].toString().isEmpty()) << "the document's song is missing";
    const QJsonObject camera = data[QStringLiteral("camera")].toObject();
    EXPECT_EQ(camera[QStringLiteral("yaw")].toDouble(), 90.0);
    EXPECT_EQ(camera[QStringLiteral("distance")].toDouble(), -6.0);
    // One shot for each step plus the starting one, each made of eight 4-byte values.
    EXPECT_EQ(QByteArray::fromBase64(data[QStringLiteral("track")].toString().toLatin1()).size(),
              (steps + 1) * 8 * 4)
        << "not every step's shot of the document's camera track";
    // The dark ramp's lit band, then its two shades (effect/effect3.bmp).
    const QImage ramp = QImage::fromData(QByteArray::fromBase64(
        data[QStringLiteral("toon")].toObject()[QStringLiteral("ramp")].toString().toLatin1()));
    ASSERT_FALSE(ramp.isNull()) << "no toon ramp in the page";
    EXPECT_EQ(qRed(ramp.pixel(ramp.width() - 1, 0)), 64);
}
