// The editor's menus (see menu_resource.h).
#include "menu_resource.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <tuple>

namespace {

// Every text is Japanese, UTF-8, translated in the context "Menu".
struct Entry {
    // Passed to QCoreApplication::translate in the context "Menu"; a text with no translation is
    // shown as it is.
    const char* text;
    int id;
    // Anything above 1 also makes the action checkable but leaves it unchecked.
    int check;  // -1 = no check mark ever, 0 = off, 1 = on
};

// The action keeps its command id as the "commandId" property, which MenuAction searches for.
QAction* Add(QMenu* menu, const Entry& e) {
    QAction* a = menu->addAction(QCoreApplication::translate("Menu", e.text));
    a->setProperty("commandId", e.id);
    if (e.check >= 0) {
        a->setCheckable(true);
        a->setChecked(e.check == 1);
    }
    return a;
}

// The shortcuts belong to the action, so they work while it is in the menu bar even with the menu
// closed.
QAction* Add(QMenu* menu, const Entry& e, const QList<QKeySequence>& keys) {
    QAction* a = Add(menu, e);
    a->setShortcuts(keys);
    return a;
}

// "言語": the choice is kept in the settings at once and read at the next
// start, when the menus and pages are built in that language.
void AddLanguageMenu(QMenu* view) {
    // Each of the three language entries is checked only when its language equals the stored
    // setting, so exactly one starts checked.
    QMenu* menu = view->addMenu(QCoreApplication::translate("Menu", "言語"));
    // The group makes the entries exclusive: checking one unchecks the others. It is parented to
    // the menu and goes away with it.
    auto* group = new QActionGroup(menu);
    const UiLanguage now = LanguageSetting();
    // All three tuples have one type, since QT_TRANSLATE_NOOP yields the plain string, so the
    // structured binding can walk the list.
    for (const auto& [text, id, language] :
         {std::tuple{QT_TRANSLATE_NOOP("Menu", "システムに合わせる"), int(IDM_LANGUAGE_SYSTEM),
                     UiLanguage::System},
          std::tuple{"日本語", int(IDM_LANGUAGE_JAPANESE), UiLanguage::Japanese},
          std::tuple{"English", int(IDM_LANGUAGE_ENGLISH), UiLanguage::English}}) {
        // The languages' own names are not in the catalogue: every language shows them as they are.
        QAction* a = Add(menu, {text, id, language == now ? 1 : 0});
        group->addAction(a);
        // The language is captured by value; the action is the connection's context, so the
        // connection ends when the action is destroyed.
        QObject::connect(a, &QAction::triggered, a, [l = language] { SetLanguageSetting(l); });
    }
    menu->addSeparator();
    // A disabled entry that serves only as a note under the choices.
    menu->addAction(QCoreApplication::translate("Menu", "次回の起動から切り替わります"))->setEnabled(false);
}

}  // namespace

// Builds the whole bar from scratch, taking its check marks from the settings and defaults at this
// moment; it must run after the language is installed, since every text is translated here.
QMenuBar* LoadMainMenu(QWidget* parent) {
    auto* bar = new QMenuBar(parent);

    QMenu* file = bar->addMenu(QCoreApplication::translate("Menu", "ファイル"));
    Add(file, {QT_TRANSLATE_NOOP("Menu", "新規"), IDM_NEW, -1}, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    Add(file, {QT_TRANSLATE_NOOP("Menu", "開く…"), IDM_OPEN, -1}, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    Add(file, {QT_TRANSLATE_NOOP("Menu", "上書き保存"), IDM_SAVE, -1}, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    Add(file, {QT_TRANSLATE_NOOP("Menu", "名前を付けて保存…"), IDM_SAVE_AS, -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    file->addSeparator();
    Add(file, {QT_TRANSLATE_NOOP("Menu", "glTFから人形を作成…"), IDM_IMPORT_GLTF, -1});
    file->addSeparator();
    Add(file, {QT_TRANSLATE_NOOP("Menu", "ステージを開く…"), IDM_STAGE_OPEN, -1});
    Add(file, {QT_TRANSLATE_NOOP("Menu", "新しいステージ…"), IDM_STAGE_NEW, -1});
    Add(file, {QT_TRANSLATE_NOOP("Menu", "ステージに踊り手を追加…"), IDM_STAGE_ADD, -1});
    file->addSeparator();
    // Text-less, hidden slots with consecutive ids from IDM_RECENT_FIRST, so each can be found by
    // MenuAction, given a name and shown.
    for (int i = 0; i < kRecentFiles; ++i) Add(file, {"", IDM_RECENT_FIRST + i, -1})->setVisible(false);
    file->addSeparator();
    Add(file, {QT_TRANSLATE_NOOP("Menu", "終了"), IDM_EXIT, -1}, {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    QMenu* edit = bar->addMenu(QCoreApplication::translate("Menu", "編集"));
    // Undo and redo start disabled, as there is nothing to undo in a fresh document.
    Add(edit, {QT_TRANSLATE_NOOP("Menu", "元に戻す"), IDM_UNDO, -1}, {QKeySequence(Qt::CTRL | Qt::Key_Z)})
        ->setEnabled(false);
    // Redo answers to both Ctrl+Y and Ctrl+Shift+Z.
    Add(edit, {QT_TRANSLATE_NOOP("Menu", "やり直し"), IDM_REDO, -1},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
        ->setEnabled(false);
    edit->addSeparator();
    Add(edit, {QT_TRANSLATE_NOOP("Menu", "ポーズをコピー"), IDM_COPY_POSE, -1},
        {QKeySequence(Qt::CTRL | Qt::Key_C)});
    Add(edit, {QT_TRANSLATE_NOOP("Menu", "パーツのポーズをコピー"), IDM_COPY_PART_POSE, -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    Add(edit, {QT_TRANSLATE_NOOP("Menu", "ポーズを貼り付け"), IDM_PASTE_POSE, -1},
        {QKeySequence(Qt::CTRL | Qt::Key_V)});
    Add(edit, {QT_TRANSLATE_NOOP("Menu", "左右反転して貼り付け"), IDM_PASTE_MIRRORED, -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)});
    Add(edit, {QT_TRANSLATE_NOOP("Menu", "保存番号のポーズをコピー"), IDM_COPY_SLOT, -1});
    Add(edit, {QT_TRANSLATE_NOOP("Menu", "保存番号に貼り付け"), IDM_PASTE_SLOT, -1});
    Add(edit, {QT_TRANSLATE_NOOP("Menu", "保存番号に左右反転して貼り付け"), IDM_PASTE_SLOT_MIRRORED, -1});
    edit->addSeparator();
    Add(edit, {QT_TRANSLATE_NOOP("Menu", "保存番号を挿入"), IDM_INSERT_SLOT, -1});
    Add(edit, {QT_TRANSLATE_NOOP("Menu", "保存番号を削除"), IDM_DELETE_SLOT, -1});
    edit->addSeparator();
    // The part tree panel handles these over its tree; here they are greyed.
    for (const Entry& e : {Entry{QT_TRANSLATE_NOOP("Menu", "選択"), IDM_SELECT, -1},
                           Entry{QT_TRANSLATE_NOOP("Menu", "パーツを追加"), IDM_ADD_PART, -1},
                           Entry{QT_TRANSLATE_NOOP("Menu", "Xファイルを変更"), IDM_CHANGE_XFILE, -1},
                           Entry{QT_TRANSLATE_NOOP("Menu", "名前を変更"), IDM_RENAME, -1},
                           Entry{QT_TRANSLATE_NOOP("Menu", "パーツを削除"), IDM_DELETE_PART, -1}})
        Add(edit, e)->setEnabled(false);
    edit->addSeparator();
    // A submenu of the edit menu; its entries move and change the dancers of a stage.
    QMenu* stage = edit->addMenu(QCoreApplication::translate("Menu", "ステージ"));
    Add(stage, {QT_TRANSLATE_NOOP("Menu", "踊り手の位置と向き…"), IDM_STAGE_PLACE, -1});
    Add(stage, {QT_TRANSLATE_NOOP("Menu", "踊り手を左右反転"), IDM_STAGE_MIRROR, -1});
    Add(stage, {QT_TRANSLATE_NOOP("Menu", "踊り手の遅れ…"), IDM_STAGE_DELAY, -1});
    Add(stage, {QT_TRANSLATE_NOOP("Menu", "並べる…"), IDM_STAGE_ARRANGE, -1});
    stage->addSeparator();
    // Alt with the arrow keys moves a dancer; the plain arrows stay free for other use.
    Add(stage, {QT_TRANSLATE_NOOP("Menu", "踊り手を左へ"), IDM_STAGE_LEFT, -1},
        {QKeySequence(Qt::ALT | Qt::Key_Left)});
    Add(stage, {QT_TRANSLATE_NOOP("Menu", "踊り手を右へ"), IDM_STAGE_RIGHT, -1},
        {QKeySequence(Qt::ALT | Qt::Key_Right)});
    Add(stage, {QT_TRANSLATE_NOOP("Menu", "踊り手を奥へ"), IDM_STAGE_BACK, -1},
        {QKeySequence(Qt::ALT | Qt::Key_Up)});
    Add(stage, {QT_TRANSLATE_NOOP("Menu", "踊り手を手前へ"), IDM_STAGE_FRONT, -1},
        {QKeySequence(Qt::ALT | Qt::Key_Down)});

    QMenu* view = bar->addMenu(QCoreApplication::translate("Menu", "表示"));
    // The first three start checked, onion skin starts unchecked, and the gizmo mark copies
    // GizmosShown() at the moment the bar is built.
    Add(view, {QT_TRANSLATE_NOOP("Menu", "ライン・スフィアを表示"), IDM_LINES, 1});
    Add(view, {QT_TRANSLATE_NOOP("Menu", "文字を表示"), IDM_TEXT, 1});
    Add(view, {QT_TRANSLATE_NOOP("Menu", "タイムラインを表示"), IDM_TIMELINE, 1});
    Add(view, {QT_TRANSLATE_NOOP("Menu", "オニオンスキン"), IDM_ONION, 0});
    Add(view, {QT_TRANSLATE_NOOP("Menu", "ギズモを表示"), IDM_GIZMOS, GizmosShown() ? 1 : 0});
    AddLanguageMenu(view);

    QMenu* play = bar->addMenu(QCoreApplication::translate("Menu", "再生"));
    // Space, Page Up and Page Down are shortcuts without modifiers, so they fire wherever the menu
    // bar's window has focus.
    Add(play, {QT_TRANSLATE_NOOP("Menu", "再生／停止"), IDM_PLAY_STOP, -1}, {QKeySequence(Qt::Key_Space)});
    Add(play, {QT_TRANSLATE_NOOP("Menu", "次の保存番号"), IDM_NEXT_SLOT, -1}, {QKeySequence(Qt::Key_PageUp)});
    Add(play, {QT_TRANSLATE_NOOP("Menu", "前の保存番号"), IDM_PREV_SLOT, -1},
        {QKeySequence(Qt::Key_PageDown)});

    QMenu* music = bar->addMenu(QCoreApplication::translate("Menu", "音楽"));
    Add(music, {QT_TRANSLATE_NOOP("Menu", "音楽を開く…"), IDM_MUSIC_OPEN, -1});
    Add(music, {QT_TRANSLATE_NOOP("Menu", "音楽を外す"), IDM_MUSIC_REMOVE, -1});
    music->addSeparator();
    Add(music, {QT_TRANSLATE_NOOP("Menu", "開始位置…"), IDM_MUSIC_OFFSET, -1});
    Add(music, {QT_TRANSLATE_NOOP("Menu", "音量…"), IDM_MUSIC_VOLUME, -1});
    Add(music, {QT_TRANSLATE_NOOP("Menu", "ミュート"), IDM_MUSIC_MUTE, 0});
    music->addSeparator();
    Add(music, {QT_TRANSLATE_NOOP("Menu", "テンポ…"), IDM_MUSIC_TEMPO, -1});
    Add(music, {QT_TRANSLATE_NOOP("Menu", "最初の拍…"), IDM_MUSIC_FIRST_BEAT, -1});
    Add(music, {QT_TRANSLATE_NOOP("Menu", "テンポ×2"), IDM_MUSIC_DOUBLE_TEMPO, -1});
    Add(music, {QT_TRANSLATE_NOOP("Menu", "テンポ÷2"), IDM_MUSIC_HALF_TEMPO, -1});
    Add(music, {QT_TRANSLATE_NOOP("Menu", "拍子…"), IDM_MUSIC_METER, -1});
    Add(music, {QT_TRANSLATE_NOOP("Menu", "タップテンポ"), IDM_MUSIC_TAP_TEMPO, -1},
        {QKeySequence(Qt::Key_T)});
    music->addSeparator();
    Add(music, {QT_TRANSLATE_NOOP("Menu", "拍に合わせる…"), IDM_MUSIC_FIT_BEATS, -1});
    Add(music, {QT_TRANSLATE_NOOP("Menu", "振り付けの下書き…"), IDM_MUSIC_DRAFT, -1});
    // No song at start: the editor enables these as the document gets one.
    for (int id = IDM_MUSIC_REMOVE; id <= IDM_MUSIC_LAST; ++id)
        if (QAction* a = MenuAction(bar, id)) a->setEnabled(false);

    // The menu entries below the music ones are built after the disabling loop, so none of them
    // start greyed by it.
    QMenu* toon = bar->addMenu(QCoreApplication::translate("Menu", "トゥーン"));
    Add(toon, {QT_TRANSLATE_NOOP("Menu", "有効"), IDM_TOON, 0});
    QMenu* shade = toon->addMenu(QCoreApplication::translate("Menu", "影の濃さ"));
    // All four shades are checkable and no action group ties them together here; the second starts
    // checked.
    Add(shade, {QT_TRANSLATE_NOOP("Menu", "薄い"), IDM_SHADE_LIGHT, 0});
    Add(shade, {QT_TRANSLATE_NOOP("Menu", "標準"), IDM_SHADE_NORMAL, 1});
    Add(shade, {QT_TRANSLATE_NOOP("Menu", "濃い"), IDM_SHADE_DARK, 0});
    Add(shade, {QT_TRANSLATE_NOOP("Menu", "真っ黒"), IDM_SHADE_BLACK, 0});
    QMenu* outline = toon->addMenu(QCoreApplication::translate("Menu", "輪郭"));
    // As with the shades, the middle width starts checked and the entries are not grouped here.
    Add(outline, {QT_TRANSLATE_NOOP("Menu", "細い"), IDM_OUTLINE_THIN, 0});
    Add(outline, {QT_TRANSLATE_NOOP("Menu", "標準"), IDM_OUTLINE_NORMAL, 1});
    Add(outline, {QT_TRANSLATE_NOOP("Menu", "太い"), IDM_OUTLINE_THICK, 0});

    QMenu* camera = bar->addMenu(QCoreApplication::translate("Menu", "カメラ視点"));
    // The follow camera starts checked and the other two unchecked.
    Add(camera, {QT_TRANSLATE_NOOP("Menu", "追尾カメラ"), IDM_FOLLOW_CAMERA, 1});
    Add(camera, {QT_TRANSLATE_NOOP("Menu", "固定カメラ"), IDM_FIXED_CAMERA, 0});
    Add(camera, {QT_TRANSLATE_NOOP("Menu", "なめらか追尾"), IDM_SMOOTH_CAMERA, 0});

    QMenu* track = bar->addMenu(QCoreApplication::translate("Menu", "カメラ"));
    Add(track, {QT_TRANSLATE_NOOP("Menu", "カメラキーを記録"), IDM_CAMERA_KEY, -1});
    Add(track, {QT_TRANSLATE_NOOP("Menu", "カメラを自動で付ける"), IDM_CAMERA_AUTO, -1});
    Add(track, {QT_TRANSLATE_NOOP("Menu", "別の案"), IDM_CAMERA_ANOTHER, -1});
    track->addSeparator();
    // A checkable toggle that starts off, unlike the three commands above it.
    Add(track, {QT_TRANSLATE_NOOP("Menu", "カメラで見る"), IDM_CAMERA_VIEW, 0});

    QMenu* out = bar->addMenu(QCoreApplication::translate("Menu", "書き出し"));
    Add(out, {QT_TRANSLATE_NOOP("Menu", "glTF 2.0 (.glb)…"), IDM_EXPORT_GLTF, -1});
    Add(out, {QT_TRANSLATE_NOOP("Menu", "動画…"), IDM_EXPORT_VIDEO, -1});
    Add(out, {QT_TRANSLATE_NOOP("Menu", "Webページ…"), IDM_EXPORT_WEB_PAGE, -1});

    // The ampersand marks the mnemonic letter, so Alt+H opens this menu.
    QMenu* help = bar->addMenu(QCoreApplication::translate("Menu", "ヘルプ(&H)"));
    Add(help, {QT_TRANSLATE_NOOP("Menu", "バージョン(&A)"), IDM_VERSION, -1});
    return bar;
}

// Searches every action under the bar, submenus' ones included, and returns the first one that
// matches. An action without the property reads as 0, so looking up id 0 can return a separator or
// a submenu's action.
QAction* MenuAction(QMenuBar* menu, int id) {
    for (QAction* a : menu->findChildren<QAction*>())
        if (a->property("commandId").toInt() == id) return a;
    return nullptr;
}
