// Kavconv's arrays, the two readers and the writer (see conv.h).
#include "conv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "conv_io.h"
#include "cp932.h"

namespace kavconv {

// ---------------------------------------------------------------------------
// Globals

QString CurrentPath;
QString textFullFileName;
QString textFileName;
QString prtFullFileName;
QString prtFileName;
QString FullFileName;
QString FileName;
int32_t flg1 = 0;
int32_t flg2 = 0;

D3DXMATRIX Data[kParts][kSlots];
D3DXVECTOR3 PosData[kParts][kSlots];
D3DXVECTOR3 StartPos[kParts];
float FramePlus[kParts][kSlots];
char pname[kParts][kNameSize];
std::vector<ConvertedLine> prtConverted;

// The fixed names in CP932.
const char dousaparts[kParts][kNameSize] = {
    "\x91\x53\x90\x67",                  //  0 全身
    "\x8F\xE3\x94\xBC\x90\x67",          //  1 上半身
    "\x89\xBA\x94\xBC\x90\x67",          //  2 下半身
    "\x89\x45\x8C\xA8",                  //  3 右肩
    "\x89\x45\x98\x72",                  //  4 右腕
    "\x89\x45\x8E\xE8",                  //  5 右手
    "\x8D\xB6\x8C\xA8",                  //  6 左肩
    "\x8D\xB6\x98\x72",                  //  7 左腕
    "\x8D\xB6\x8E\xE8",                  //  8 左手
    "\x89\x45\x91\xBE\x82\xE0\x82\xE0",  //  9 右太もも
    "\x89\x45\x91\xAB",                  // 10 右足
    "\x89\x45\x91\xAB\x8E\xF1",          // 11 右足首
    "\x8D\xB6\x91\xBE\x82\xE0\x82\xE0",  // 12 左太もも
    "\x8D\xB6\x91\xAB",                  // 13 左足
    "\x8D\xB6\x91\xAB\x8E\xF1",          // 14 左足首
    "\x8A\xE7",                          // 15 顔
    "\x89\x45\x97\x5C\x94\xF5",          // 16 右予備
    "\x8D\xB6\x97\x5C\x94\xF5",          // 17 左予備
};

namespace {

// The fixed tree in record order: legacy part and the three link flags.
struct TreeRow {
    int part;
    int32_t pParent, pChild, pNext;
};
constexpr TreeRow kTree[kParts] = {
    {0, 0, 1, 0},   // 全身
    {1, 1, 1, 1},   // 上半身
    {15, 1, 0, 1},  // 顔
    {3, 1, 1, 1},   // 右肩
    {4, 1, 1, 0},   // 右腕
    {5, 1, 1, 0},   // 右手
    {16, 1, 0, 0},  // 右予備
    {6, 1, 1, 0},   // 左肩
    {7, 1, 1, 0},   // 左腕
    {8, 1, 1, 0},   // 左手
    {17, 1, 0, 0},  // 左予備
    {2, 1, 1, 0},   // 下半身
    {9, 1, 1, 1},   // 右太もも
    {10, 1, 1, 0},  // 右足
    {11, 1, 0, 0},  // 右足首
    {12, 1, 1, 0},  // 左太もも
    {13, 1, 1, 0},  // 左足
    {14, 1, 0, 0},  // 左足首
};

constexpr char kSignature[] = "zamoriko";

// Part list lines longer than this are cut before decoding: 254 CP932 bytes
// come from at most 3 * 254 UTF-8 bytes.
constexpr size_t kRawLineCap = 1024;

float ReadFloat(const char* p) {
    uint32_t u = qFromLittleEndian<uint32_t>(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void AppendFloat(std::string* out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    char b[4];
    qToLittleEndian<uint32_t>(u, b);
    out->append(b, 4);
}

void AppendInt(std::string* out, int32_t v) {
    char b[4];
    qToLittleEndian<int32_t>(v, b);
    out->append(b, 4);
}

void ClearMotion() {
    std::memset(Data, 0, sizeof Data);
    std::memset(PosData, 0, sizeof PosData);
    std::memset(StartPos, 0, sizeof StartPos);
    std::memset(FramePlus, 0, sizeof FramePlus);
}

// Slots beyond the legacy range rest in the identity pose.
void IdentityFrom100() {
    for (int p = 0; p < kParts; ++p)
        for (int n = kLegacySlots; n < kSlots; ++n) {
            std::memset(&Data[p][n], 0, sizeof(D3DXMATRIX));
            for (int i = 0; i < 4; ++i) Data[p][n].m[i][i] = 1.0f;
        }
}

QString ShownName(const QString& path) { return QDir::toNativeSeparators(path); }

QString CannotOpen(const QString& label) {
    return QCoreApplication::translate("kavconv", "%1が開けません").arg(label);
}

QString NoMemory(const QString& label) {
    return QCoreApplication::translate("kavconv", "%1はメモリが足りないため読み込めません。").arg(label);
}

// One line of the part list: up to kRawLineCap bytes, without its line break.
struct RawLine {
    std::string bytes;
    bool capped = false;  // the line went on beyond `bytes`
};

// The first kListLines lines of the list.
std::vector<RawLine> SplitLines(const char* s, size_t size) {
    std::vector<RawLine> lines;
    size_t pos = 0;
    while (pos < size && lines.size() < static_cast<size_t>(kListLines)) {
        const char* nl = static_cast<const char*>(std::memchr(s + pos, '\n', size - pos));
        const size_t end = nl ? static_cast<size_t>(nl - s) : size;
        RawLine line;
        size_t n = end - pos;
        if (n > kRawLineCap) {
            n = kRawLineCap;
            line.capped = true;
        } else if (nl && n > 0 && s[end - 1] == '\r') {
            --n;
        }
        line.bytes.assign(s + pos, n);
        // The stored path ends at a zero byte anyway.
        const size_t nul = line.bytes.find('\0');
        if (nul != std::string::npos) {
            line.bytes.resize(nul);
            line.capped = false;
        }
        lines.push_back(std::move(line));
        pos = nl ? end + 1 : size;
    }
    return lines;
}

// Whether the line is well-formed UTF-8 (a character cut by the cap allowed);
// *nonAscii is set when it holds any byte above 0x7F.
bool IsUtf8(const RawLine& line, bool* nonAscii) {
    const auto* s = reinterpret_cast<const unsigned char*>(line.bytes.data());
    size_t size = line.bytes.size();
    for (size_t i = 0; i < size;) {
        int n = Utf8CharLength(s + i, size - i);
        if (n == -1) return line.capped;
        if (n == 0) return false;
        if (n > 1) *nonAscii = true;
        i += static_cast<size_t>(n);
    }
    return true;
}

// Whether the line is well-formed CP932 (a character cut by the cap allowed).
bool IsCp932(const RawLine& line) {
    size_t n = line.bytes.size();
    if (line.capped) n = Cp932WholeLength(line.bytes.data(), n);
    std::string utf8;
    return Cp932ToUtf8(line.bytes.data(), n, &utf8);
}

// The CP932 form of a UTF-8 line, cut to what fits a name field. False when a
// character that would be kept has no CP932 form.
bool Utf8LineToCp932(const std::string& bytes, Cp932Encoder* enc, std::string* out) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    out->clear();
    for (size_t i = 0; i < size;) {
        int n = Utf8CharLength(s + i, size - i);
        if (n <= 0) break;  // only a character cut by the cap gets here
        if (out->size() >= static_cast<size_t>(kMaxNameBytes)) break;
        std::string c;
        if (!enc->AppendChar(bytes.data() + i, static_cast<size_t>(n), &c)) return false;
        if (out->size() + c.size() > static_cast<size_t>(kMaxNameBytes)) break;
        *out += c;
        i += static_cast<size_t>(n);
    }
    return true;
}

// The existing entry of `folder` that matches `name` regardless of letter
// case, or an empty string.
QString CaseBlindEntry(const QString& folder, const QString& name) {
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
    return QString();
}

// Whether the stored CP932 path names a file as the editor finds it: both
// backslash and slash separate folders, a relative path is taken from the
// folder, and when the exact name is not there each component is matched
// regardless of letter case.
bool NamesFile(const std::string& sjis, const QString& folder) {
    std::string utf8;
    if (sjis.empty() || !Cp932ToUtf8(sjis.data(), sjis.size(), &utf8)) return false;
    QString path = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QString built = absolute ? QStringLiteral("/") : folder;
    if (QFileInfo(QDir(built).filePath(path)).isFile()) return true;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString next = QDir(built).filePath(part);
        if (part != QLatin1String(".") && part != QLatin1String("..") && !QFileInfo::exists(next)) {
            const QString entry = CaseBlindEntry(built, part);
            if (entry.isEmpty()) return false;
            next = QDir(built).filePath(entry);
        }
        built = next;
    }
    return QFileInfo(built).isFile();
}

bool NamesFileIn(const std::string& sjis, const QStringList& folders) {
    for (const QString& folder : folders)
        if (NamesFile(sjis, folder)) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// State

void ConvReset() {
    CurrentPath.clear();
    textFullFileName.clear();
    textFileName.clear();
    prtFullFileName.clear();
    prtFileName.clear();
    FullFileName.clear();
    FileName.clear();
    flg1 = flg2 = 0;
    ClearMotion();
    std::memset(pname, 0, sizeof pname);
    prtConverted.clear();
}

// ---------------------------------------------------------------------------
// Legacy motion file

bool LegacyFromBytes(const char* bytes, size_t size, const QString& label, QString* why) {
    ClearMotion();
    IdentityFrom100();
    if (size < kLegacySize) {
        *why = QCoreApplication::translate(
                   "kavconv", "%1は大きさが足りません。\n%2バイトしかありませんが、%3バイト必要です。")
                   .arg(label)
                   .arg(size)
                   .arg(kLegacySize);
        return false;
    }
    for (int n = 0; n < kLegacySlots; ++n) {
        const char* p = bytes + kBlockSize * n;
        for (int part = 0; part < kParts; ++part)
            for (int i = 0; i < 16; ++i, p += 4) Data[part][n].m[i / 4][i % 4] = ReadFloat(p);
        for (int part = 0; part < kParts; ++part, p += 12)
            PosData[part][n] = {ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)};
        // Each block repeats the start positions; the last block's are kept.
        for (int part = 0; part < kParts; ++part, p += 12)
            StartPos[part] = {ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)};
        float speed = ReadFloat(p);
        for (int part = 0; part < kParts; ++part) FramePlus[part][n] = speed;
    }
    return true;
}

bool TextRead(QString* why) {
    const QString label = ShownName(textFullFileName);
    try {
        // Anything after the 100 blocks is not part of the motion.
        std::string bytes;
        QString reason;
        if (ReadRegularFile(QDir(CurrentPath).absoluteFilePath(textFullFileName), kLegacySize, false, &bytes,
                            &reason))
            return LegacyFromBytes(bytes.data(), bytes.size(), label, why);
        *why = CannotOpen(label) + QLatin1Char('\n') + reason;
    } catch (const std::bad_alloc&) {
        *why = NoMemory(label);
    }
    ClearMotion();
    IdentityFrom100();
    return false;
}

// ---------------------------------------------------------------------------
// Part list

bool PartListFromBytes(const char* bytes, size_t size, const QString& label, const QStringList& folders,
                       QString* why) {
    std::memset(pname, 0, sizeof pname);
    prtConverted.clear();
    std::vector<RawLine> lines = SplitLines(bytes, size);
    // A byte order mark says the list was written as UTF-8.
    const bool bom = !lines.empty() && lines[0].bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (bom) lines[0].bytes.erase(0, 3);

    // Half-width katakana in CP932 can form valid UTF-8 ("ﾎｱ" is "α"), so a
    // line is never re-encoded merely because it reads as UTF-8.
    Cp932Encoder enc;
    std::vector<ConvertedLine> converted;
    for (size_t k = 0; k < lines.size(); ++k) {
        const RawLine& line = lines[k];
        std::string asWritten(line.bytes.data(),
                              Cp932Prefix(line.bytes.data(), line.bytes.size(), kMaxNameBytes));
        bool nonAscii = false;
        const bool utf8 = IsUtf8(line, &nonAscii) && nonAscii;
        const bool cp932 = IsCp932(line);
        std::string name = asWritten;
        if (utf8) {
            if (!enc.Usable()) {
                std::memset(pname, 0, sizeof pname);
                *why =
                    QCoreApplication::translate("kavconv", "%1を読むための文字コード変換(CP932)が使えません")
                        .arg(label);
                return false;
            }
            std::string fromUtf8;
            const bool convertible = Utf8LineToCp932(line.bytes, &enc, &fromUtf8);
            if (!cp932 && !convertible) {
                std::memset(pname, 0, sizeof pname);
                *why =
                    QCoreApplication::translate("kavconv", "%1の%2行目に、Shift-JISで表せない文字があります")
                        .arg(label)
                        .arg(k + 1);
                return false;
            }
            bool takeUtf8 = !cp932;
            if (cp932 && convertible) {
                // Both readings are possible: the file that exists decides.
                const bool utf8Found = NamesFileIn(fromUtf8, folders);
                const bool cp932Found = NamesFileIn(asWritten, folders);
                takeUtf8 = utf8Found != cp932Found ? utf8Found : bom;
            }
            if (takeUtf8) name = fromUtf8;
        }
        std::memcpy(pname[k], name.data(), name.size());
        if (name != asWritten)
            converted.push_back(
                {static_cast<int>(k + 1),
                 QString::fromUtf8(line.bytes.data(), static_cast<qsizetype>(line.bytes.size()))});
    }
    prtConverted = std::move(converted);
    return true;
}

bool PrtRead(QString* why) {
    const QString label = ShownName(prtFullFileName);
    try {
        const QString path = QDir(CurrentPath).absoluteFilePath(prtFullFileName);
        std::string bytes;
        QString reason;
        if (!ReadRegularFile(path, kPartListMaxBytes, true, &bytes, &reason)) {
            std::memset(pname, 0, sizeof pname);
            prtConverted.clear();
            *why = CannotOpen(label) + QLatin1Char('\n') + reason;
            return false;
        }
        // The editor finds meshes from its start directory, or from the
        // choreography's folder, which is commonly the part list's.
        const QStringList folders = {QFileInfo(path).absolutePath(), QDir(CurrentPath).absolutePath()};
        if (PartListFromBytes(bytes.data(), bytes.size(), label, folders, why)) return true;
    } catch (const std::bad_alloc&) {
        *why = NoMemory(label);
    }
    std::memset(pname, 0, sizeof pname);
    prtConverted.clear();
    return false;
}

// ---------------------------------------------------------------------------
// Choreography file

std::string BuildChoreography() {
    std::string out;
    out.reserve(kOutputSize);
    out.append(kSignature, sizeof kSignature - 1);
    out.append(kHeaderSize - (sizeof kSignature - 1), '\0');
    AppendInt(&out, kParts);
    static const char kNoMesh[kNameSize] = {};
    for (const TreeRow& row : kTree) {
        int p = row.part;
        for (int n = 0; n < kSlots; ++n) {
            for (int i = 0; i < 16; ++i) AppendFloat(&out, Data[p][n].m[i / 4][i % 4]);
            AppendFloat(&out, PosData[p][n].x);
            AppendFloat(&out, PosData[p][n].y);
            AppendFloat(&out, PosData[p][n].z);
            AppendFloat(&out, FramePlus[p][n]);
        }
        AppendFloat(&out, StartPos[p].x);
        AppendFloat(&out, StartPos[p].y);
        AppendFloat(&out, StartPos[p].z);
        out.append(dousaparts[p], kNameSize);
        out.append(p == 0 ? kNoMesh : pname[p - 1], kNameSize);
        AppendInt(&out, row.pParent);
        AppendInt(&out, row.pChild);
        AppendInt(&out, row.pNext);
    }
    return out;
}

QString OutputPath() {
    QFileInfo chosen(QDir(CurrentPath).absoluteFilePath(FullFileName));
    return QDir(chosen.absolutePath()).filePath(FileName);
}

bool FileSave(QString* why) {
    QString label = ShownName(FileName);
    QString reason;
    try {
        const QString path = OutputPath();
        label = ShownName(path);
        const std::string bytes = BuildChoreography();
        if (WriteFileAtomically(path, bytes.data(), bytes.size(), &reason)) return true;
    } catch (const std::bad_alloc&) {
        reason = QCoreApplication::translate("kavconv", "メモリが足りません。");
    }
    *why = QCoreApplication::translate("kavconv", "%1に保存できません\n%2").arg(label, reason);
    return false;
}

}  // namespace kavconv
