// The editor's menus (see menu_resource.h).
#include "menu_resource.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

struct Entry {
    const char16_t* text;
    int id;
    int check;  // -1 = no check mark ever, 0 = off, 1 = on
};

QAction* Add(QMenu* menu, const Entry& e) {
    QAction* a = menu->addAction(QString::fromUtf16(e.text));
    a->setProperty("commandId", e.id);
    if (e.check >= 0) {
        a->setCheckable(true);
        a->setChecked(e.check == 1);
    }
    return a;
}

QAction* Add(QMenu* menu, const Entry& e, const QList<QKeySequence>& keys) {
    QAction* a = Add(menu, e);
    a->setShortcuts(keys);
    return a;
}

}  // namespace

QMenuBar* LoadMainMenu(QWidget* parent) {
    auto* bar = new QMenuBar(parent);

    QMenu* file = bar->addMenu(QStringLiteral("ファイル"));
    Add(file, {u"新規", IDM_NEW, -1}, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    Add(file, {u"開く…", IDM_OPEN, -1}, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    Add(file, {u"上書き保存", IDM_SAVE, -1}, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    Add(file, {u"名前を付けて保存…", IDM_SAVE_AS, -1}, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    file->addSeparator();
    Add(file, {u"glTFから人形を作成…", IDM_IMPORT_GLTF, -1});
    file->addSeparator();
    for (int i = 0; i < kRecentFiles; ++i) Add(file, {u"", IDM_RECENT_FIRST + i, -1})->setVisible(false);
    file->addSeparator();
    Add(file, {u"終了", IDM_EXIT, -1}, {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    QMenu* edit = bar->addMenu(QStringLiteral("編集"));
    Add(edit, {u"元に戻す", IDM_UNDO, -1}, {QKeySequence(Qt::CTRL | Qt::Key_Z)})->setEnabled(false);
    Add(edit, {u"やり直し", IDM_REDO, -1},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
        ->setEnabled(false);
    edit->addSeparator();
    Add(edit, {u"ポーズをコピー", IDM_COPY_POSE, -1}, {QKeySequence(Qt::CTRL | Qt::Key_C)});
    Add(edit, {u"パーツのポーズをコピー", IDM_COPY_PART_POSE, -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    Add(edit, {u"ポーズを貼り付け", IDM_PASTE_POSE, -1}, {QKeySequence(Qt::CTRL | Qt::Key_V)});
    Add(edit, {u"左右反転して貼り付け", IDM_PASTE_MIRRORED, -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)});
    Add(edit, {u"保存番号のポーズをコピー", IDM_COPY_SLOT, -1});
    Add(edit, {u"保存番号に貼り付け", IDM_PASTE_SLOT, -1});
    Add(edit, {u"保存番号に左右反転して貼り付け", IDM_PASTE_SLOT_MIRRORED, -1});
    edit->addSeparator();
    Add(edit, {u"保存番号を挿入", IDM_INSERT_SLOT, -1});
    Add(edit, {u"保存番号を削除", IDM_DELETE_SLOT, -1});
    edit->addSeparator();
    // The part tree panel handles these over its tree; here they are greyed.
    for (const Entry& e : {Entry{u"選択", IDM_SELECT, -1}, Entry{u"パーツを追加", IDM_ADD_PART, -1},
                           Entry{u"Xファイルを変更", IDM_CHANGE_XFILE, -1},
                           Entry{u"名前を変更", IDM_RENAME, -1}, Entry{u"パーツを削除", IDM_DELETE_PART, -1}})
        Add(edit, e)->setEnabled(false);

    QMenu* view = bar->addMenu(QStringLiteral("表示"));
    Add(view, {u"ライン・スフィアを表示", IDM_LINES, 1});
    Add(view, {u"文字を表示", IDM_TEXT, 1});
    Add(view, {u"タイムラインを表示", IDM_TIMELINE, 1});
    Add(view, {u"オニオンスキン", IDM_ONION, 0});
    Add(view, {u"ギズモを表示", IDM_GIZMOS, GizmosShown() ? 1 : 0});

    QMenu* play = bar->addMenu(QStringLiteral("再生"));
    Add(play, {u"再生／停止", IDM_PLAY_STOP, -1}, {QKeySequence(Qt::Key_Space)});
    Add(play, {u"次の保存番号", IDM_NEXT_SLOT, -1}, {QKeySequence(Qt::Key_PageUp)});
    Add(play, {u"前の保存番号", IDM_PREV_SLOT, -1}, {QKeySequence(Qt::Key_PageDown)});

    QMenu* music = bar->addMenu(QStringLiteral("音楽"));
    Add(music, {u"音楽を開く…", IDM_MUSIC_OPEN, -1});
    Add(music, {u"音楽を外す", IDM_MUSIC_REMOVE, -1});
    music->addSeparator();
    Add(music, {u"開始位置…", IDM_MUSIC_OFFSET, -1});
    Add(music, {u"音量…", IDM_MUSIC_VOLUME, -1});
    Add(music, {u"ミュート", IDM_MUSIC_MUTE, 0});
    music->addSeparator();
    Add(music, {u"テンポ…", IDM_MUSIC_TEMPO, -1});
    Add(music, {u"最初の拍…", IDM_MUSIC_FIRST_BEAT, -1});
    Add(music, {u"テンポ×2", IDM_MUSIC_DOUBLE_TEMPO, -1});
    Add(music, {u"テンポ÷2", IDM_MUSIC_HALF_TEMPO, -1});
    Add(music, {u"タップテンポ", IDM_MUSIC_TAP_TEMPO, -1}, {QKeySequence(Qt::Key_T)});
    music->addSeparator();
    Add(music, {u"拍に合わせる…", IDM_MUSIC_FIT_BEATS, -1});
    // No song at start: the editor enables these as the document gets one.
    for (int id = IDM_MUSIC_REMOVE; id <= IDM_MUSIC_LAST; ++id)
        if (QAction* a = MenuAction(bar, id)) a->setEnabled(false);

    QMenu* toon = bar->addMenu(QStringLiteral("トゥーン"));
    Add(toon, {u"有効", IDM_TOON, 0});
    QMenu* shade = toon->addMenu(QStringLiteral("影の濃さ"));
    Add(shade, {u"薄い", IDM_SHADE_LIGHT, 0});
    Add(shade, {u"標準", IDM_SHADE_NORMAL, 1});
    Add(shade, {u"濃い", IDM_SHADE_DARK, 0});
    Add(shade, {u"真っ黒", IDM_SHADE_BLACK, 0});
    QMenu* outline = toon->addMenu(QStringLiteral("輪郭"));
    Add(outline, {u"細い", IDM_OUTLINE_THIN, 0});
    Add(outline, {u"標準", IDM_OUTLINE_NORMAL, 1});
    Add(outline, {u"太い", IDM_OUTLINE_THICK, 0});

    QMenu* camera = bar->addMenu(QStringLiteral("カメラ視点"));
    Add(camera, {u"追尾カメラ", IDM_FOLLOW_CAMERA, 1});
    Add(camera, {u"固定カメラ", IDM_FIXED_CAMERA, 0});

    QMenu* out = bar->addMenu(QStringLiteral("書き出し"));
    Add(out, {u"glTF 2.0 (.glb)…", IDM_EXPORT_GLTF, -1});
    Add(out, {u"動画…", IDM_EXPORT_VIDEO, -1});

    QMenu* help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    Add(help, {u"バージョン(&A)", IDM_VERSION, -1});
    return bar;
}

QAction* MenuAction(QMenuBar* menu, int id) {
    for (QAction* a : menu->findChildren<QAction*>())
        if (a->property("commandId").toInt() == id) return a;
    return nullptr;
}
