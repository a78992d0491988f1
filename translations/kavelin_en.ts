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
