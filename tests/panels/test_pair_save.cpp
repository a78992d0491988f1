// The .mod and its companion are one save: a save killed before any of its
// steps (each temporary made, written, flushed; each rename and folder flush)
// leaves both old files, both new ones, or a pair the next open names as not
// saved together. The save runs in a child process that is killed with
// SIGKILL at the chosen step (killed_save.h).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <optional>

#include "files/recorders.h"
#include "killed_save.h"
#include "model/tree_fixture.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "ui/history.h"

namespace {

// A file's bytes, or none when it is missing.
using Content = std::optional<QByteArray>;

Content Read(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

void Put(const QString& name, const Content& bytes) {
    QFile::remove(name);
    if (!bytes) return;
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(*bytes);
}

const QString kNotTogether = QStringLiteral("pair.danceはpair.modと一緒に保存されたものではありません");

class PairSave : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();
    ScriptedPrompter prompter;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir::setCurrent(QFileInfo(dir.path()).canonicalFilePath());
        RememberStartDirectory();
        std::strcpy(FileName, "pair.mod");
        Put(QStringLiteral("track.ogg"), QByteArray("song"));
        Put(QStringLiteral("other.ogg"), QByteArray("song"));
    }
    void TearDown() override {
        SetDocumentMusic(MusicSettings{});
        ClearHistory();
        QDir::setCurrent(oldCwd);
    }
    static MusicSettings Song(const char* file, double bpm) {
        MusicSettings m;
        m.path = QDir::current().absoluteFilePath(QString::fromUtf8(file));
        m.hasGrid = true;
        m.grid.bpm = bpm;
        return m;
    }
};

TEST_F(PairSave, AKillAtAnyStepLeavesBothOldBothNewOrANamedMismatch) {
    FreshDocument doc;
    const struct Case {
        const char* name;
        bool oldSong;              // the old .mod was saved with a song (and its companion)
        const char* oldCompanion;  // else this companion beside it (an earlier editor's), or none
        bool newSong;              // the save changes the song settings
    } cases[] = {
        {"the .mod and the song change", true, nullptr, true},
        {"the .mod alone changes", true, nullptr, false},
        {"a song is given to a .mod that had none", false, nullptr, true},
        {"the companion had no check yet", false,
         R"({"format": "kavelin-dance", "version": 1, "music": {"path": "track.ogg", "bpm": 90}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old pair, saved as the editor saves it.
        QFile::remove(QStringLiteral("pair.dance"));
        SetDocumentMusic(c.oldSong ? Song("track.ogg", 90) : MusicSettings{});
        Cha.Speed[3] = 0;
        ASSERT_TRUE(SaveChoreography(&Cha, doc.root(), QStringLiteral("pair.mod"), false));
        if (c.oldCompanion) Put(QStringLiteral("pair.dance"), QByteArray(c.oldCompanion));
        const Content oldMod = Read(QStringLiteral("pair.mod")),
                      oldDance = Read(QStringLiteral("pair.dance"));

        bool finished = false;
        for (int k = 0; !finished; ++k) {
            SCOPED_TRACE(k);
            ASSERT_LT(k, 20) << "a save of more steps than a pair takes";
            Put(QStringLiteral("pair.mod"), oldMod);
            Put(QStringLiteral("pair.dance"), oldDance);
            ASSERT_TRUE(LoadChosenFile(&Cha, false));
            // The edit the save is to keep: a slot's speed, maybe the song.
            Cha.Speed[3] = 0.5f;
            if (c.newSong) SetDocumentMusic(Song("other.ogg", 120));
            const ChoreographyBytes fresh = EncodeChoreography(
                &Cha, Cha.pTop, QDir::current().absoluteFilePath(QStringLiteral("pair.mod")));
            const Content newMod = QByteArray::fromStdString(fresh.mod);
            const Content newDance =
                fresh.dance ? Content(QByteArray::fromStdString(*fresh.dance)) : std::nullopt;

            finished =
                !SaveKilledAt(k, [] { SaveChoreography(&Cha, Cha.pTop, QStringLiteral("pair.mod"), false); });
            const Content mod = Read(QStringLiteral("pair.mod")), dance = Read(QStringLiteral("pair.dance"));
            const bool old = mod == oldMod && dance == oldDance, now = mod == newMod && dance == newDance;
            if (finished) {
                EXPECT_TRUE(now) << "the save ran to its end";
            }

            prompter.shown.clear();
            ASSERT_TRUE(LoadChosenFile(&Cha, false));
            bool named = false;
            for (const Shown& s : prompter.shown) named = named || s.text.contains(kNotTogether);
            EXPECT_EQ(named, !old && !now) << "old pair " << old << ", new pair " << now;

            // The next save takes away what the killed one left.
            ASSERT_TRUE(SaveChoreography(&Cha, Cha.pTop, QStringLiteral("pair.mod"), false));
            EXPECT_TRUE(QDir()
                            .entryList({QString::fromUtf8(kTempPrefix) + QLatin1Char('*')},
                                       QDir::Files | QDir::Hidden)
                            .isEmpty());
        }
    }
}

}  // namespace
