// The document's song settings: saved beside the .mod in its companion file
// as one save with it and opened again with the choreography, a broken
// companion or a missing song told once while the rest opens, undo steps for
// the settings and for fitting slots to the beat, the ranges that play on the
// beat and the status note of a range that does not.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "files/companion.h"
#include "files/mod_images.h"
#include "files/recorders.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "panels/panel_prompter.h"
#include "panels/pages.h"
#include "platform/win/paths.h"
#include "playback/anime.h"
#include "playback/segment_steps.h"
#include "render/frame.h"
#include "render/view_state.h"
#include "ui/history.h"

namespace {

using Ranges = std::vector<std::pair<int, int>>;

class MusicDoc : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();
    QString root;
    PanelPrompter prompter;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = QFileInfo(dir.path()).canonicalFilePath();
        QDir::setCurrent(root);
        RememberStartDirectory();
        {
            // No document, no companion kept from an earlier test.
            FreshDocument fresh;
            NewDocument(&Cha);
        }
        ClearHistory();
    }
    void TearDown() override {
        ClearHistory();
        SetDocumentMusic(MusicSettings{});
        QDir::setCurrent(oldCwd);
    }
    QString Path(const char* name) const { return root + QLatin1Char('/') + QString::fromUtf8(name); }
    static void Choose(const char* name) {
        std::memset(FileName, 0, sizeof FileName);
        std::strcpy(FileName, name);
    }
    static QByteArray Read(const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QStringList Files() { return QDir().entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    static QStringList Names(std::initializer_list<const char*> names) {
        QStringList l;
        for (const char* n : names) l << QString::fromUtf8(n);
        return l;
    }
    // A song with a tempo, two fitted ranges and every value off its default.
    MusicSettings Song(const QString& path) const {
        MusicSettings m;
        m.path = path;
        m.offset = -0.25;
        m.volume = 0.5;
        m.muted = true;
        m.hasGrid = true;
        m.grid.bpm = 128.5;
        m.grid.firstBeat = 0.12;
        m.fitted = {{0, 8}, {12, 20}};
        m.beatsPerBar = 3;
        m.barBeat = 1;
        m.confidence = 0.5;
        m.sections = {{0, 10, "A"}, {10, 20.5, "B"}};
        m.markers = {{1.5, QStringLiteral("サビ")}};
        return m;
    }
};

TEST_F(MusicDoc, SettingsSaveBesideTheModAndOpenWithItKeepingUnknownKeys) {
    FreshDocument doc;
    Write(Path("songs/track.mp3"), "song");
    Choose("dance.mod");
    FileSave(&Cha, doc.root(), doc.root());
    EXPECT_EQ(Files(), Names({"dance.mod"})) << "no song, no companion: none is written";

    // A companion of a newer editor: its keys survive the edits and the save.
    Write(Path("dance.dance"), R"({"format": "kavelin-dance", "version": 1, "zeta": [1, 2],
        "music": {"path": "songs/track.mp3", "cue": "サビ"}})");
    FileLoad(&Cha, doc.root(), doc.root());
    EXPECT_EQ(DocumentMusic().path, Path("songs/track.mp3"));
    const MusicSettings song = Song(Path("songs/track.mp3"));
    ChangeDocumentMusic(QStringLiteral("曲"), song);
    EXPECT_FALSE(HistoryIsClean());
    prompter.shown.clear();
    FileSave(&Cha, doc.root(), doc.root());
    EXPECT_TRUE(HistoryIsClean());
    ASSERT_EQ(prompter.shown.size(), 1u);
    const QByteArray saved = Read(Path("dance.dance"));
    for (const char* part :
         {"\"path\": \"songs/track.mp3\"", "\"offset\": -0.25", "\"volume\": 0.5", "\"muted\": true",
          "\"bpm\": 128.5", "\"firstBeat\": 0.12", "\"cue\": \"サビ\"", "\"zeta\": [", "\"fitted\": [",
          "\"beatsPerBar\": 3", "\"barBeat\": 1", "\"confidence\": 0.5", "\"sections\": [", "\"markers\": ["})
        EXPECT_TRUE(saved.contains(part)) << part << "\n" << saved.toStdString();

    SetDocumentMusic(MusicSettings{});
    prompter.shown.clear();
    FileLoad(&Cha, doc.root(), doc.root());
    EXPECT_EQ(prompter.shown.size(), 1u) << "only the notice of the load";
    EXPECT_TRUE(DocumentMusic() == song);
    EXPECT_TRUE(HistoryIsClean());

    // Saved as into another folder: a song outside it is stored absolute.
    QDir().mkpath(Path("elsewhere"));
    Choose("elsewhere/copy.mod");
    FileSave(&Cha, doc.root(), doc.root());
    EXPECT_TRUE(Read(Path("elsewhere/copy.dance"))
                    .contains(QStringLiteral("\"path\": \"%1\"").arg(Path("songs/track.mp3")).toUtf8()));
    EXPECT_TRUE(Read(Path("elsewhere/copy.dance")).contains("\"zeta\""));
    // A new character has no song; a save as over a file whose companion
    // names another song leaves none behind.
    NewDocument(&Cha);
    EXPECT_FALSE(DocumentMusic().HasSong());
    Choose("dance.mod");
    FileSave(&Cha, Cha.pTop, Cha.pTop);
    Companion back;
    const QByteArray over = Read(Path("dance.dance"));
    ASSERT_TRUE(ReadCompanion(std::string_view(over.data(), size_t(over.size())), &back, nullptr));
    EXPECT_FALSE(back.music);
}

// Bars, sections and markers a companion holds are the document's once it is
// opened, and a save writes them back as they came.
TEST_F(MusicDoc, BarsSectionsAndMarkersOpenAndSaveAgain) {
    FreshDocument doc;
    Write(Path("track.ogg"), "song");
    Choose("dance.mod");
    FileSave(&Cha, doc.root(), doc.root());
    const QByteArray music = R"("music": {"path": "track.ogg", "bpm": 120, "beatsPerBar": 4, "barBeat": 3,
        "confidence": 0.25, "sections": [{"start": 0, "end": 8, "label": "A"}, {"start": 8, "end": 16,
        "label": "サビ"}], "markers": [{"time": 9.5, "name": "歌い出し"}, {"time": 2, "name": ""}]})";
    Write(Path("dance.dance"), R"({"format": "kavelin-dance", "version": 1, )" + music + "}");
    FileLoad(&Cha, doc.root(), doc.root());
    const MusicSettings& opened = DocumentMusic();
    EXPECT_EQ(opened.beatsPerBar, 4);
    EXPECT_EQ(opened.barBeat, 3);
    EXPECT_EQ(opened.confidence, 0.25);
    const std::vector<MusicSection> sections = {{0, 8, "A"}, {8, 16, "サビ"}};
    EXPECT_EQ(opened.sections, sections);
    const std::vector<SongMarker> markers = {{2, QString()}, {9.5, QStringLiteral("歌い出し")}};
    EXPECT_EQ(opened.markers, markers);

    FileSave(&Cha, doc.root(), doc.root());
    const QByteArray saved = Read(Path("dance.dance"));
    Companion back, before;
    ASSERT_TRUE(ReadCompanion(std::string_view(saved.data(), size_t(saved.size())), &back, nullptr));
    ASSERT_TRUE(ReadCompanion(R"({"format": "kavelin-dance", "version": 1, )" + music.toStdString() + "}",
                              &before, nullptr));
    ASSERT_TRUE(back.music);
    EXPECT_EQ(back.music->beatsPerBar, before.music->beatsPerBar);
    EXPECT_EQ(back.music->barBeat, before.music->barBeat);
    EXPECT_EQ(back.music->confidence, before.music->confidence);
    EXPECT_EQ(back.music->sections, before.music->sections);
    EXPECT_EQ(back.music->markers, before.music->markers);
    EXPECT_TRUE(back.music->unknown.empty()) << "read as this version's own keys, not kept as unknown ones";
}

// What cannot be read is left out with one notice that says what and why; the
// choreography opens all the same.
TEST_F(MusicDoc, BrokenCompanionOrMissingSongOpensTheRestWithOneNotice) {
    FreshDocument doc;
    Choose("dance.mod");
    FileSave(&Cha, doc.root(), doc.root());
    const struct Case {
        const char* name;
        QByteArray dance;  // null: a folder of that name
        const char* notice;
        bool keepsSong;
    } cases[] = {
        {"not JSON", "{\"format\": ", "dance.danceを読み込めないため、曲の設定", false},
        {"newer version", R"({"format": "kavelin-dance", "version": 9})", "新しい Kavelin", false},
        {"a folder", QByteArray(), "フォルダです", false},
        {"missing song",
         R"({"format": "kavelin-dance", "version": 1, "music": {"path": "gone.ogg", "bpm": 90}})",
         "gone.ogg\n曲のファイルが見つかりません。", true},
    };
    for (const Case& c : cases) {
        QFile::remove(Path("dance.dance"));
        QDir().rmdir(Path("dance.dance"));
        if (c.dance.isNull())
            QDir().mkdir(Path("dance.dance"));
        else
            Write(Path("dance.dance"), c.dance);
        SetDocumentMusic(Song(Path("before.ogg")));
        prompter.shown.clear();
        ASSERT_TRUE(LoadChosenFile(&Cha, false)) << c.name;
        ASSERT_EQ(prompter.shown.size(), 1u) << c.name;
        EXPECT_TRUE(prompter.shown[0].text.contains(QString::fromUtf8(c.notice)))
            << c.name << ": " << prompter.shown[0].text.toStdString();
        EXPECT_EQ(prompter.shown[0].caption, QStringLiteral("読込失敗"));
        EXPECT_EQ(DocumentMusic().path, c.keepsSong ? Path("gone.ogg") : QString()) << c.name;
        EXPECT_EQ(DocumentMusic().hasGrid, c.keepsSong) << c.name;
    }

    // The missing song is written back as it came; a broken companion is left
    // for the user to mend rather than replaced by an empty one.
    FileSave(&Cha, doc.root(), doc.root());
    EXPECT_TRUE(Read(Path("dance.dance")).contains("\"path\": \"gone.ogg\""));
    Write(Path("dance.dance"), "{broken");
    LoadChosenFile(&Cha, false);
    FileSave(&Cha, doc.root(), doc.root());
    EXPECT_EQ(Read(Path("dance.dance")), QByteArray("{broken"));
}

// A .mod saved apart from its companion (a save cut short between the two, or
// another program saving the .mod alone) opens with its settings and a notice
// that names the split; a pair saved together opens without one.
TEST_F(MusicDoc, AModSavedApartFromItsCompanionIsNamedOnOpen) {
    FreshDocument doc;
    Write(Path("track.ogg"), "song");
    SetDocumentMusic(Song(Path("track.ogg")));
    Choose("dance.mod");
    FileSave(&Cha, doc.root(), doc.root());
    ASSERT_TRUE(Read(Path("dance.dance")).contains("\"fnv1a64\""));
    prompter.shown.clear();
    ASSERT_TRUE(LoadChosenFile(&Cha, false));
    EXPECT_TRUE(prompter.shown.empty()) << prompter.shown[0].text.toStdString();

    QByteArray mod = Read(Path("dance.mod"));
    mod[259 + 76] = char(mod[259 + 76] ^ 1);  // slot 0's speed in the first record
    Write(Path("dance.mod"), mod);
    ASSERT_TRUE(LoadChosenFile(&Cha, false));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(
        QStringLiteral("dance.danceはdance.modと一緒に保存されたものではありません")))
        << prompter.shown[0].text.toStdString();
    EXPECT_TRUE(DocumentMusic() == Song(Path("track.ogg")));
    // Saving makes them a pair again.
    FileSave(&Cha, doc.root(), doc.root());
    prompter.shown.clear();
    ASSERT_TRUE(LoadChosenFile(&Cha, false));
    EXPECT_TRUE(prompter.shown.empty());
}

// A save that fails on either file replaces neither and leaves no temporary.
TEST_F(MusicDoc, FailedSaveOfEitherFileKeepsBothOldFiles) {
    FreshDocument doc;  // the root alone: 16,793 bytes
    const struct Case {
        const char* name;
        size_t padding;  // bytes of a key of a newer editor in the companion
        rlim_t limit;
    } cases[] = {
        {"the .mod fails", 0, 4096},
        {"the companion fails", 20000, 17000},
    };
    for (const Case& c : cases) {
        Choose("keep.mod");
        FileSave(&Cha, doc.root(), doc.root());
        Write(Path("keep.dance"), QByteArray(R"({"format": "kavelin-dance", "version": 1, "pad": ")") +
                                      QByteArray(qsizetype(c.padding), 'x') + "\"}");
        ASSERT_TRUE(LoadChosenFile(&Cha, false));
        SetDocumentMusic(Song(Path("song.ogg")));
        Cha.Speed[3] = 0.5f;  // the .mod differs from the one on disk
        const QByteArray oldMod = Read(Path("keep.mod")), oldDance = Read(Path("keep.dance"));

        prompter.shown.clear();
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = c.limit;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool ok = SaveChoreography(&Cha, doc.root(), QStringLiteral("keep.mod"), false);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_DFL);

        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(Read(Path("keep.mod")), oldMod) << c.name;
        EXPECT_EQ(Read(Path("keep.dance")), oldDance) << c.name;
        EXPECT_EQ(Files(), Names({"keep.dance", "keep.mod"})) << c.name;
        ASSERT_EQ(prompter.shown.size(), 1u) << c.name;
        EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("keep.modを保存できませんでした。\n")));
        EXPECT_EQ(prompter.shown[0].text.contains(QStringLiteral("keep.dance")), c.padding > 0) << c.name;
        Cha.Speed[3] = 0;
    }
}

TEST_F(MusicDoc, ChangesAreOneUndoStepEachAndMarkTheTitle) {
    FreshDocument doc;
    const MusicSettings a = Song(Path("a.ogg"));
    MusicSettings b = a;
    b.volume = 0.2;
    std::vector<std::pair<QString, QString>> heard;
    SetMusicListener([&](const MusicSettings& now, const MusicSettings& before) {
        heard.emplace_back(now.path, before.path);
    });
    ChangeDocumentMusic(QStringLiteral("曲を選ぶ"), a);
    ChangeDocumentMusic(QStringLiteral("音量"), b);
    ChangeDocumentMusic(QStringLiteral("音量"), b);  // no change, no step
    EXPECT_EQ(HistoryCount(), 2);
    EXPECT_EQ(UndoText(), QStringLiteral("音量"));
    EXPECT_FALSE(HistoryIsClean());
    UndoLastStep();
    EXPECT_TRUE(DocumentMusic() == a);
    UndoLastStep();
    EXPECT_FALSE(DocumentMusic().HasSong());
    EXPECT_TRUE(HistoryIsClean());
    RedoNextStep();
    RedoNextStep();
    EXPECT_TRUE(DocumentMusic() == b);
    EXPECT_FALSE(HistoryIsClean());
    EXPECT_EQ(heard.size(), 6u);
    SetMusicListener(nullptr);
}

TEST_F(MusicDoc, MarkersAreAddedAtTheCurrentPoseOrTheCursorRenamedAndRemovedEachAnUndoStep) {
    FreshDocument doc;
    for (int s = 0; s < kSlotCount; ++s) Cha.Speed[s] = 0.05f;  // 20 steps a segment
    Btflg = 3;
    MusicSettings m;
    m.path = Path("a.ogg");
    m.offset = 0.5;
    SetDocumentMusic(m);
    struct Step {
        const char* what;
        std::function<bool()> run;
        std::vector<std::pair<double, QString>> after;  // the markers
    };
    const QString m1 = QStringLiteral("マーカー 1"), m2 = QStringLiteral("マーカー 2");
    const Step steps[] = {
        {"add at slot 3",
         [] {
             No = 3;
             return AddMarkerCommand();
         },
         {{0.5 + 60 * 0.017, m1}}},
        {"add before it",
         [] {
             No = 1;
             return AddMarkerCommand();
         },
         {{0.5 + 20 * 0.017, m2}, {0.5 + 60 * 0.017, m1}}},
        {"rename",
         [&] {
             prompter.texts = {QStringLiteral(" サビ ")};
             return RenameMarkerCommand(1);
         },
         {{0.5 + 20 * 0.017, m2}, {0.5 + 60 * 0.017, QStringLiteral("サビ")}}},
        {"remove", [] { return RemoveMarkerCommand(0); }, {{0.5 + 60 * 0.017, QStringLiteral("サビ")}}},
        {"add at the time cursor, between poses",
         [] { return AddMarkerAtCommand(1.0); },
         {{1.0, m2}, {0.5 + 60 * 0.017, QStringLiteral("サビ")}}},
    };
    std::vector<MusicSettings> seen = {DocumentMusic()};
    for (const Step& s : steps) {
        ASSERT_TRUE(s.run()) << s.what;
        const auto& got = DocumentMusic().markers;
        ASSERT_EQ(got.size(), s.after.size()) << s.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].time, s.after[i].first, 1e-9) << s.what << " " << i;
            EXPECT_EQ(got[i].name, s.after[i].second) << s.what << " " << i;
        }
        seen.push_back(DocumentMusic());
    }
    // Answers that change nothing make no step; nor does a marker that is not there.
    const int steps0 = HistoryCount();
    prompter.texts = {QStringLiteral("  ")};
    EXPECT_FALSE(RenameMarkerCommand(1));
    prompter.texts = {QStringLiteral("サビ")};
    EXPECT_FALSE(RenameMarkerCommand(1));
    EXPECT_FALSE(RenameMarkerCommand(1));  // cancelled
    EXPECT_FALSE(RemoveMarkerCommand(5));
    EXPECT_EQ(HistoryCount(), steps0);
    for (int i = int(seen.size()) - 2; i >= 0; --i) {
        UndoLastStep();
        EXPECT_TRUE(DocumentMusic() == seen[size_t(i)]) << i;
    }
    // Without a song there is nowhere to put one.
    SetDocumentMusic({});
    EXPECT_FALSE(AddMarkerCommand());
    No = 0;
    Btflg = 0;
}

// Each edit of the bars or the sections is one undo step; an edit that would
// change nothing, or break the sections' order, makes none.
struct MusicEdit {
    const char* what;
    std::function<bool()> run;
    int beatsPerBar, barBeat;            // after it
    std::vector<MusicSection> sections;  // after it; empty: none changed
};

void CheckEdits(const MusicSettings& start, const std::vector<MusicEdit>& edits) {
    for (const MusicEdit& e : edits) {
        SCOPED_TRACE(e.what);
        ClearHistory();
        SetDocumentMusic(start);
        const bool changed = e.run();
        EXPECT_EQ(changed, !e.sections.empty());
        EXPECT_EQ(HistoryCount(), changed ? 1 : 0);
        if (!changed) {
            EXPECT_TRUE(DocumentMusic() == start);
            continue;
        }
        EXPECT_EQ(DocumentMusic().beatsPerBar, e.beatsPerBar);
        EXPECT_EQ(DocumentMusic().barBeat, e.barBeat);
        const std::vector<MusicSection>& got = DocumentMusic().sections;
        ASSERT_EQ(got.size(), e.sections.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].start, e.sections[i].start, 1e-9) << i;
            EXPECT_NEAR(got[i].end, e.sections[i].end, 1e-9) << i;
            EXPECT_EQ(got[i].label, e.sections[i].label) << i;
        }
        UndoLastStep();
        EXPECT_TRUE(DocumentMusic() == start);
    }
}

// 120 bpm from 0.25 s, bars of 4 from beat 0: bar lines at 0.25 + 2k s.
TEST_F(MusicDoc, AChosenBeatStartsTheBarsAndTheMeterIsThreeOrFour) {
    MusicSettings m;
    m.path = Path("a.ogg");
    m.hasGrid = true;
    m.grid = {120, 0.25};
    m.beatsPerBar = 4;
    m.sections = {{0, 2.25, "A"}, {2.25, 4.25, "B"}, {4.25, 10, "A"}};
    MusicSettings unknown = m;
    unknown.beatsPerBar = 0;
    unknown.sections = {{0, 10, "A"}};
    const std::vector<MusicEdit> edits = {
        // Beat 1 (0.75 s) starts the bars; the sections' edges go to the new bar lines.
        {"bar start on beat 1",
         [] { return SetBarStartCommand(0.76); },
         4,
         1,
         {{0, 2.75, "A"}, {2.75, 4.75, "B"}, {4.75, 10, "A"}}},
        {"bar start on beat 4", [] { return SetBarStartCommand(2.2); }, 4, 0, {}},
        {"bar start on beat 7",
         [] { return SetBarStartCommand(3.75); },
         4,
         3,
         {{0, 1.75, "A"}, {1.75, 3.75, "B"}, {3.75, 10, "A"}}},
        {"bar start off the song", [] { return SetBarStartCommand(std::nan("")); }, 4, 0, {}},
        // Three a bar from beat 0: bar lines at 0.25 + 1.5k.
        {"three a bar",
         [] { return SetBeatsPerBarCommand(3); },
         3,
         0,
         {{0, 1.75, "A"}, {1.75, 4.75, "B"}, {4.75, 10, "A"}}},
        {"four again", [] { return SetBeatsPerBarCommand(4); }, 4, 0, {}},
        {"five", [] { return SetBeatsPerBarCommand(5); }, 4, 0, {}},
    };
    CheckEdits(m, edits);
    // Bars not known yet: the chosen beat starts bars of four.
    CheckEdits(unknown, {{"first bars", [] { return SetBarStartCommand(1.25); }, 4, 2, {{0, 10, "A"}}}});
    // Without a tempo there are no beats to choose.
    MusicSettings noGrid = m;
    noGrid.hasGrid = false;
    CheckEdits(noGrid, {{"no tempo", [] { return SetBarStartCommand(1.25); }, 4, 0, {}}});
}

// 120 bpm from 0 s, bars of 4: bar lines every 2 s. The song ends at 13.3 s.
TEST_F(MusicDoc, SectionsMoveSplitJoinAndTakeNamesOnBarLines) {
    MusicSettings m;
    m.path = Path("a.ogg");
    m.hasGrid = true;
    m.grid = {120, 0};
    m.beatsPerBar = 4;
    m.sections = {{0, 4, "A"}, {4, 8, "B"}, {8, 13.3, "C"}};
    MusicSettings gap = m;
    gap.sections = {{0, 4, "A"}, {6, 8, "B"}};
    const std::string long30(30 * 3, 'x');
    const std::vector<MusicEdit> edits = {
        {"boundary to the nearest bar",
         [] { return MoveSectionEdgeCommand(1, false, 5.1); },
         4,
         0,
         {{0, 6, "A"}, {6, 8, "B"}, {8, 13.3, "C"}}},
        {"the same boundary as an end",
         [] { return MoveSectionEdgeCommand(0, true, 2.9); },
         4,
         0,
         {{0, 2, "A"}, {2, 8, "B"}, {8, 13.3, "C"}}},
        {"no further than the next bar inside",
         [] { return MoveSectionEdgeCommand(1, false, 11); },
         4,
         0,
         {{0, 6, "A"}, {6, 8, "B"}, {8, 13.3, "C"}}},
        {"never down to nothing",
         [] { return MoveSectionEdgeCommand(0, true, -3); },
         4,
         0,
         {{0, 2, "A"}, {2, 8, "B"}, {8, 13.3, "C"}}},
        {"onto itself", [] { return MoveSectionEdgeCommand(1, false, 4.4); }, 4, 0, {}},
        {"the first start, leaving room",
         [] { return MoveSectionEdgeCommand(0, false, 1.2); },
         4,
         0,
         {{2, 4, "A"}, {4, 8, "B"}, {8, 13.3, "C"}}},
        {"no section", [] { return MoveSectionEdgeCommand(3, false, 1); }, 4, 0, {}},
        {"split at the bar nearest",
         [] { return SplitSectionCommand(5.2); },
         4,
         0,
         {{0, 4, "A"}, {4, 6, "B"}, {6, 8, "D"}, {8, 13.3, "C"}}},
        {"split on an edge", [] { return SplitSectionCommand(4.1); }, 4, 0, {}},
        {"join with the next", [] { return JoinSectionCommand(1); }, 4, 0, {{0, 4, "A"}, {4, 13.3, "B"}}},
        {"join the last", [] { return JoinSectionCommand(2); }, 4, 0, {}},
        {"a typed name, trimmed",
         [] { return RelabelSectionCommand(2, QStringLiteral(" サビ ")); },
         4,
         0,
         {{0, 4, "A"}, {4, 8, "B"}, {8, 13.3, "サビ"}}},
        {"the same letter", [] { return RelabelSectionCommand(0, QStringLiteral("A")); }, 4, 0, {}},
        {"a name too long for the file",
         [] { return RelabelSectionCommand(0, QString(30, QChar(0x3042))); },
         4,
         0,
         {{0, 4, QString(21, QChar(0x3042)).toStdString()}, {4, 8, "B"}, {8, 13.3, "C"}}},
    };
    CheckEdits(m, edits);
    // An end that does not touch its neighbour goes up to it, and shares it then.
    CheckEdits(gap, {{"up to the next",
                      [] { return MoveSectionEdgeCommand(0, true, 7.5); },
                      4,
                      0,
                      {{0, 6, "A"}, {6, 8, "B"}}},
                     {"not past the one before",
                      [] { return MoveSectionEdgeCommand(1, false, 1); },
                      4,
                      0,
                      {{0, 4, "A"}, {4, 8, "B"}}}});
    // No more sections than the companion keeps: a bar each, 1000 of them.
    MusicSettings full = m;
    full.sections.clear();
    for (int i = 0; i < int(kCompanionMaxSections); ++i) full.sections.push_back({2.0 * i, 2.0 * i + 2, "A"});
    full.sections.back().end += 4;
    CheckEdits(full,
               {{"one too many", [] { return SplitSectionCommand(2.0 * kCompanionMaxSections); }, 4, 0, {}}});
    // The history counts what a step holds: a thousand sections weigh.
    ClearHistory();
    SetDocumentMusic(m);
    ASSERT_TRUE(JoinSectionCommand(0));
    const size_t small = HistoryBytes();
    ClearHistory();
    SetDocumentMusic(full);
    ASSERT_TRUE(JoinSectionCommand(0));
    EXPECT_GT(HistoryBytes(), small + 2 * 999 * sizeof(MusicSection));
    // An empty label asks for one.
    CheckEdits(m, {{"asked",
                    [&] {
                        prompter.texts = {QStringLiteral("Intro")};
                        return RelabelSectionCommand(0, QString());
                    },
                    4,
                    0,
                    {{0, 4, "Intro"}, {4, 8, "B"}, {8, 13.3, "C"}}},
                   {"asked and cancelled", [] { return RelabelSectionCommand(0, QString()); }, 4, 0, {}}});
}

TEST_F(MusicDoc, FittingChangesSpeedsAndRangeInOneStep) {
    FreshDocument doc;
    for (int s = 0; s < kSlotCount; ++s) Cha.Speed[s] = 0.05f;
    float before[kSlotCount];
    std::memcpy(before, Cha.Speed, sizeof before);
    MusicSettings m;
    m.path = Path("a.ogg");
    m.hasGrid = true;
    m.grid.bpm = 120;
    SetDocumentMusic(m);

    ASSERT_TRUE(FitBeatsCommand(2, 6, {1}));
    EXPECT_EQ(HistoryCount(), 1);
    EXPECT_FALSE(HistoryIsClean());
    EXPECT_EQ(DocumentMusic().fitted, (Ranges{{2, 6}}));
    for (int s = 0; s < kSlotCount; ++s)
        EXPECT_EQ(Cha.Speed[s] != before[s], s >= 3 && s <= 6) << s;  // 0.5 s a beat: not 0.05 a frame
    float fitted[kSlotCount];
    std::memcpy(fitted, Cha.Speed, sizeof fitted);

    UndoLastStep();
    EXPECT_TRUE(DocumentMusic().fitted.empty());
    EXPECT_EQ(std::memcmp(Cha.Speed, before, sizeof before), 0);
    EXPECT_TRUE(HistoryIsClean());
    RedoNextStep();
    EXPECT_EQ(DocumentMusic().fitted, (Ranges{{2, 6}}));
    EXPECT_EQ(std::memcmp(Cha.Speed, fitted, sizeof fitted), 0);

    // A second range sharing a slot joins the first.
    ASSERT_TRUE(FitBeatsCommand(6, 9, {2}));
    EXPECT_EQ(DocumentMusic().fitted, (Ranges{{2, 9}}));
    EXPECT_EQ(HistoryCount(), 2);

    // Refusals say why and change nothing.
    MusicSettings noTempo = m;
    noTempo.hasGrid = false;
    const struct {
        const char* name;
        MusicSettings music;
        int from, to;
        const char* text;
    } refusals[] = {
        {"no song", MusicSettings{}, 0, 4, "曲がないため"},
        {"no tempo", noTempo, 0, 4, "テンポがわからないため"},
        {"no slots", m, 5, 5, ""},
    };
    for (const auto& r : refusals) {
        SetDocumentMusic(r.music);
        std::memcpy(fitted, Cha.Speed, sizeof fitted);
        prompter.shown.clear();
        EXPECT_FALSE(FitBeatsCommand(r.from, r.to, {1})) << r.name;
        ASSERT_EQ(prompter.shown.size(), 1u) << r.name;
        EXPECT_TRUE(prompter.shown[0].text.contains(QString::fromUtf8(r.text))) << r.name;
        EXPECT_FALSE(prompter.shown[0].text.isEmpty()) << r.name;
        EXPECT_EQ(std::memcmp(Cha.Speed, fitted, sizeof fitted), 0) << r.name;
        EXPECT_TRUE(DocumentMusic() == r.music) << r.name;
        EXPECT_EQ(HistoryCount(), 2) << r.name;
    }
}

// By bars, counts or beats, from slot 2's beat or a chosen moment: 120 bpm
// from 0 s, bars of 3 from beat 1 (1, 4, 7, ...); every segment 20 steps, so
// slot 2's pose is at 0.68 s, nearest beat 1.
TEST_F(MusicDoc, FittingTakesBarsOrCountsAndCanStartAtAChosenMoment) {
    FreshDocument doc;
    MusicSettings m;
    m.path = Path("a.ogg");
    m.hasGrid = true;
    m.grid = {120, 0};
    m.beatsPerBar = 3;
    m.barBeat = 1;
    MusicSettings unknown = m;
    unknown.beatsPerBar = 0;
    unknown.barBeat = 0;
    const struct {
        const char* what;
        const MusicSettings& music;
        FitUnit unit;
        double amount;
        std::optional<double> start;
        double slot3, slot4;  // song seconds they reach
    } cases[] = {
        {"a beat", m, FitUnit::Beats, 1, {}, 1.0, 1.5},
        {"two counts", m, FitUnit::Counts, 2, {}, 1.5, 2.5},
        {"a bar of three", m, FitUnit::Bars, 1, {}, 2.0, 3.5},
        {"a bar while bars are not known", unknown, FitUnit::Bars, 1, {}, 4.0, 6.0},
        {"a beat from a marker", m, FitUnit::Beats, 1, 3.1, 3.5, 4.0},
        {"a bar from a section", m, FitUnit::Bars, 1, 2.0, 3.5, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int s = 0; s < kSlotCount; ++s) Cha.Speed[s] = 0.05f;
        SetDocumentMusic(c.music);
        MusicFit fit;
        fit.from = 2;
        fit.to = 4;
        fit.amounts = {c.amount};
        fit.unit = c.unit;
        fit.start = c.start;
        ASSERT_TRUE(FitBeatsCommand(fit));
        int64_t steps = 0;
        double reached[kSlotCount] = {};
        for (int s = 1; s <= 4; ++s) {
            steps += PlaybackSegmentSteps(Cha.Speed[s], 1000000);
            reached[s] = double(steps) * 0.017;
        }
        EXPECT_NEAR(reached[2], 0.68, 1e-9);
        EXPECT_NEAR(reached[3], c.slot3, 0.0085 + 1e-9);
        EXPECT_NEAR(reached[4], c.slot4, 0.0085 + 1e-9);
        EXPECT_EQ(DocumentMusic().fitted, (Ranges{{2, 4}}));
    }
}

TEST(FittedRanges, RangesSharingASlotBecomeOne) {
    const struct {
        Ranges before;
        int from, to;
        Ranges after;
    } cases[] = {
        {{}, 3, 5, {{3, 5}}},
        {{{0, 4}}, 5, 8, {{0, 4}, {5, 8}}},  // segment 5 lies between them
        {{{0, 4}}, 4, 8, {{0, 8}}},
        {{{0, 2}, {6, 8}}, 1, 7, {{0, 8}}},
        {{{10, 12}}, 0, 3, {{0, 3}, {10, 12}}},
        {{{0, 9}}, 2, 5, {{0, 9}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithFittedRange(c.before, c.from, c.to), c.after) << c.from << ".." << c.to;
}

// Inside a fitted range a document with a song plays on the beat; the status
// tells when a range of a song with a tempo plays at the common speed.
TEST_F(MusicDoc, FittedRangesPlayOnTheBeatAndTheStatusNotesOtherwise) {
    FreshDocument doc;
    MusicSettings m = Song(Path("a.ogg"));
    SetDocumentMusic(m);
    EXPECT_TRUE(PlaysOnTheBeat(0, 8));
    EXPECT_TRUE(PlaysOnTheBeat(13, 19));
    EXPECT_FALSE(PlaysOnTheBeat(7, 13));
    EXPECT_FALSE(PlaysOnTheBeat(0, 9));

    const std::string note = "共通の速度で再生中: 拍に合っていません";
    const struct {
        bool song, grid;
        int32_t mode, playing;
        bool noted;
    } cases[] = {
        {true, true, 2, 1, true},   {true, true, 3, 1, false},  {true, true, 2, 0, false},
        {true, false, 2, 1, false}, {false, true, 2, 1, false},
    };
    for (const auto& c : cases) {
        MusicSettings s = m;
        if (!c.song) s.path.clear();
        s.hasGrid = c.grid;
        SetDocumentMusic(s);
        Btflg = c.mode;
        Cha.Playing = c.playing;
        EXPECT_EQ(StatusNote(&Cha), c.noted ? note : std::string())
            << c.song << c.grid << c.mode << c.playing;
        EXPECT_EQ(PlaysOnTheBeat(0, 8), c.song);
    }
    Btflg = 0;
    Cha.Playing = 0;
}

// The analysis' first downbeat names the grid beat that starts a bar,
// counted round the bar whichever side of the grid's first beat it lies.
TEST(TakeAnalysis, TheFirstDownbeatNamesTheBarBeatOfTheGrid) {
    struct Case {
        const char* what;
        int beatsPerBar;
        double firstDownbeat;  // seconds; the grid: 120 bpm from 0.1 s
        int barBeat;           // expected
        int expectedBeatsPerBar;
    };
    const Case cases[] = {
        {"on the first beat", 4, 0.1, 0, 4},
        {"on the third beat", 4, 1.1, 2, 4},
        {"a bar later", 4, 2.6, 1, 4},
        {"three a bar", 3, 1.6, 0, 3},
        {"three a bar, second beat", 3, 0.6, 1, 3},
        {"before the first beat", 4, -0.4, 3, 4},
        {"slightly off the beat", 4, 0.62, 1, 4},
        {"no such bar", 5, 0.6, 0, 0},
    };
    for (const Case& c : cases) {
        BeatAnalysis a;
        a.bpm = 120;
        a.firstBeat = 0.1;
        a.confidence = 0.8;
        a.beatsPerBar = c.beatsPerBar;
        a.downbeats = {c.firstDownbeat, c.firstDownbeat + 2.0};
        a.sections = {{0.0, 8.0, "A"}, {8.0, 20.0, "B"}};
        MusicSettings s;
        s.path = QStringLiteral("/song.ogg");
        TakeAnalysis(a, &s);
        EXPECT_TRUE(s.hasGrid) << c.what;
        EXPECT_EQ(s.grid.bpm, 120) << c.what;
        EXPECT_EQ(s.grid.firstBeat, 0.1) << c.what;
        EXPECT_EQ(s.beatsPerBar, c.expectedBeatsPerBar) << c.what;
        EXPECT_EQ(s.barBeat, c.barBeat) << c.what;
        EXPECT_EQ(s.confidence, std::optional<double>(0.8)) << c.what;
        EXPECT_EQ(s.sections, a.sections) << c.what;
        EXPECT_EQ(s.path, QStringLiteral("/song.ogg")) << c.what;
    }
}

// A new tempo keeps the bars starting where they did: 120 bpm from 0.1 s,
// bars from beat 1 (0.6 s).
TEST(TakeAnalysis, BarsStayWhereTheyStartWhenTheTempoChanges) {
    struct Case {
        const char* what;
        BeatGrid after;
        int beatsPerBar, barBeat;
    };
    const Case cases[] = {
        {"doubled", {240, 0.1}, 4, 2},  // 0.6 s is beat 2
        {"doubled, first beat later", {240, 0.35}, 4, 1},
        {"halved", {60, 0.2}, 4, 0},  // 0.6 s lies between beats 0 and 1: the nearer one
        {"halved, later first beat", {60, 0.6}, 4, 0},
        {"three a bar, doubled", {240, 0.1}, 3, 2},
        {"three a bar, 0.35 s first", {240, 0.35}, 3, 1},
    };
    for (const Case& c : cases) {
        MusicSettings s;
        s.hasGrid = true;
        s.grid = c.after;
        s.beatsPerBar = c.beatsPerBar;
        s.barBeat = 1;
        KeepBarsOnNewGrid({120, 0.1}, &s);
        EXPECT_EQ(s.barBeat, c.barBeat) << c.what;
    }
    // Unknown bars stay unknown.
    MusicSettings none;
    none.grid = {240, 0.1};
    none.barBeat = 1;
    KeepBarsOnNewGrid({120, 0.1}, &none);
    EXPECT_EQ(none.barBeat, 1);
}

TEST(TakeAnalysis, OnlyAWeakConfidenceInATempoIsUnsure) {
    struct Case {
        bool hasGrid;
        std::optional<double> confidence;
        bool unsure;
    };
    const Case cases[] = {{true, 0.3, true},  {true, 0.49, true},          {true, 0.5, false},
                          {true, 0.9, false}, {true, std::nullopt, false}, {false, 0.3, false}};
    for (const Case& c : cases) {
        MusicSettings s;
        s.hasGrid = c.hasGrid;
        s.grid = {120, 0};
        s.confidence = c.confidence;
        EXPECT_EQ(TempoUnsure(s), c.unsure) << c.hasGrid << " " << c.confidence.value_or(-1);
    }
}

}  // namespace
