// No text for people escapes the English catalogue. Every Japanese string
// literal under src/ is part of a text the catalogue tools collect (it sits in
// a tr, translate, TrText, KavTr, KAV_TR_NOOP or QT_TRANSLATE_NOOP call), or
// is one of the few kept Japanese on purpose (japanese_kept.txt says which and
// why); and every collected text has its English in translations/kavelin_en.ts.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "japanese_text.h"

namespace {

const QString kRoot = QStringLiteral(KAV_SOURCE_DIR);

// The line where the literal begins, and its text after escapes are resolved.
struct Literal {
    int line;
    QString text;
};

// The string literals of a C++ source, escapes resolved, comments and
// character literals skipped. Raw strings are taken as they stand.
QList<Literal> StringLiterals(const QString& src) {
    QList<Literal> out;
    int line = 1;
    const int n = src.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = src[i];
        if (c == u'\n') {
            ++line;
        } else if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            while (i < n && src[i] != u'\n') ++i;
            // The step back lets the outer loop's ++i land on the newline, so that the line is
            // still counted.
            --i;
        } else if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            for (i += 2; i + 1 < n && !(src[i] == u'*' && src[i + 1] == u'/'); ++i)
                if (src[i] == u'\n') ++line;
            // This leaves i on the closing '/', which the outer ++i then steps past; newlines
            // inside the comment are counted on the way.
            ++i;
        } else if (c == u'\'') {
            // A backslash skips the next character, so '\'' does not end the literal early.
            for (++i; i < n && src[i] != u'\'' && src[i] != u'\n'; ++i)
                if (src[i] == u'\\') ++i;
        } else if (c.isLetterOrNumber() || c == u'_') {
            // A whole word; R"…" (also u8R, uR, UR, LR) opens a raw string.
            const int start = i;
            while (i + 1 < n && (src[i + 1].isLetterOrNumber() || src[i + 1] == u'_')) ++i;
            const QString word = src.mid(start, i - start + 1);
            static const QStringList kRaw = {QStringLiteral("R"), QStringLiteral("u8R"), QStringLiteral("uR"),
                                             QStringLiteral("UR"), QStringLiteral("LR")};
            // For a prefix that is not a raw one, such as u8"…", the loop continues; the quote is
            // then read on the next pass as an ordinary string.
            if (i + 1 >= n || src[i + 1] != u'"' || !kRaw.contains(word)) continue;
            const int open = src.indexOf(u'(', i + 2);
            if (open < 0) break;
            // For R"x(ab)x", the delimiter is "x", close is )x" and the body is "ab".
            const QString close = u')' + src.mid(i + 2, open - i - 2) + u'"';
            const int end = src.indexOf(close, open + 1);
            if (end < 0) break;
            const QString body = src.mid(open + 1, end - open - 1);
            out.append({line, body});
            // The outer loop never sees the raw string's newlines, so they are added here.
            line += body.count(u'\n');
            i = end + close.size() - 1;
        } else if (c == u'"') {
            QString text;
            const int start = line;
            for (++i; i < n && src[i] != u'"' && src[i] != u'\n'; ++i) {
                if (src[i] != u'\\' || i + 1 >= n) {
                    text += src[i];
                    continue;
                }
                const QChar e = src[++i];
                text += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
            }
            out.append({start, text});
        }
    }
    return out;
}

// Messages of a .ts file: source text → translated (finished) or not.
QHash<QString, bool> ReadCatalogue(const QString& path) {
    // The key is the context name, then QChar(4), then the source text. This relies on the .ts
    // order: a context's <name> comes before its messages, and each <source> comes before its
    // <translation>.
    QHash<QString, bool> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    QXmlStreamReader xml(&f);
    QString context, source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"name") context = xml.readElementText();
        if (xml.name() == u"source") source = xml.readElementText();
        if (xml.name() == u"translation") {
            // Because of the short circuit, an unfinished translation is never read; a finished
            // one counts only if it is not empty.
            const bool unfinished =
                xml.attributes().value(QStringLiteral("type")) == QStringLiteral("unfinished");
            const bool done = !unfinished && !xml.readElementText().isEmpty();
            out.insert(context + QChar(4) + source, done);
        }
    }
    return out;
}

// The kept Japanese: "path<TAB>text<TAB>why" per line, # starts a comment.
QSet<QString> Kept() {
    // The key is a repository-relative path such as "src/…", then QChar(4), then the text with
    // each written \n turned into a newline, to match StringLiterals. The reason column is not
    // read, lines with fewer than two cells are ignored, and a missing file gives an empty set.
    QSet<QString> out;
    QFile f(kRoot + QStringLiteral("/tests/tools/japanese_kept.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList cells = line.split(u'\t');
        if (cells.size() >= 2)
            out.insert(cells[0] + QChar(4) +
                       QString(cells[1]).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    }
    return out;
}

class TextsMarked : public ::testing::Test {
protected:
    // The catalogue as lupdate writes it from today's sources, starting
    // from the repository's: what is collected, and whether it has English.
    static void SetUpTestSuite() {
        // The directory is static, so it and the .ts survive until the program ends, after every
        // test of the suite.
        static QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString ts = dir.filePath(QStringLiteral("kavelin_en.ts"));
        QFile::remove(ts);
        ASSERT_TRUE(QFile::copy(kRoot + QStringLiteral("/translations/kavelin_en.ts"), ts));
        // The copy is made writable by its owner so that lupdate can rewrite it.
        QFile(ts).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // -no-obsolete drops messages the sources no longer have, so the catalogue holds only
        // today's texts. The aliases make lupdate treat KAV_TR_NOOP, KavTr and TrText like the Qt
        // calls they are named after.
        lupdate.start(
            QStringLiteral(KAV_LUPDATE),
            {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
             QStringLiteral("-no-obsolete"), QStringLiteral("-source-language"), QStringLiteral("ja"),
             QStringLiteral("-target-language"), QStringLiteral("en"), QStringLiteral("-tr-function-alias"),
             QStringLiteral("QT_TRANSLATE_NOOP+=KAV_TR_NOOP,translate+=KavTr,translate+=TrText"),
             kRoot + QStringLiteral("/src"), QStringLiteral("-ts"), ts});
        ASSERT_TRUE(lupdate.waitForFinished(120000)) << "lupdate did not finish";
        // The channels are merged, so lupdate's complaints appear in this message.
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();
        // The catalogue is allocated once for the whole suite and freed in TearDownTestSuite.
        catalogue_ = new QHash<QString, bool>(ReadCatalogue(ts));
    }
    static void TearDownTestSuite() {
        delete catalogue_;
        catalogue_ = nullptr;
    }
    static QHash<QString, bool>* catalogue_;
};

QHash<QString, bool>* TextsMarked::catalogue_ = nullptr;

TEST_F(TextsMarked, EveryJapaneseLiteralIsCollectedOrKept) {
    ASSERT_TRUE(catalogue_ && !catalogue_->isEmpty());
    QStringList sources;
    for (auto it = catalogue_->cbegin(); it != catalogue_->cend(); ++it)
        sources << it.key().section(QChar(4), 1);
    const QSet<QString> kept = Kept();
    QStringList escaped;
    QDirIterator files(kRoot + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString rel = QDir(kRoot).relativeFilePath(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << rel.toStdString();
        for (const Literal& lit : StringLiterals(QString::fromUtf8(f.readAll()))) {
            if (!HasJapanese(lit.text) || kept.contains(rel + QChar(4) + lit.text)) continue;
            // A substring match is enough, so a literal that is one piece of a text split over
            // adjacent literals still counts as collected.
            const bool collected = std::any_of(sources.cbegin(), sources.cend(),
                                               [&](const QString& s) { return s.contains(lit.text); });
            if (!collected) escaped << QStringLiteral("%1:%2: %3").arg(rel).arg(lit.line).arg(lit.text);
        }
    }
    EXPECT_TRUE(escaped.isEmpty()) << "Japanese no catalogue collects (mark it, or keep it in "
                                      "tests/tools/japanese_kept.txt with the reason):\n"
                                   << escaped.join(u'\n').toStdString();
}

TEST_F(TextsMarked, EveryCollectedTextHasEnglish) {
    ASSERT_TRUE(catalogue_ && !catalogue_->isEmpty());
    QStringList missing;
    for (auto it = catalogue_->cbegin(); it != catalogue_->cend(); ++it)
        if (!it.value()) missing << QString(it.key()).replace(QChar(4), QStringLiteral(": "));
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "texts without English (make translations-update, then write the "
                                      "English into translations/kavelin_en.ts):\n"
                                   << missing.join(u'\n').toStdString();
}

}  // namespace
