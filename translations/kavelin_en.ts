<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Files</name>
    <message>
        <source>%1 バイト</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>フォルダです。</source>
        <translation>It is a folder.</translation>
    </message>
    <message>
        <source>普通のファイルではありません（デバイスやパイプは読み込めません）。</source>
        <translation>It is not a regular file (devices and pipes cannot be read).</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます（%1、上限は %2）。</source>
        <translation>The file is too large (%1, the limit is %2).</translation>
    </message>
    <message>
        <source>メモリが足りないため読み込めません。</source>
        <translation>Not enough memory to read it.</translation>
    </message>
    <message>
        <source>ファイルが見つかりません。</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <source>ファイルを読む権限がありません。</source>
        <translation>No permission to read the file.</translation>
    </message>
    <message>
        <source>ファイルが読み込み中に短くなりました。</source>
        <translation>The file became shorter while it was read.</translation>
    </message>
    <message>
        <source>ファイルを読み込めませんでした（%1）。</source>
        <translation>The file could not be read (%1).</translation>
    </message>
    <message>
        <source>ディスクの空き容量が足りません。</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>この場所に書き込む権限がありません。</source>
        <translation>No permission to write here.</translation>
    </message>
    <message>
        <source>この場所は読み取り専用です。</source>
        <translation>This place is read-only.</translation>
    </message>
    <message>
        <source>保存先のフォルダが見つかりません。</source>
        <translation>The folder to save in does not exist.</translation>
    </message>
    <message>
        <source>同じ名前のフォルダがあります。</source>
        <translation>A folder has the same name.</translation>
    </message>
    <message>
        <source>ファイル名が長すぎます。</source>
        <translation>The file name is too long.</translation>
    </message>
    <message>
        <source>シンボリックリンクが循環しています。</source>
        <translation>The symbolic links form a loop.</translation>
    </message>
    <message>
        <source>書き込み中に入出力エラーが起きました。</source>
        <translation>An input/output error happened while writing.</translation>
    </message>
    <message>
        <source>メモリが足りないため保存できません。</source>
        <translation>Not enough memory to save.</translation>
    </message>
    <message>
        <source>書き込みに失敗しました（%1）。</source>
        <translation>Writing failed (%1).</translation>
    </message>
    <message>
        <source>保存先が普通のファイルではありません（デバイスやパイプには保存できません）。</source>
        <translation>The target is not a regular file (nothing can be saved to devices and pipes).</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>システムに合わせる</source>
        <translation>Same as the System</translation>
    </message>
    <message>
        <source>次回の起動から切り替わります</source>
        <translation>Takes effect at the next start</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>新規</source>
        <translation>New</translation>
    </message>
    <message>
        <source>開く…</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>上書き保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>名前を付けて保存…</source>
        <translation>Save As…</translation>
    </message>
    <message>
        <source>glTFから人形を作成…</source>
        <translation>Figure from glTF…</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>編集</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>やり直し</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>ポーズをコピー</source>
        <translation>Copy Pose</translation>
    </message>
    <message>
        <source>パーツのポーズをコピー</source>
        <translation>Copy Part&apos;s Pose</translation>
    </message>
    <message>
        <source>ポーズを貼り付け</source>
        <translation>Paste Pose</translation>
    </message>
    <message>
        <source>左右反転して貼り付け</source>
        <translation>Paste Mirrored</translation>
    </message>
    <message>
        <source>保存番号のポーズをコピー</source>
        <translation>Copy Slot&apos;s Pose</translation>
    </message>
    <message>
        <source>保存番号に貼り付け</source>
        <translation>Paste into Slot</translation>
    </message>
    <message>
        <source>保存番号に左右反転して貼り付け</source>
        <translation>Paste Mirrored into Slot</translation>
    </message>
    <message>
        <source>保存番号を挿入</source>
        <translation>Insert Slot</translation>
    </message>
    <message>
        <source>保存番号を削除</source>
        <translation>Delete Slot</translation>
    </message>
    <message>
        <source>選択</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>パーツを追加</source>
        <translation>Add Part</translation>
    </message>
    <message>
        <source>Xファイルを変更</source>
        <translation>Change X File</translation>
    </message>
    <message>
        <source>名前を変更</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>パーツを削除</source>
        <translation>Delete Part</translation>
    </message>
    <message>
        <source>表示</source>
        <translation>View</translation>
    </message>
    <message>
        <source>ライン・スフィアを表示</source>
        <translation>Show Lines and Spheres</translation>
    </message>
    <message>
        <source>文字を表示</source>
        <translation>Show Text</translation>
    </message>
    <message>
        <source>タイムラインを表示</source>
        <translation>Show Timeline</translation>
    </message>
    <message>
        <source>オニオンスキン</source>
        <translation>Onion Skin</translation>
    </message>
    <message>
        <source>ギズモを表示</source>
        <translation>Show Gizmos</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>再生／停止</source>
        <translation>Play/Stop</translation>
    </message>
    <message>
        <source>次の保存番号</source>
        <translation>Next Slot</translation>
    </message>
    <message>
        <source>前の保存番号</source>
        <translation>Previous Slot</translation>
    </message>
    <message>
        <source>音楽</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>音楽を開く…</source>
        <translation>Open Music…</translation>
    </message>
    <message>
        <source>音楽を外す</source>
        <translation>Remove Music</translation>
    </message>
    <message>
        <source>開始位置…</source>
        <translation>Start Offset…</translation>
    </message>
    <message>
        <source>音量…</source>
        <translation>Volume…</translation>
    </message>
    <message>
        <source>ミュート</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>テンポ…</source>
        <translation>Tempo…</translation>
    </message>
    <message>
        <source>最初の拍…</source>
        <translation>First Beat…</translation>
    </message>
    <message>
        <source>テンポ×2</source>
        <translation>Tempo ×2</translation>
    </message>
    <message>
        <source>テンポ÷2</source>
        <translation>Tempo ÷2</translation>
    </message>
    <message>
        <source>タップテンポ</source>
        <translation>Tap Tempo</translation>
    </message>
    <message>
        <source>拍に合わせる…</source>
        <translation>Fit to Beats…</translation>
    </message>
    <message>
        <source>トゥーン</source>
        <translation>Toon</translation>
    </message>
    <message>
        <source>有効</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>影の濃さ</source>
        <translation>Shade Depth</translation>
    </message>
    <message>
        <source>薄い</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>標準</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>濃い</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>真っ黒</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>輪郭</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>細い</source>
        <translation>Thin</translation>
    </message>
    <message>
        <source>太い</source>
        <translation>Thick</translation>
    </message>
    <message>
        <source>カメラ視点</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>追尾カメラ</source>
        <translation>Follow Camera</translation>
    </message>
    <message>
        <source>固定カメラ</source>
        <translation>Fixed Camera</translation>
    </message>
    <message>
        <source>書き出し</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>glTF 2.0 (.glb)…</source>
        <translation>glTF 2.0 (.glb)…</translation>
    </message>
    <message>
        <source>動画…</source>
        <translation>Video…</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>バージョン(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
</context>
<context>
    <name>Pages</name>
    <message>
        <source>現在の保存番号</source>
        <translation>Current slot</translation>
    </message>
    <message>
        <source>番</source>
        <translation> </translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>アニメーション速度設定用</source>
        <translation>Speeds of slots</translation>
    </message>
    <message>
        <source>から</source>
        <translation>to</translation>
    </message>
    <message>
        <source>番号セット</source>
        <translation>Set slot</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>までのアニメーション速度</source>
        <translation>speed</translation>
    </message>
    <message>
        <source>速度セット</source>
        <translation>Set speed</translation>
    </message>
    <message>
        <source>アニメーション速度変更</source>
        <translation>Playback speed</translation>
    </message>
    <message>
        <source>アニメーション速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>リセット</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>アニメーション再生用</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>アニメーション
開始番号</source>
        <translation>First
slot</translation>
    </message>
    <message>
        <source>アニメーション
終了番号</source>
        <translation>Last
slot</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Store</translation>
    </message>
    <message>
        <source>読込</source>
        <translation>Recall</translation>
    </message>
    <message>
        <source>ファイル保存</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>ファイル読込</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>一度だけ再生</source>
        <translation>Play once</translation>
    </message>
    <message>
        <source>状況</source>
        <translation>Pose</translation>
    </message>
    <message>
        <source>ツリービュー</source>
        <translation>Part tree</translation>
    </message>
    <message>
        <source>アニメ</source>
        <translation>Animation</translation>
    </message>
    <message>
        <source>背景色</source>
        <translation>Backdrop</translation>
    </message>
    <message>
        <source>赤</source>
        <translation>R</translation>
    </message>
    <message>
        <source>緑</source>
        <translation>G</translation>
    </message>
    <message>
        <source>青</source>
        <translation>B</translation>
    </message>
    <message>
        <source>現在選択中のパーツ</source>
        <translation>Selected part</translation>
    </message>
    <message>
        <source>回転・移動軸設定</source>
        <translation>Drag mode and axis</translation>
    </message>
    <message>
        <source>回転モード</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>移動モード</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>X軸モード</source>
        <translation>X axis</translation>
    </message>
    <message>
        <source>Y軸モード</source>
        <translation>Y axis</translation>
    </message>
    <message>
        <source>Z軸モード</source>
        <translation>Z axis</translation>
    </message>
    <message>
        <source>回転時に子を回転させない</source>
        <translation>Turn without children</translation>
    </message>
    <message>
        <source>IKモード</source>
        <translation>IK mode</translation>
    </message>
    <message>
        <source>180°回転</source>
        <translation>Turn 180°</translation>
    </message>
    <message>
        <source>現在のパーツをクリア</source>
        <translation>Clear this part</translation>
    </message>
    <message>
        <source>全てのパーツをクリア</source>
        <translation>Clear all parts</translation>
    </message>
    <message>
        <source>現在の全てのパーツ座標を初期配置に変更</source>
        <translation>Make all positions the initial placement</translation>
    </message>
</context>
<context>
    <name>kavconv</name>
    <message>
        <source>使い方: kavconv MOTION.txt PARTS.prt -o OUT.mod
  旧形式のモーションファイルと部品リストから振付ファイルを作ります。
  引数なしで起動するとダイアログを開きます。
</source>
        <translation>usage: kavconv MOTION.txt PARTS.prt -o OUT.mod
  Makes a choreography file from a motion file of the old layout and a part list.
  Started without arguments, it opens its dialog.
</translation>
    </message>
    <message>
        <source>
オプション:
  -o OUT.mod     書き出す振付ファイル
  -h, --help     この使い方を表示する。
  -v, --version  バージョンを表示する。
</source>
        <translation>
Options:
  -o OUT.mod     the choreography file to write
  -h, --help     shows this help.
  -v, --version  shows the version.
</translation>
    </message>
    <message>
        <source>不明なオプション %1%2</source>
        <translation>unknown option %1%2</translation>
    </message>
    <message>
        <source>-o の後に出力ファイルがありません</source>
        <translation>no output file after -o</translation>
    </message>
    <message>
        <source>オプションが正しくありません（%1）</source>
        <translation>wrong options (%1)</translation>
    </message>
    <message>
        <source>-o が二度あります</source>
        <translation>-o is given twice</translation>
    </message>
    <message>
        <source>入力ファイルは二つ必要です</source>
        <translation>two input files are needed</translation>
    </message>
    <message>
        <source>出力ファイルを -o で指定してください</source>
        <translation>name the output file with -o</translation>
    </message>
    <message>
        <source>%1はファイル名ではありません</source>
        <translation>%1 is not a file name</translation>
    </message>
    <message>
        <source>出力先%1は入力ファイルと同じです</source>
        <translation>the output %1 is one of the input files</translation>
    </message>
    <message>
        <source>%1の%2行目はUTF-8として読み、Shift-JISに変換しました: %3</source>
        <translation>line %2 of %1 was read as UTF-8 and converted to Shift-JIS: %3</translation>
    </message>
</context>
<context>
    <name>kavelin</name>
    <message>
        <source>Kavelin: 剛体パーツのキャラクターのキーポーズアニメーションを作るエディタ</source>
        <translation>Kavelin: a key-pose animation editor for characters made of rigid parts</translation>
    </message>
    <message>
        <source>この使い方を表示する。</source>
        <translation>Shows this help.</translation>
    </message>
    <message>
        <source>開く振り付けファイル（省略可）</source>
        <translation>The choreography file to open (optional)</translation>
    </message>
    <message>
        <source>開けるファイルは一つだけです。</source>
        <translation>Only one file can be opened.</translation>
    </message>
</context>
<context>
    <name>kavtool</name>
    <message>
        <source>kavtool: 振り付けファイル（.mod）と X ファイルをコマンドラインで調べる道具

  mod dump FILE.mod [--json]         パーツの木、初期配置、速度、記憶したポーズを表示する
  mod check FILE.mod                 正しいファイルなら 0、そうでなければ理由を表示して 1 で終わる
  mod resave IN.mod OUT.mod          読み込んで保存し直す
  mod pose FILE.mod SLOT [--json]    スロットでの各パーツのワールド行列と位置を表示する
  mod pose FILE.mod --from A --step K [--speeds common|per-slot] [--speed V] [--json]
                                     スロット A から再生したフレーム K（0 は A のポーズ）の
                                     ワールド行列と位置を、タイミングカーブ込みで表示する
  mod fit-beats FILE.mod --bpm B --first-beat T --from A --to C --beats N[,N...]
                [--offset S] -o OUT.mod
                                     スロット A+1..C の速度を曲の拍に合わせて OUT.mod に書く
                                     （B: テンポ、T: 拍 0 の曲の時刻（秒）、N: 区間ごとの拍数、
                                     S: スロット 0 のポーズと同時に鳴る曲の時刻（秒））
  mod ease FILE.mod --slots A-B --curve CURVE -o OUT.mod
                                     スロット A..B に着く区間のタイミングカーブを設定して
                                     OUT.mod とその設定ファイル OUT.dance に書く
                                     （CURVE: linear, in, out, in-out, hold, bezier:X1,Y1,X2,Y2）
  x FILE.x|FILE.obj [--json]         エディタがメッシュファイル（X、OBJ）をどう読むかを表示する
  export FILE.mod -o OUT.glb ...     glTF 2.0 に書き出す（kavtool export --help）
  render FILE.mod -o OUT.mp4 ...     動画に書き出す（kavtool render --help）
  music analyze SONG [--json]        曲の長さ、サンプリング周波数、チャンネル数、テンポ、拍を表示する

終了コード: 0 成功、1 読み込めないファイル、2 コマンドラインの誤り</source>
        <translation>kavtool: choreography files (.mod) and X files from the command line

  mod dump FILE.mod [--json]         prints the part tree, initial placements, speeds and stored poses
  mod check FILE.mod                 ends with 0 for a valid file, else prints the reason and ends with 1
  mod resave IN.mod OUT.mod          reads the file and saves it again
  mod pose FILE.mod SLOT [--json]    prints every part&apos;s world matrix and position at the slot
  mod pose FILE.mod --from A --step K [--speeds common|per-slot] [--speed V] [--json]
                                     prints the world matrices and positions at frame K of
                                     playback from slot A (0 is A&apos;s pose), timing curves included
  mod fit-beats FILE.mod --bpm B --first-beat T --from A --to C --beats N[,N...]
                [--offset S] -o OUT.mod
                                     writes OUT.mod with the speeds of slots A+1..C fitted to
                                     the song&apos;s beats (B: tempo, T: song time of beat 0 in
                                     seconds, N: beats of each segment, S: song time heard
                                     with slot 0&apos;s pose in seconds)
  mod ease FILE.mod --slots A-B --curve CURVE -o OUT.mod
                                     sets the timing curve of the segments that arrive at
                                     slots A..B and writes OUT.mod with its settings OUT.dance
                                     (CURVE: linear, in, out, in-out, hold, bezier:X1,Y1,X2,Y2)
  x FILE.x|FILE.obj [--json]         prints what the editor makes of a mesh file (X, OBJ)
  export FILE.mod -o OUT.glb ...     exports to glTF 2.0 (kavtool export --help)
  render FILE.mod -o OUT.mp4 ...     renders a video (kavtool render --help)
  music analyze SONG [--json]        prints a song&apos;s length, sample rate, channels, tempo and beats

Exit codes: 0 success, 1 a file that cannot be read, 2 a wrong command line</translation>
    </message>
    <message>
        <source>この使い方を表示する。</source>
        <translation>Shows this help.</translation>
    </message>
    <message>
        <source>JSON で出力する（dump、x、music analyze）。</source>
        <translation>Prints JSON (dump, x, music analyze).</translation>
    </message>
    <message>
        <source>mod または x と、その引数</source>
        <translation>mod or x and its arguments</translation>
    </message>
    <message>
        <source>メモリが足りないため続けられません。</source>
        <translation>Not enough memory to go on.</translation>
    </message>
    <message>
        <source>%1: ファイルが違います。</source>
        <translation>%1: not a choreography file.</translation>
    </message>
    <message>
        <source>%1: 壊れています。%2</source>
        <translation>%1: damaged. %2</translation>
    </message>
    <message>
        <source>%1: タイミングカーブを読めません。</source>
        <translation>%1: the timing curves cannot be read.</translation>
    </message>
    <message>
        <source>--slots %1: 番号の範囲を A-B（例 3-7）で指定してください。</source>
        <translation>--slots %1: give a range of slots as A-B (for example 3-7).</translation>
    </message>
    <message>
        <source>--slots %1: スロットは 0 から %2 まで、始めが終わりより後にならないように指定してください。</source>
        <translation>--slots %1: give slots from 0 to %2, the first not after the last.</translation>
    </message>
    <message>
        <source>%1: 保存できませんでした。%2</source>
        <translation>%1: could not be saved. %2</translation>
    </message>
    <message>
        <source>--from %1: スロットは 0 から %2 までです。</source>
        <translation>--from %1: slots go from 0 to %2.</translation>
    </message>
    <message>
        <source>--step %1: 0 から %2 までのフレームを指定してください。</source>
        <translation>--step %1: give a frame from 0 to %2.</translation>
    </message>
    <message>
        <source>--speed %1: 1 から 25 までの数を指定してください。</source>
        <translation>--speed %1: give a number from 1 to 25.</translation>
    </message>
    <message>
        <source>--step %1: スロット %2 から %3 までの再生は %4 フレームで終わります。</source>
        <translation>--step %1: playback from slot %2 to %3 ends after %4 frames.</translation>
    </message>
    <message>
        <source>スロットは 0 から %1 までです（指定: %2）。</source>
        <translation>Slots go from 0 to %1 (given: %2).</translation>
    </message>
    <message>
        <source>警告: %1</source>
        <translation>warning: %1</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます（%1、上限は %2）。</source>
        <translation>The file is too large (%1, the limit is %2).</translation>
    </message>
    <message>
        <source>%1: 拍に合わせられません。%2</source>
        <translation>%1: cannot fit to the beats. %2</translation>
    </message>
    <message>
        <source>
(上書きするには --force を付けてください)</source>
        <translation>
(add --force to overwrite them)</translation>
    </message>
    <message>
        <source>パーツ名を変えました %1</source>
        <translation>renamed part %1</translation>
    </message>
    <message>
        <source>--%1 %2: %3 から %4 までの数を指定してください。</source>
        <translation>--%1 %2: give a number from %3 to %4.</translation>
    </message>
    <message>
        <source>--speeds %1: common か per-slot を指定してください。</source>
        <translation>--speeds %1: give common or per-slot.</translation>
    </message>
    <message>
        <source>--outline %1: thin、normal、thick のどれかを指定してください。</source>
        <translation>--outline %1: give thin, normal or thick.</translation>
    </message>
    <message>
        <source>--size %1: 幅x高さ (例 780x640) で指定してください。</source>
        <translation>--size %1: give width x height (for example 780x640).</translation>
    </message>
    <message>
        <source>--background %1: 0 から 255 までの R,G,B で指定してください。</source>
        <translation>--background %1: give R,G,B, each from 0 to 255.</translation>
    </message>
    <message>
        <source>--audio: 曲のファイルを指定してください。</source>
        <translation>--audio: give a song file.</translation>
    </message>
    <message>
        <source>--audio-offset は --audio と一緒に指定してください。</source>
        <translation>--audio-offset needs --audio.</translation>
    </message>
    <message>
        <source>--audio-offset %1: 秒数 (例 -1.5) を指定してください。</source>
        <translation>--audio-offset %1: give seconds (for example -1.5).</translation>
    </message>
    <message>
        <source>%1/%2 フレーム  残り %3 秒</source>
        <translation>%1/%2 frames  %3 s left</translation>
    </message>
    <message>
        <source>振り付けを動画に書き出します。</source>
        <translation>Renders a choreography as a video.</translation>
    </message>
    <message>
        <source>振り付けファイル</source>
        <translation>the choreography file</translation>
    </message>
    <message>
        <source>OUT.mp4、OUT.webm、OUT.gif、または PNG 連番のフォルダ DIR/</source>
        <translation>OUT.mp4, OUT.webm, OUT.gif, or a folder DIR/ of numbered PNG files</translation>
    </message>
    <message>
        <source>開始番号</source>
        <translation>first slot</translation>
    </message>
    <message>
        <source>終了番号</source>
        <translation>last slot</translation>
    </message>
    <message>
        <source>common (共通の速度) か per-slot (番号ごとの速度)</source>
        <translation>common (one speed) or per-slot (each slot its speed)</translation>
    </message>
    <message>
        <source>共通の速度 1..25 (既定 5)</source>
        <translation>common speed 1..25 (default 5)</translation>
    </message>
    <message>
        <source>範囲を繰り返す回数 (既定 1)</source>
        <translation>times the range is played (default 1)</translation>
    </message>
    <message>
        <source>幅x高さ (既定 780x640)</source>
        <translation>width x height (default 780x640)</translation>
    </message>
    <message>
        <source>トゥーン表示</source>
        <translation>toon shading</translation>
    </message>
    <message>
        <source>影の濃さ 1..4 (既定 2)</source>
        <translation>shade depth 1..4 (default 2)</translation>
    </message>
    <message>
        <source>輪郭線 thin|normal|thick (既定 normal)</source>
        <translation>outline thin|normal|thick (default normal)</translation>
    </message>
    <message>
        <source>パーツの印と選択中の箱を描く</source>
        <translation>draws the part markers and the selection box</translation>
    </message>
    <message>
        <source>床の格子と軸を描かない</source>
        <translation>draws no floor grid and axes</translation>
    </message>
    <message>
        <source>状態の文字を描く</source>
        <translation>draws the status text</translation>
    </message>
    <message>
        <source>背景色 (既定 100,100,100)</source>
        <translation>background colour (default 100,100,100)</translation>
    </message>
    <message>
        <source>曲を音として入れる (MP4 と WebM のみ)</source>
        <translation>puts a song in as sound (MP4 and WebM only)</translation>
    </message>
    <message>
        <source>0 番の姿勢と一緒に鳴る曲の位置 (秒、負なら曲が後から始まる。既定 0)</source>
        <translation>song time heard with slot 0's pose (seconds; negative starts the song later; default 0)</translation>
    </message>
    <message>
        <source>%1: X ファイルが見つかりません (メッシュなしで描きます)。</source>
        <translation>%1: X file not found (drawn without a mesh).</translation>
    </message>
    <message>
        <source>%1 (メッシュなしで描きます)</source>
        <translation>%1 (drawn without a mesh)</translation>
    </message>
    <message>
        <source>中止しました。</source>
        <translation>Stopped.</translation>
    </message>
    <message>
        <source>メモリが足りないため読み込めません</source>
        <translation>not enough memory to read it</translation>
    </message>
    <message>
        <source>…（%1 バイトの名前）</source>
        <translation>… (a name of %1 bytes)</translation>
    </message>
</context>
</TS>
