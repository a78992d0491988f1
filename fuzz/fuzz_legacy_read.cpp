// Any bytes through Kavconv's two readers, as a part list and as a legacy
// motion file: they must refuse or fill their arrays, never crash or read out
// of bounds, and every name they keep must fit its field with its terminator.
// The part list is looked up in a small folder of its own, so that a line that
// reads both as CP932 and as UTF-8 is decided by an existing file either way.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "conv.h"
#include "cp932.h"

namespace {
QStringList folders;
void RemoveFolder() { QDir(folders.value(0)).removeRecursively(); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One file for each reading of the seeds' two-way lines ("ﾎｱ"/"α", "あい").
    const QString root = QDir::temp().filePath(QStringLiteral("kavconv-fuzz-%1").arg(::getpid()));
    QDir().mkpath(root + QStringLiteral("/parts"));
    for (const char* name : {"parts/α.x", "あい.x", "縺ゅ＞.x", "PARTS/ﾎｱ.X"}) {
        QFile f(root + QLatin1Char('/') + QString::fromUtf8(name));
        if (QDir().mkpath(QFileInfo(f.fileName()).absolutePath())) (void)f.open(QIODevice::WriteOnly);
    }
    folders = {root};
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString why;

    const bool listOk =
        kavconv::PartListFromBytes(bytes.constData(), size, QStringLiteral("fuzz.prt"), folders, &why);
    for (int k = 0; k < kavconv::kParts; ++k) {
        if (kavconv::pname[k][kavconv::kNameSize - 1] != '\0') __builtin_trap();
        if (!listOk && kavconv::pname[k][0] != '\0') __builtin_trap();  // a refusal keeps nothing
    }
    if (kavconv::pname[kavconv::kListLines][0] != '\0') __builtin_trap();  // entry 17 is never used
    if (!listOk && !kavconv::prtConverted.empty()) __builtin_trap();
    // Every converted line is told once, in order, and stored as valid CP932.
    int last = 0;
    for (const kavconv::ConvertedLine& c : kavconv::prtConverted) {
        if (c.line <= last || c.line > kavconv::kListLines) __builtin_trap();
        last = c.line;
        const char* name = kavconv::pname[c.line - 1];
        std::string utf8;
        if (!kavconv::Cp932ToUtf8(name, std::strlen(name), &utf8)) __builtin_trap();
    }

    // The bytes as they are (mostly too short), then as the start of a full-sized file.
    kavconv::LegacyFromBytes(bytes.constData(), size, QStringLiteral("fuzz.txt"), &why);
    QByteArray full = bytes.left(static_cast<qsizetype>(kavconv::kLegacySize));
    full.resize(static_cast<qsizetype>(kavconv::kLegacySize), '\0');
    if (!kavconv::LegacyFromBytes(full.constData(), static_cast<size_t>(full.size()),
                                  QStringLiteral("fuzz.txt"), &why))
        __builtin_trap();
    if (size >= 4 && std::memcmp(&kavconv::Data[0][0].m[0][0], data, 4) != 0) __builtin_trap();
    if (kavconv::Data[17][199].m[3][3] != 1.0f || kavconv::FramePlus[17][199] != 0.0f) __builtin_trap();
    return 0;
}
