// What kavtool's commands share (see common.h).
#include "common.h"

#include <QStringList>
#include <cstdio>

std::string Utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

int Fail(const QString& message) {
    std::fprintf(stderr, "kavtool: %s\n", Utf8(message).c_str());
    return 1;
}

void TellFoundByTrailingPart(const std::vector<QString>& found) {
    const QString notice = FoundByTrailingPartNotice(found);
    if (notice.isEmpty()) return;
    for (const QString& line : notice.split(QLatin1Char('\n')))
        std::fprintf(stderr, "kavtool: %s\n", Utf8(line).c_str());
}

QString RefusalText(const QString& name, const ModLoadResult& r) {
    switch (r.error) {
        case ModLoadError::WrongHeader:
            return name + QStringLiteral(": ファイルが違います。");
        case ModLoadError::Damaged:
            return name + QStringLiteral(": 壊れています。") + r.reason;
        default:
            return name + QStringLiteral(": ") + r.reason;  // cannot open, no memory: the reason says which
    }
}

bool LoadChoreography(const QString& path, _MOTIONDATA* doc, int* status) {
    GameInit(doc);
    const ModLoadResult r = ReadModFile(path, doc);
    if (r.error == ModLoadError::None) return true;
    *status = Fail(RefusalText(path, r));
    return false;
}
