<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CurveDialog</name>
    <message>
        <source>時間 →</source>
        <translation>time →</translation>
    </message>
    <message>
        <source>カーブ編集</source>
        <translation>Edit Curve</translation>
    </message>
    <message>
        <source>保存番号 %1 に着く区間のカーブ</source>
        <translation>Curve of the segment that arrives at slot %1</translation>
    </message>
    <message>
        <source>保存番号 %1～%2 に着く区間（%3 区間）のカーブ</source>
        <translation>Curve of the segments that arrive at slots %1–%2 (%3 segments)</translation>
    </message>
    <message>
        <source>x は 0～1、y は -10～10（0 と 1 の外は行き過ぎ）</source>
        <translation>x from 0 to 1, y from -10 to 10 (beyond 0 and 1: overshoot)</translation>
    </message>
    <message>
        <source>オーバーシュート</source>
        <translation>Overshoot</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>P1 の x</source>
        <translation>P1 x</translation>
    </message>
    <message>
        <source>P1 の y</source>
        <translation>P1 y</translation>
    </message>
    <message>
        <source>P2 の x</source>
        <translation>P2 x</translation>
    </message>
    <message>
        <source>P2 の y</source>
        <translation>P2 y</translation>
    </message>
    <message>
        <source>%1「%2」は数ではありません。</source>
        <translation>%1 &quot;%2&quot; is not a number.</translation>
    </message>
    <message>
        <source>%1 は 0 から 1 までです（%2 は使えません）。</source>
        <translation>%1 goes from 0 to 1 (%2 cannot be used).</translation>
    </message>
    <message>
        <source>%1 は -10 から 10 までです（%2 は使えません）。</source>
        <translation>%1 goes from -10 to 10 (%2 cannot be used).</translation>
    </message>
    <message>
        <source>この値ではカーブになりません。</source>
        <translation>These values make no curve.</translation>
    </message>
    <message>
        <source>カーブ: %1（最後のステップまで始めのポーズのまま）</source>
        <translation>Curve: %1 (the start pose until the last step)</translation>
    </message>
    <message>
        <source>カーブ: %1</source>
        <translation>Curve: %1</translation>
    </message>
</context>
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
    <name>ImportMenu</name>
    <message>
        <source>glTFから人形を作成</source>
        <translation>Figure from glTF</translation>
    </message>
    <message>
        <source>glTFファイル (*.glb *.gltf)</source>
        <translation>glTF files (*.glb *.gltf)</translation>
    </message>
    <message>
        <source>全てのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>作成する人形の保存先</source>
        <translation>Save the new figure as</translation>
    </message>
    <message>
        <source>次のファイルはすでにあります。上書きしますか？
%1</source>
        <translation>These files already exist. Replace them?
%1</translation>
    </message>
    <message>
        <source>人形を作成できません
%1
%2</source>
        <translation>Cannot make the figure
%1
%2</translation>
    </message>
    <message>
        <source>パーツ名を変更しました:
%1</source>
        <translation>Parts renamed:
%1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>回転 %1</source>
        <translation>Rotate %1</translation>
    </message>
    <message>
        <source>移動 %1</source>
        <translation>Move %1</translation>
    </message>
    <message>
        <source>IK %1</source>
        <translation>IK %1</translation>
    </message>
    <message>
        <source>終了しますか？</source>
        <translation>Quit Kavelin?</translation>
    </message>
    <message>
        <source>終了確認</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>glTF 2.0 で書き出し</source>
        <translation>Export to glTF 2.0</translation>
    </message>
    <message>
        <source>glTF バイナリ (*.glb)</source>
        <translation>glTF binary (*.glb)</translation>
    </message>
    <message>
        <source>書き出すスロットの範囲（始め-終わり）</source>
        <translation>Slots to export (first-last)</translation>
    </message>
    <message>
        <source>範囲は「0-99」のように、始めと終わりのスロット番号で入力してください。</source>
        <translation>Enter the range as the first and last slot, like &quot;0-99&quot;.</translation>
    </message>
    <message>
        <source>メッシュを書き出しています</source>
        <translation>Exporting the meshes</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>書き出し失敗</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>%1 に書き出しました。</source>
        <translation>Exported to %1.</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About Kavelin</translation>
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
    <name>MusicMenu</name>
    <message>
        <source>メモリが足りないため、曲を読み込めません。</source>
        <translation>Not enough memory to load the song.</translation>
    </message>
    <message>
        <source>曲を読み込めません。</source>
        <translation>Cannot load the song.</translation>
    </message>
    <message>
        <source>曲を読み込む準備ができません。</source>
        <translation>Cannot get ready to load the song.</translation>
    </message>
    <message>
        <source>音楽</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>曲を読み込んでいます…
%1</source>
        <translation>Loading the song…
%1</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>音楽を開く</source>
        <translation>Open Music</translation>
    </message>
    <message>
        <source>曲 %1 を読み込めません。
%2</source>
        <translation>Cannot load the song %1.
%2</translation>
    </message>
    <message>
        <source>音楽ファイル (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.m4a *.aac)</source>
        <translation>Music files (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.m4a *.aac)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>テンポ</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>タップテンポ</source>
        <translation>Tap Tempo</translation>
    </message>
    <message>
        <source>タップテンポは曲を聞きながら拍に合わせて T を押します。
先に再生を始めてください。</source>
        <translation>For tap tempo, press T on the beat while the song plays.
Start playback first.</translation>
    </message>
    <message>
        <source>拍に合わせる</source>
        <translation>Fit to Beats</translation>
    </message>
    <message>
        <source>から</source>
        <translation>to</translation>
    </message>
    <message>
        <source>まで</source>
        <translation> </translation>
    </message>
    <message>
        <source>保存番号の範囲:</source>
        <translation>Slots:</translation>
    </message>
    <message>
        <source>1区間の拍数:</source>
        <translation>Beats per segment:</translation>
    </message>
    <message>
        <source>区間ごとに変えるときは「2, 1, 1」のようにカンマで区切ります。</source>
        <translation>For different beats per segment, separate them with commas, like &quot;2, 1, 1&quot;.</translation>
    </message>
    <message>
        <source>範囲は始めの保存番号を終わりより小さくしてください。</source>
        <translation>The first slot of the range must be smaller than the last.</translation>
    </message>
    <message>
        <source>音楽を外す</source>
        <translation>Remove Music</translation>
    </message>
    <message>
        <source>開始位置</source>
        <translation>Start Offset</translation>
    </message>
    <message>
        <source>保存番号 0 のポーズで聞こえる曲の位置（秒、負の値も可）</source>
        <translation>Song time heard with slot 0&apos;s pose (seconds, may be negative)</translation>
    </message>
    <message>
        <source>開始位置は「1.5」や「-0.25」のように秒数で入力してください。</source>
        <translation>Enter the start offset in seconds, like &quot;1.5&quot; or &quot;-0.25&quot;.</translation>
    </message>
    <message>
        <source>音量（0〜100 %）</source>
        <translation>Volume (0–100 %)</translation>
    </message>
    <message>
        <source>音量は 0 から 100 までの数で入力してください。</source>
        <translation>Enter the volume as a number from 0 to 100.</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>ミュート</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>テンポ（bpm）</source>
        <translation>Tempo (bpm)</translation>
    </message>
    <message>
        <source>テンポは「120」のように 1 分間の拍数で入力してください。</source>
        <translation>Enter the tempo in beats per minute, like &quot;120&quot;.</translation>
    </message>
    <message>
        <source>最初の拍</source>
        <translation>First Beat</translation>
    </message>
    <message>
        <source>最初の拍の位置（曲の始めからの秒）</source>
        <translation>Time of the first beat (seconds from the start of the song)</translation>
    </message>
    <message>
        <source>最初の拍は「0.5」のように 0 以上の秒数で入力してください。</source>
        <translation>Enter the first beat in seconds, 0 or more, like &quot;0.5&quot;.</translation>
    </message>
    <message>
        <source>拍数は 0 より大きく %1 以下の数で入力してください。</source>
        <translation>Enter beats greater than 0 and at most %1.</translation>
    </message>
    <message>
        <source>1区間の拍数を入力してください。</source>
        <translation>Enter the beats per segment.</translation>
    </message>
    <message>
        <source>拍数は 1 つか、区間の数（%1）だけ入力してください。</source>
        <translation>Enter one number of beats, or one for each segment (%1).</translation>
    </message>
</context>
<context>
    <name>MusicPlayback</name>
    <message>
        <source>順番に再生</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>サウンドサーバーに接続できないため、音なしで再生します。</source>
        <translation>Cannot connect to the sound server; playing without sound.</translation>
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
    <name>Recovery</name>
    <message>
        <source>新しいキャラクター</source>
        <translation>New character</translation>
    </message>
    <message>
        <source>復元用のコピーを保存できませんでした: %1</source>
        <translation>Could not save the recovery copy: %1</translation>
    </message>
    <message>
        <source>復元用のコピーを保存できませんでした。
%1
%2
異常終了したときに、保存していない変更を取り戻せません。この知らせは、コピーを保存できるようになるまで再び出しません。</source>
        <translation>Could not save the recovery copy.
%1
%2
If the editor ends abnormally, unsaved changes cannot be recovered. This notice will not appear again until a copy can be saved.</translation>
    </message>
    <message>
        <source>自動保存</source>
        <translation>Autosave</translation>
    </message>
    <message>
        <source>フォルダを作れません。</source>
        <translation>Cannot create the folder.</translation>
    </message>
    <message>
        <source>フォルダにロックを置けません。</source>
        <translation>Cannot lock the folder.</translation>
    </message>
    <message>
        <source>書き込みに失敗しました。</source>
        <translation>Writing failed.</translation>
    </message>
    <message>
        <source>前回保存されていない変更があります。復元しますか？
%1（%2）</source>
        <translation>Changes from last time were not saved. Recover them?
%1 (%2)</translation>
    </message>
    <message>
        <source>復元</source>
        <translation>Recover</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>Direct3D の作成に失敗しました。</source>
        <translation>Could not create Direct3D.</translation>
    </message>
    <message>
        <source>DirectX9が初期化できません。
未対応のパソコンと思われます。</source>
        <translation>Cannot initialize DirectX 9.
This computer is probably not supported.</translation>
    </message>
    <message>
        <source>ファイルが開けません</source>
        <translation>Cannot open the file</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>VideoDialog</name>
    <message>
        <source>動画の書き出し</source>
        <translation>Export Video</translation>
    </message>
    <message>
        <source>PNG の連番 (フォルダ)</source>
        <translation>PNG sequence (folder)</translation>
    </message>
    <message>
        <source>形式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>参照…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>書き出し先</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>から</source>
        <translation>to</translation>
    </message>
    <message>
        <source>保存番号</source>
        <translation>Slots</translation>
    </message>
    <message>
        <source>共通の速度</source>
        <translation>Common speed</translation>
    </message>
    <message>
        <source>番号ごとの速度</source>
        <translation>Per-slot speeds</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>繰り返し</source>
        <translation>Repeats</translation>
    </message>
    <message>
        <source>大きさ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>表示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>トゥーン</source>
        <translation>Toon</translation>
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
        <source>影の濃さ</source>
        <translation>Shade depth</translation>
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
        <source>輪郭</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>音</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>(曲がありません)</source>
        <translation>(no song)</translation>
    </message>
    <message>
        <source>%1  (ずれ %2 秒)</source>
        <translation>%1  (offset %2 s)</translation>
    </message>
    <message>
        <source>書き出す</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>床の格子と軸</source>
        <translation>Floor grid and axes</translation>
    </message>
    <message>
        <source>パーツの印と選択中の箱</source>
        <translation>Part markers and selection box</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>有効</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>音楽を入れる</source>
        <translation>Include music</translation>
    </message>
    <message>
        <source>GIF と PNG には音が入りません</source>
        <translation>GIF and PNG carry no sound</translation>
    </message>
    <message>
        <source>曲を読んでいます…</source>
        <translation>Reading the song…</translation>
    </message>
    <message>
        <source>フレーム %1 / %2</source>
        <translation>Frame %1 / %2</translation>
    </message>
    <message>
        <source>書き出し失敗</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>%1 に書き出しました (%2 フレーム)。</source>
        <translation>Exported to %1 (%2 frames).</translation>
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
        <source>: 保存できませんでした。</source>
        <translation>: could not be saved. </translation>
    </message>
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
        <source>: ファイルが違います。</source>
        <translation>: not a choreography file.</translation>
    </message>
    <message>
        <source>: 壊れています。</source>
        <translation>: damaged. </translation>
    </message>
    <message>
        <source>: タイミングカーブを読めません。</source>
        <translation>: the timing curves cannot be read.</translation>
    </message>
</context>
</TS>
