// kavtool's sub-commands (see command_table.h).
#include "command_table.h"

#include <QCoreApplication>
#include <cstring>

#include "common.h"

namespace {

// The table's order is the order of the help, the usage lines and KavtoolCommands. "mod pose" has
// two forms sharing a verb and a runner; the usage lists both, and KavtoolRunner returns the
// first. Forms whose run is null fall to the general command line. A trailing true sets
// wholeCommandLine.
const KavtoolForm kForms[] = {
    {"mod", "dump", "mod dump FILE.mod [--json]",
     QT_TRANSLATE_NOOP("kavtool", "パーツの木、初期配置、速度、記憶したポーズを表示する"), nullptr},
    {"mod", "check", "mod check FILE.mod",
     QT_TRANSLATE_NOOP("kavtool", "正しいファイルなら 0、そうでなければ理由を表示して 1 で終わる"), nullptr},
    {"mod", "resave", "mod resave IN.mod OUT.mod", QT_TRANSLATE_NOOP("kavtool", "読み込んで保存し直す"),
     nullptr},
    {"mod", "pose", "mod pose FILE.mod SLOT [--json]",
     QT_TRANSLATE_NOOP("kavtool", "スロットでの各パーツのワールド行列と位置を表示する"), KavtoolPoseCommand},
    {"mod", "pose", "mod pose FILE.mod --from A --step K [--speeds common|per-slot] [--speed V] [--json]",
     QT_TRANSLATE_NOOP("kavtool",
                       "スロット A から再生したフレーム K（0 は A のポーズ）の\n"
                       "ワールド行列と位置を、タイミングカーブ込みで表示する"),
     KavtoolPoseCommand},
    {"mod", "fit-beats",
     "mod fit-beats FILE.mod --bpm B --first-beat T --from A --to C\n"
     "              (--beats N[,N...] | --bars N | --counts N) [--offset S]\n"
     "              [--from-section K | --from-marker NAME] -o OUT.mod",
     QT_TRANSLATE_NOOP(
         "kavtool",
         "スロット A+1..C の速度を曲の拍に合わせて OUT.mod に書く\n"
         "（B: テンポ、T: 拍 0 の曲の時刻（秒）、N: 区間ごとの拍数、\n"
         "S: スロット 0 のポーズと同時に鳴る曲の時刻（秒））\n"
         "--counts N: 区間ごとに N カウント（1 カウントは 1 拍）\n"
         "--bars N: 区間ごとに N 小節。スロット A+1 は小節の頭に着く。\n"
         "小節は FILE.dance に保存された拍子と小節の頭から（なければ 4 拍子、拍 0 から）\n"
         "--from-section K、--from-marker NAME: スロット A の拍の代わりに、\n"
         "FILE.dance の K 番目（1 から）のセクションの頭か、名前 NAME のマーカーの拍から数える"),
     KavtoolFitBeatsCommand},
    {"mod", "draft",
     "mod draft FILE.mod --library A-B --from C --to D [--song SONG] [--seed N]\n"
     "          [--energy E] [--mirror] [--mirror-repeats] [--no-repeat] -o OUT.mod [--json]",
     QT_TRANSLATE_NOOP(
         "kavtool",
         "スロット A..B のポーズで振り付けを下書きし、スロット C..D を埋めて\n"
         "曲の拍に合わせ、OUT.mod とその設定ファイル OUT.dance に書く\n"
         "（SONG: 曲。なければ FILE.dance の曲、N: 案の番号、E: 動きの量 0..1、\n"
         "--mirror: 左右反転したポーズも使う、--mirror-repeats: 繰り返しは左右反転でそろえる、\n"
         "--no-repeat: 繰り返しをそろえない）"),
     KavtoolDraftCommand},
    {"mod", "ease", "mod ease FILE.mod --slots A-B --curve CURVE -o OUT.mod",
     QT_TRANSLATE_NOOP("kavtool",
                       "スロット A..B に着く区間のタイミングカーブを設定して\n"
                       "OUT.mod とその設定ファイル OUT.dance に書く\n"
                       "（CURVE: linear, in, out, in-out, hold, bezier:X1,Y1,X2,Y2）"),
     KavtoolEaseCommand},
    {"x", nullptr, "x FILE.x|FILE.obj|FILE.glb|FILE.gltf [--json]",
     QT_TRANSLATE_NOOP("kavtool", "エディタがメッシュファイル（X、OBJ、glTF）をどう読むかを表示する"),
     nullptr},
    {"import", nullptr, "import FIGURE.glb|FIGURE.gltf -o DIR/NAME.mod [--force]",
     QT_TRANSLATE_NOOP("kavtool",
                       "glTF のシーンから人形を作る: メッシュを X ファイルに、テクスチャを\n"
                       "PNG にして .mod の横に書く（あるファイルは --force でだけ上書きする）"),
     KavtoolImportCommand},
    {"export", nullptr,
     "export FILE.mod|STAGE.stage -o OUT.glb|OUT.gltf [--from A --to B]\n"
     "       [--speeds common|per-slot] [--speed V] [--bake] [--strict]",
     QT_TRANSLATE_NOOP("kavtool", "振り付けを glTF 2.0 に書き出す"), KavtoolExportCommand},
    {"export-html", nullptr,
     "export-html FILE.mod|STAGE.stage -o DANCE.html [--from A --to B]\n"
     "            [--audio SONG [--audio-offset S]] [--loop]\n"
     "            [--toon [--shade 1..4] [--outline thin|normal|thick]] [--no-grid]",
     QT_TRANSLATE_NOOP("kavtool",
                       "振り付けかステージを一つの Web ページに書き出す: 人形、カメラ\n"
                       "トラック、曲（設定ファイルかステージの曲か SONG、Opus）、プレーヤー\n"
                       "を一つの HTML に入れる（見るときには何も取りに行かない）"),
     KavtoolWebPageCommand},
    {"render", nullptr, "render FILE.mod|STAGE.stage -o OUT.mp4|OUT.webm|OUT.gif|DIR/ ...",
     QT_TRANSLATE_NOOP("kavtool", "動画か PNG 連番に書き出す（kavtool render --help）"), KavtoolRenderCommand,
     true},
    {"camera-auto", nullptr, "camera-auto FILE.mod -o OUT.mod [--variant N]",
     QT_TRANSLATE_NOOP("kavtool",
                       "曲の小節と区切り（FILE.dance）から自動でカメラを付け、OUT.mod と\n"
                       "OUT.dance に書く（N: 別の案の番号）"),
     KavtoolCameraAutoCommand, true},
    {"stage", "check", "stage check STAGE.stage",
     QT_TRANSLATE_NOOP("kavtool",
                       "ステージの踊り手、曲、遅れを表示する\n"
                       "（読めないステージは理由を表示して 1 で終わる）"),
     KavtoolStageCommand},
    {"stage", "arrange",
     "stage arrange STAGE.stage --formation line|two-lines|v|circle|grid\n"
     "              --spacing S -o OUT.stage",
     QT_TRANSLATE_NOOP("kavtool",
                       "踊り手を並び順のまま隊形に並べて OUT.stage に書く\n"
                       "（S: となりとの間隔。向き、反転、遅れ、曲はそのまま）"),
     KavtoolStageCommand},
    {"stage", "pose", "stage pose STAGE.stage --step K [--json]",
     QT_TRANSLATE_NOOP("kavtool", "ステージのステップ K での踊り手ごとのワールド行列と位置を表示する"),
     KavtoolStageCommand},
    {"music", nullptr, "music analyze SONG [--json]",
     QT_TRANSLATE_NOOP("kavtool", "曲の長さ、サンプリング周波数、チャンネル数、テンポ、拍を表示する"),
     KavtoolMusicCommand},
};

// The synopsis column's width in the list of forms.
constexpr int kColumn = 35;

// A null command matches every form, and a null verb matches every form of the command. A given
// verb matches only forms that have that verb, so a verbless form such as "x" never matches one.
bool Picked(const KavtoolForm& f, const char* command, const char* verb) {
    if (command && std::strcmp(f.command, command) != 0) return false;
    return !verb || (f.verb && std::strcmp(f.verb, verb) == 0);
}

// Columns a text takes on a terminal: East Asian wide characters take two.
int Width(const QString& text) {
    // This counts UTF-16 units, so a surrogate pair counts 2 columns. For example, "使い方: " is
    // three wide characters plus two narrow ones, which gives 8.
    int w = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6);
        w += wide ? 2 : 1;
    }
    return w;
}

}  // namespace

// A view over the static table; it stays valid for the whole program.
std::span<const KavtoolForm> KavtoolForms() { return kForms; }

QStringList KavtoolCommands() {
    QStringList words;
    // The contains test keeps each word's first place, so "mod" appears once despite its many
    // forms.
    for (const KavtoolForm& f : kForms)
        if (!words.contains(QLatin1String(f.command))) words << QLatin1String(f.command);
    return words;
}

QString KavtoolUsage(const char* command, const char* verb) {
    const QString head = QCoreApplication::translate("kavtool", "使い方: ");
    // Continuation lines line up by the head's terminal width, not its character count, so a
    // translated head still aligns.
    const QString pad(Width(head), QLatin1Char(' '));
    QString out;
    auto add = [&](const QString& synopsis) {
        const QStringList lines = synopsis.split(QLatin1Char('\n'));
        // Only the first line of the whole usage gets the head, and later forms get the pad. A
        // synopsis's own continuation lines add 8 more spaces, the width of "kavtool ".
        out += (out.isEmpty() ? head : pad) + QStringLiteral("kavtool ") + lines[0] + QLatin1Char('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            out += pad + QStringLiteral("        ") + lines[i] + QLatin1Char('\n');
    };
    for (const KavtoolForm& f : kForms)
        if (Picked(f, command, verb)) add(QLatin1String(f.synopsis));
    // The general usage ends with the program's own options.
    if (!command) add(QStringLiteral("--help | --version"));
    return out;
}

QString KavtoolFormList(const char* command, const char* verb) {
    // This is the column where what the form does begins: 2 plus kColumn, which is 37.
    const QString indent(2 + kColumn, QLatin1Char(' '));
    QString out;
    for (const KavtoolForm& f : kForms) {
        if (!Picked(f, command, verb)) continue;
        const QStringList synopsis = QString::fromLatin1(f.synopsis).split(QLatin1Char('\n'));
        // QT_TRANSLATE_NOOP only marks the text, so the translation happens here at run time; the
        // synopsis is never translated.
        const QStringList what = QCoreApplication::translate("kavtool", f.what).split(QLatin1Char('\n'));
        // The first line of what it does beside the synopsis when that is
        // one short line, else under it.
        qsizetype next = 0;
        for (qsizetype i = 0; i < synopsis.size(); ++i) {
            out += QStringLiteral("  ") + synopsis[i];
            // Only a one-line synopsis shorter than 34 characters shares its line. For example,
            // "mod check FILE.mod" is 18 characters, so 17 spaces follow it and the text starts at
            // column 37.
            if (synopsis.size() == 1 && synopsis[i].size() < kColumn - 1) {
                out += QString(kColumn - synopsis[i].size(), QLatin1Char(' ')) + what[0];
                next = 1;
            }
            out += QLatin1Char('\n');
        }
        // The rest of the text, or all of it when nothing shared the synopsis line, goes at the
        // indent.
        for (qsizetype i = next; i < what.size(); ++i) out += indent + what[i] + QLatin1Char('\n');
    }
    return out;
}

QString KavtoolHelp(const char* command, const char* verb) {
    return KavtoolUsage(command, verb) + QLatin1Char('\n') + KavtoolFormList(command, verb);
}

const KavtoolForm* KavtoolRunner(int argc, char** argv) {
    // Only forms with a run are matched. A verbless form matches on the command alone, and a form
    // with a verb also needs argv[2]. The first match in table order is returned, so "mod dump"
    // yields null.
    if (argc < 2) return nullptr;
    for (const KavtoolForm& f : kForms)
        if (f.run && std::strcmp(f.command, argv[1]) == 0 &&
            (!f.verb || (argc > 2 && std::strcmp(f.verb, argv[2]) == 0)))
            return &f;
    return nullptr;
}
