// One recovery copy written into its folder and killed before any step of its
// files (killed_save.h): the info file always names a copy that is there, and
// that copy's .mod and companion are the old pair, the new pair, or a pair
// whose check tells them apart (the open names it). No display needed.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "app/recovery.h"
#include "files/companion.h"
#include "killed_save.h"
#include "platform/win/paths.h"

namespace {

using Content = std::optional<QByteArray>;

Content Read(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// A copy as the editor writes one: the .mod's bytes stand for a choreography,
// the companion names them.
struct Copy {
    const char* name;
    std::string mod;
    bool withCompanion;
    std::optional<std::string> Dance() const {
        if (!withCompanion) return std::nullopt;
        Companion c;
        c.mod = ModCheckOf(mod);
        return WriteCompanion(c);
    }
    QString File() const { return QString::fromUtf8(name); }
    QByteArray Info() const {
        return RecoveryInfoJson(
            {QStringLiteral("/work/a.mod"), File(), File(), QDateTime::currentDateTimeUtc()});
    }
};

// Whether `dance` (none: no companion) is the companion of `mod` for an open:
// true unless its check names another .mod.
bool CheckPasses(const QByteArray& mod, const Content& dance) {
    if (!dance) return true;
    Companion c;
    if (!ReadCompanion(std::string_view(dance->data(), size_t(dance->size())), &c, nullptr) || !c.mod)
        return true;
    return *c.mod == ModCheckOf(std::string_view(mod.data(), size_t(mod.size())));
}

TEST(RecoveryFiles, ACopyKilledAtAnyStepLeavesOneItsInfoNamesWholeOrNamedAsSplit) {
    const struct Case {
        const char* name;
        Copy before, after;
    } cases[] = {
        {"the companion goes", {"a.mod", "old choreography", true}, {"a.mod", "new choreography", false}},
        {"a companion comes", {"a.mod", "old choreography", false}, {"a.mod", "new choreography", true}},
        {"the document is renamed", {"a.mod", "old choreography", true}, {"b.mod", "new choreography", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool finished = false;
        for (int k = 0; !finished; ++k) {
            SCOPED_TRACE(k);
            ASSERT_LT(k, 40) << "a copy of more steps than it takes";
            QTemporaryDir dir;
            std::string reason;
            const auto write = [&dir, &reason](const Copy& copy, const QString& replaced) {
                return WriteRecoveryFiles(dir.path(), copy.File(), copy.mod, copy.Dance(), copy.Info(),
                                          &reason, replaced);
            };
            ASSERT_TRUE(write(c.before, QString())) << reason;
            finished = !SaveKilledAt(k, [&] { write(c.after, c.before.File()); });

            const std::optional<RecoveryInfo> info =
                ReadRecoveryInfo(dir.path() + QStringLiteral("/info.json"));
            ASSERT_TRUE(info);
            const QString mod = dir.path() + QLatin1Char('/') + info->file;
            const Content modBytes = Read(mod);
            ASSERT_TRUE(modBytes) << "the info file names a copy that is gone";
            const Content dance = Read(LocalToQString(CompanionPathFor(QStringToLocal(mod)).c_str()));
            const auto is = [&](const Copy& copy) {
                const std::optional<std::string> d = copy.Dance();
                return info->file == copy.File() && *modBytes == QByteArray::fromStdString(copy.mod) &&
                       dance == (d ? Content(QByteArray::fromStdString(*d)) : std::nullopt);
            };
            EXPECT_TRUE(is(c.before) || is(c.after) || !CheckPasses(*modBytes, dance))
                << "a split copy its check does not name";
            if (finished) {
                EXPECT_TRUE(is(c.after));
                EXPECT_FALSE(QFile::exists(dir.path() + QLatin1Char('/') + c.before.File()) &&
                             c.before.File() != c.after.File())
                    << "the copy under the old name stayed";
            }
        }
    }
}

}  // namespace
