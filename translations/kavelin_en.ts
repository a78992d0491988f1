<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>AnimePanel</name>
    <message>
        <source>終了番号を開始番号より大きい数字で
設定してください</source>
        <translation>Set the last slot to a number
larger than the first slot.</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>再生しますか？</source>
        <translation>Play?</translation>
    </message>
    <message>
        <source>順番に再生</source>
        <translation>Play in order</translation>
    </message>
    <message>
        <source>速度セット %1～%2</source>
        <translation>Set speed %1–%2</translation>
    </message>
    <message>
        <source>保存番号 %1～%2 の速度は曲の拍に合わせてあります。
この速度をセットすると拍から外れます。セットしますか？</source>
        <translation>The speeds of slots %1 to %2 are fitted to the song&apos;s beat.
This speed takes them off the beat. Set it?</translation>
    </message>
    <message>
        <source>速度セット</source>
        <translation>Set speed</translation>
    </message>
    <message>
        <source>拍に合わせた速度: %1 ステップ</source>
        <translation>On the beat: %1 steps</translation>
    </message>
    <message>
        <source>拍に合わせた速度: %1 ステップ = %2 拍</source>
        <translation>On the beat: %1 steps = %2 beat(s)</translation>
    </message>
</context>
<context>
    <name>BeatFit</name>
    <message>
        <source>テンポは %1 から %2 BPM までです（指定: %3）。</source>
        <translation>The tempo must be from %1 to %2 BPM (given: %3).</translation>
    </message>
    <message>
        <source>最初の拍の時刻は ±%1 秒までの数です（指定: %2）。</source>
        <translation>The time of the first beat must be a number within ±%1 seconds (given: %2).</translation>
    </message>
    <message>
        <source>曲のずれは ±%1 秒までの数です（指定: %2）。</source>
        <translation>The song offset must be a number within ±%1 seconds (given: %2).</translation>
    </message>
    <message>
        <source>合わせるスロットの範囲がありません（%1 から %2）。始めは 0 以上、終わりは始めより後で %3 までです。</source>
        <translation>No slots to fit (%1 to %2). The first slot is 0 or more, the last one comes after it and is %3 at most.</translation>
    </message>
    <message>
        <source>拍数は 1 つか、区間ごとに 1 つずつ（%1 個）です（指定: %2 個）。</source>
        <translation>Give one beat count, or one for each segment (%1) (given: %2).</translation>
    </message>
    <message>
        <source>スロット %1 までの区間の拍数は 0 より大きい数です（指定: %2）。</source>
        <translation>The beats of the segment to slot %1 must be more than 0 (given: %2).</translation>
    </message>
    <message>
        <source>スロット %1 の速度（%2）では区間が終わらないか長すぎるため、スロット %3 の時刻が決まりません。</source>
        <translation>With the speed of slot %1 (%2) its segment never ends or is too long, so the time of slot %3 cannot be found.</translation>
    </message>
    <message>
        <source>スロット %1 までの区間は 1 ステップより短くなります（拍 %2 にはスロット %3 の時点で着いています）。拍数を増やすか、範囲の始めを変えてください。</source>
        <translation>The segment to slot %1 would be shorter than 1 step (beat %2 is already reached at slot %3). Give more beats or change the first slot of the range.</translation>
    </message>
    <message>
        <source>スロット %1 までの区間が長すぎます（%2 ステップ、合わせられるのは %3 ステップ（%4 秒）まで）。</source>
        <translation>The segment to slot %1 is too long (%2 steps; at most %3 steps (%4 seconds) can be fitted).</translation>
    </message>
    <message>
        <source>スロット %1 までの区間を %2 ステップにする速度がありません。</source>
        <translation>No speed makes the segment to slot %1 last %2 steps.</translation>
    </message>
    <message>
        <source>1 小節の拍数は 1 から %1 までです（指定: %2）。</source>
        <translation>A bar has 1 to %1 beats (given: %2).</translation>
    </message>
    <message>
        <source>始めの時刻は ±%1 秒までの数です（指定: %2）。</source>
        <translation>The start is a time of at most ±%1 seconds (given: %2).</translation>
    </message>
</context>
<context>
    <name>BeatGrid</name>
    <message>
        <source>テンポは 20 から 400 BPM までです（指定: %1）。</source>
        <translation>The tempo must be from 20 to 400 BPM (given: %1).</translation>
    </message>
    <message>
        <source>テンポを決めるには 2 回以上たたいてください。</source>
        <translation>Tap at least twice to set the tempo.</translation>
    </message>
    <message>
        <source>たたいた時刻がすべて同じで、テンポが決まりません。</source>
        <translation>All taps came at the same time, so there is no tempo.</translation>
    </message>
    <message>
        <source>たたいた間隔がそろっていないか、テンポが 20 から 400 BPM の外です。</source>
        <translation>The taps are not evenly spaced, or the tempo is outside 20 to 400 BPM.</translation>
    </message>
</context>
<context>
    <name>Beats</name>
    <message>
        <source>曲に一定の拍が見つかりません。</source>
        <translation>The song has no steady beat.</translation>
    </message>
    <message>
        <source>メモリが足りないため、拍を調べられません。</source>
        <translation>Not enough memory to find the beats.</translation>
    </message>
    <message>
        <source>拍の解析を取り消しました。</source>
        <translation>The beat analysis was cancelled.</translation>
    </message>
</context>
<context>
    <name>CameraCommands</name>
    <message>
        <source>カメラキーを記録</source>
        <translation>Record Camera Key</translation>
    </message>
    <message>
        <source>曲のテンポと小節が分かりません。「音楽」で曲を開き、テンポと小節を調べてください。</source>
        <translation>The song&apos;s tempo and bars are not known. Open the song under &quot;Music&quot; and find its tempo and bars.</translation>
    </message>
    <message>
        <source>踊りがありません（スロット 1 から先にポーズがないか、速度が 0 の区間があります）。</source>
        <translation>There is no dance (no pose from slot 1 on, or a segment has speed 0).</translation>
    </message>
    <message>
        <source>踊りの間に小節の頭がありません。</source>
        <translation>No bar starts during the dance.</translation>
    </message>
    <message>
        <source>カメラを自動で付ける</source>
        <translation>Add Camera Automatically</translation>
    </message>
    <message>
        <source>カメラキーを移動</source>
        <translation>Move Camera Key</translation>
    </message>
    <message>
        <source>カメラキーを削除</source>
        <translation>Delete Camera Key</translation>
    </message>
    <message>
        <source>カメラキーのつなぎ方</source>
        <translation>Camera Key Transition</translation>
    </message>
</context>
<context>
    <name>Companion</name>
    <message>
        <source>数が大きすぎます（%1）。</source>
        <translation>A number is too large (%1).</translation>
    </message>
    <message>
        <source>JSON として読めません（%1 バイト目）。</source>
        <translation>It cannot be read as JSON (at byte %1).</translation>
    </message>
    <message>
        <source>入れ子が深すぎます（%1 段まで）。</source>
        <translation>It is nested too deeply (%1 levels at most).</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;%1&quot; は数です。</source>
        <translation>&quot;%1&quot; of &quot;music&quot; must be a number.</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;%1&quot; が大きすぎます。</source>
        <translation>&quot;%1&quot; of &quot;music&quot; is too large.</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;%1&quot; は ±%2 秒までです（%3）。</source>
        <translation>&quot;%1&quot; of &quot;music&quot; must be within ±%2 seconds (%3).</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;fitted&quot; はスロットの範囲 [開始, 終了] の並びです（0 から %1 まで、開始 &lt; 終了）。</source>
        <translation>&quot;fitted&quot; of &quot;music&quot; must be a list of slot ranges [first, last] (0 to %1, first &lt; last).</translation>
    </message>
    <message>
        <source>&quot;curves&quot; がカーブの並びではないため、カーブをすべて読み飛ばしました。</source>
        <translation>&quot;curves&quot; is not a list of curves, so all curves were left out.</translation>
    </message>
    <message>
        <source>&quot;curves&quot; の %1 番目は {&quot;slot&quot;: 番号, &quot;curve&quot;: カーブ} ではないため読み飛ばしました。</source>
        <translation>Entry %1 of &quot;curves&quot; was left out: it is not {&quot;slot&quot;: number, &quot;curve&quot;: curve}.</translation>
    </message>
    <message>
        <source>&quot;curves&quot; の %1 番目の &quot;slot&quot; が整数ではないため読み飛ばしました。</source>
        <translation>Entry %1 of &quot;curves&quot; was left out: its &quot;slot&quot; is not a whole number.</translation>
    </message>
    <message>
        <source>&quot;curves&quot; の %1 番目のスロット %2 は 0 から %3 までにないため読み飛ばしました。</source>
        <translation>Entry %1 of &quot;curves&quot; was left out: its slot %2 is not from 0 to %3.</translation>
    </message>
    <message>
        <source>スロット %1 のカーブが文字列ではないため読み飛ばしました。</source>
        <translation>The curve of slot %1 was left out: it is not a string.</translation>
    </message>
    <message>
        <source>スロット %1 のカーブが二度書かれているため、後のものを読み飛ばしました。</source>
        <translation>The curve of slot %1 is given twice; the later one was left out.</translation>
    </message>
    <message>
        <source>スロット %1 のカーブを読み飛ばしました: %2</source>
        <translation>The curve of slot %1 was left out: %2</translation>
    </message>
    <message>
        <source>ほかに %1 件のカーブを読み飛ばしました。</source>
        <translation>%1 more curves were left out.</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます（%1 バイト、上限は %2 MB）。</source>
        <translation>The file is too large (%1 bytes, the limit is %2 MB).</translation>
    </message>
    <message>
        <source>JSON として読めません。</source>
        <translation>It cannot be read as JSON.</translation>
    </message>
    <message>
        <source>振り付けの設定ファイルではありません（JSON のオブジェクトではありません）。</source>
        <translation>It is not the settings file of a choreography (it is not a JSON object).</translation>
    </message>
    <message>
        <source>振り付けの設定ファイルではありません（&quot;format&quot; が &quot;%1&quot; ではありません）。</source>
        <translation>It is not the settings file of a choreography (&quot;format&quot; is not &quot;%1&quot;).</translation>
    </message>
    <message>
        <source>&quot;version&quot; がないか、数ではありません。</source>
        <translation>&quot;version&quot; is missing or not a number.</translation>
    </message>
    <message>
        <source>新しい Kavelin で保存されたファイルです（版 %1、この Kavelin が読めるのは版 %2 まで）。Kavelin を新しくしてください。</source>
        <translation>The file was saved by a newer Kavelin (version %1; this Kavelin reads up to version %2). Please update Kavelin.</translation>
    </message>
    <message>
        <source>&quot;version&quot; が正しくありません（%1）。</source>
        <translation>&quot;version&quot; is wrong (%1).</translation>
    </message>
    <message>
        <source>&quot;music&quot; はオブジェクトです。</source>
        <translation>&quot;music&quot; must be an object.</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;path&quot; は曲のファイル名（空でない文字列）です。</source>
        <translation>&quot;path&quot; of &quot;music&quot; must be the song&apos;s file name (a string that is not empty).</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;muted&quot; は true か false です。</source>
        <translation>&quot;muted&quot; of &quot;music&quot; must be true or false.</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;bpm&quot; は %1 から %2 までです（%3）。</source>
        <translation>&quot;bpm&quot; of &quot;music&quot; must be from %1 to %2 (%3).</translation>
    </message>
    <message>
        <source>&quot;mod&quot; は {&quot;bytes&quot;: バイト数, &quot;fnv1a64&quot;: 16 桁の 16 進数} です。</source>
        <translation>&quot;mod&quot; must be {&quot;bytes&quot;: size in bytes, &quot;fnv1a64&quot;: 16 hexadecimal digits}.</translation>
    </message>
    <message>
        <source>メモリが足りないため読み込めません。</source>
        <translation>Not enough memory to read it.</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;beatsPerBar&quot; は 3 か 4 です。</source>
        <translation>&quot;beatsPerBar&quot; of &quot;music&quot; must be 3 or 4.</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;barBeat&quot; は 0 から %1 までの整数です。</source>
        <translation>&quot;barBeat&quot; of &quot;music&quot; must be a whole number from 0 to %1.</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;confidence&quot; は 0 から 1 までです（%1）。</source>
        <translation>&quot;confidence&quot; of &quot;music&quot; must be from 0 to 1 (%1).</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;sections&quot; は {&quot;start&quot;: 秒, &quot;end&quot;: 秒, &quot;label&quot;: 名前} の並びです（時刻の順に重ならず、名前は %1 バイトまで、%2 個まで）。</source>
        <translation>&quot;sections&quot; of &quot;music&quot; must be a list of {&quot;start&quot;: seconds, &quot;end&quot;: seconds, &quot;label&quot;: name} (in time order without overlapping, names up to %1 bytes, up to %2 of them).</translation>
    </message>
    <message>
        <source>&quot;music&quot; の &quot;markers&quot; は {&quot;time&quot;: 秒, &quot;name&quot;: 名前} の並びです（名前は %1 バイトまで、%2 個まで）。</source>
        <translation>&quot;markers&quot; of &quot;music&quot; must be a list of {&quot;time&quot;: seconds, &quot;name&quot;: name} (names up to %1 bytes, up to %2 of them).</translation>
    </message>
    <message>
        <source>&quot;camera&quot; がカメラキーの並びではないため、カメラを読み飛ばしました。</source>
        <translation>Skipped the camera: &quot;camera&quot; is not a list of camera keys.</translation>
    </message>
    <message>
        <source>カメラキーは %1 個までのため、%2 番目から読み飛ばしました。</source>
        <translation>Skipped camera keys from number %2 on: a track holds up to %1.</translation>
    </message>
    <message>
        <source>カメラキーの %1 番目は {&quot;time&quot;: 秒, &quot;eye&quot;: [x, y, z], &quot;target&quot;: [x, y, z], ...} として読めないため読み飛ばしました。%2</source>
        <translation>Skipped camera key %1: it does not read as {&quot;time&quot;: seconds, &quot;eye&quot;: [x, y, z], &quot;target&quot;: [x, y, z], ...}. %2</translation>
    </message>
    <message>
        <source>ほかに %1 個のカメラキーを読み飛ばしました。</source>
        <translation>Skipped %1 more camera keys.</translation>
    </message>
</context>
<context>
    <name>CurveCommands</name>
    <message>
        <source>カーブ %1</source>
        <translation>Curve %1</translation>
    </message>
    <message>
        <source>カーブ %1～%2</source>
        <translation>Curves %1–%2</translation>
    </message>
</context>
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
    <name>D3dxMesh</name>
    <message>
        <source>メモリが足りないため読み込めません</source>
        <translation>Not enough memory to read it</translation>
    </message>
    <message>
        <source>メッシュが大きすぎます</source>
        <translation>The mesh is too large</translation>
    </message>
    <message>
        <source>メッシュを作れません</source>
        <translation>Cannot create the mesh</translation>
    </message>
</context>
<context>
    <name>Decode</name>
    <message>
        <source>曲を読むには ffmpeg が要ります。パッケージ ffmpeg を入れてください (sudo apt-get install ffmpeg)。</source>
        <translation>Reading a song needs ffmpeg. Please install the package ffmpeg (sudo apt-get install ffmpeg).</translation>
    </message>
    <message>
        <source>曲のファイルとして読めません（形式が分からないか、壊れています）。</source>
        <translation>It cannot be read as a song (unknown format, or damaged).</translation>
    </message>
    <message>
        <source>音声が入っていないため、曲として読めません。</source>
        <translation>It has no sound track, so it cannot be read as a song.</translation>
    </message>
    <message>
        <source>曲が途中で壊れているか切れているため、読めません。</source>
        <translation>The song is damaged or cut short, so it cannot be read.</translation>
    </message>
    <message>
        <source>1 時間を超える曲は読めません。</source>
        <translation>Songs longer than 1 hour cannot be read.</translation>
    </message>
    <message>
        <source>メモリが足りないため、曲を読めません。</source>
        <translation>Not enough memory to read the song.</translation>
    </message>
    <message>
        <source>曲の読み込みを取り消しました。</source>
        <translation>Reading the song was cancelled.</translation>
    </message>
    <message>
        <source>曲に音が入っていません。</source>
        <translation>The song has no sound.</translation>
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
        <source>ファイルを開けません。</source>
        <translation>The file cannot be opened.</translation>
    </message>
    <message>
        <source>通常のファイルではないため、曲として読めません。</source>
        <translation>It is not a regular file, so it cannot be read as a song.</translation>
    </message>
</context>
<context>
    <name>Draft</name>
    <message>
        <source>スロットの範囲が正しくありません。</source>
        <translation>The slot ranges are not valid.</translation>
    </message>
    <message>
        <source>下書きする範囲がライブラリの範囲と重なっています。</source>
        <translation>The slots to draft overlap the library.</translation>
    </message>
    <message>
        <source>曲のテンポがわかりません。</source>
        <translation>The song&apos;s tempo is not known.</translation>
    </message>
    <message>
        <source>ライブラリに異なるポーズが 2 つ以上必要です。</source>
        <translation>The library needs at least 2 different poses.</translation>
    </message>
    <message>
        <source>範囲より前のスロットの速さが正しくありません。</source>
        <translation>A slot before the range has a speed that does not play.</translation>
    </message>
    <message>
        <source>曲の位置が範囲を超えます。</source>
        <translation>The song would be placed out of range.</translation>
    </message>
    <message>
        <source>速さの上限を超えずにつなげるポーズの並びがありません。</source>
        <translation>No sequence of poses connects without exceeding the speed limit.</translation>
    </message>
</context>
<context>
    <name>DraftCommands</name>
    <message>
        <source>振り付けの下書き %1～%2</source>
        <translation>Draft of the Dance %1–%2</translation>
    </message>
</context>
<context>
    <name>DraftDialog</name>
    <message>
        <source>振り付けの下書き</source>
        <translation>Draft of the Dance</translation>
    </message>
    <message>
        <source>ライブラリ:</source>
        <translation>Library:</translation>
    </message>
    <message>
        <source>鏡像も使う</source>
        <translation>Use their mirror images too</translation>
    </message>
    <message>
        <source>下書きする保存番号:</source>
        <translation>Slots to draft:</translation>
    </message>
    <message>
        <source>保存番号のとおり</source>
        <translation>As the slots say</translation>
    </message>
    <message>
        <source>セクション %1 の始め（%2 秒）</source>
        <translation>Start of section %1 (%2 s)</translation>
    </message>
    <message>
        <source>セクション %1 の終わり（%2 秒）</source>
        <translation>End of section %1 (%2 s)</translation>
    </message>
    <message>
        <source>マーカー「%1」（%2 秒）</source>
        <translation>Marker &quot;%1&quot; (%2 s)</translation>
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
        <source>曲の範囲:</source>
        <translation>Part of the song:</translation>
    </message>
    <message>
        <source>静か</source>
        <translation>Calm</translation>
    </message>
    <message>
        <source>活発</source>
        <translation>Lively</translation>
    </message>
    <message>
        <source>動きの量:</source>
        <translation>Amount of motion:</translation>
    </message>
    <message>
        <source>繰り返しをそろえる</source>
        <translation>Repeat moves where the music repeats</translation>
    </message>
    <message>
        <source>繰り返しは左右反転で</source>
        <translation>Repeat them mirrored</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>別の案</source>
        <translation>Another Take</translation>
    </message>
    <message>
        <source>～</source>
        <translation>–</translation>
    </message>
    <message>
        <source>範囲は始めの保存番号を終わり以下にしてください。</source>
        <translation>Make the first slot of each range no greater than the last.</translation>
    </message>
    <message>
        <source>下書きできません。%1</source>
        <translation>Cannot draft. %1</translation>
    </message>
    <message>
        <source>再生／停止</source>
        <translation>Play/Stop</translation>
    </message>
</context>
<context>
    <name>Edits</name>
    <message>
        <source>背景色</source>
        <translation>Backdrop colour</translation>
    </message>
</context>
<context>
    <name>EglTarget</name>
    <message>
        <source>画面のない描画 (EGL surfaceless) が使えません。libegl-mesa0 を入れてください。</source>
        <translation>Drawing without a screen (EGL surfaceless) is not available. Please install libegl-mesa0.</translation>
    </message>
    <message>
        <source>EGL を初期化できません。</source>
        <translation>Cannot initialise EGL.</translation>
    </message>
    <message>
        <source>EGL で OpenGL が使えません。</source>
        <translation>OpenGL is not available through EGL.</translation>
    </message>
    <message>
        <source>OpenGL 3.3 の描画環境を作れません。</source>
        <translation>Cannot create an OpenGL 3.3 context.</translation>
    </message>
    <message>
        <source>OpenGL の関数が見つかりません。</source>
        <translation>OpenGL functions are missing.</translation>
    </message>
    <message>
        <source>描画先 (%1×%2) を作れません。</source>
        <translation>Cannot create a %1×%2 drawing target.</translation>
    </message>
    <message>
        <source>メモリが足りません。</source>
        <translation>Not enough memory.</translation>
    </message>
</context>
<context>
    <name>Encoder</name>
    <message>
        <source>メモリが足りません。</source>
        <translation>Not enough memory.</translation>
    </message>
    <message>
        <source>%1: 書き込めません。%2</source>
        <translation>%1: cannot write. %2</translation>
    </message>
    <message>
        <source>ffmpeg を起動できません: %1</source>
        <translation>Cannot start ffmpeg: %1</translation>
    </message>
    <message>
        <source>%1 を起動できません: %2</source>
        <translation>Cannot start %1: %2</translation>
    </message>
    <message>
        <source>ffmpeg が止められました (シグナル %1)。</source>
        <translation>ffmpeg was stopped (signal %1). </translation>
    </message>
    <message>
        <source>動画を書き出せませんでした。</source>
        <translation>The video could not be written. </translation>
    </message>
    <message>
        <source>ffmpeg に書き込めません: %1</source>
        <translation>Cannot write to ffmpeg: %1</translation>
    </message>
    <message>
        <source>GIF と PNG には音が入りません。</source>
        <translation>GIF and PNG cannot hold sound.</translation>
    </message>
    <message>
        <source>動画の書き出しには ffmpeg が要ります。パッケージ ffmpeg を入れてください (sudo apt-get install ffmpeg)。</source>
        <translation>Exporting video needs ffmpeg. Please install the package ffmpeg (sudo apt-get install ffmpeg).</translation>
    </message>
</context>
<context>
    <name>FileCommands</name>
    <message>
        <source>%1を読み込めないため、曲の設定（曲、テンポ、拍に合わせた範囲）とタイミングカーブなしで開きました。
%2</source>
        <translation>%1 cannot be read, so the file was opened without its song settings (song, tempo, ranges fitted to the beat) and timing curves.
%2</translation>
    </message>
    <message>
        <source>%1は%2と一緒に保存されたものではありません（保存が途中で止まったか、どちらかだけが別に保存されました）。曲の設定はそのまま読み込みました。</source>
        <translation>%1 was not saved together with %2 (a save stopped halfway, or one of them was saved on its own). Its song settings were read as they are.</translation>
    </message>
    <message>
        <source>%1
曲のファイルが見つかりません。曲の設定はそのまま残します。</source>
        <translation>%1
The song file does not exist. The song settings are kept as they are.</translation>
    </message>
    <message>
        <source>%1のタイミングカーブのうち、次のものを読み飛ばしました（その区間は等速で再生します）。</source>
        <translation>These timing curves of %1 were skipped (their segments play at an even pace):</translation>
    </message>
    <message>
        <source>メモリが足りないため保存できません。</source>
        <translation>Not enough memory to save.</translation>
    </message>
    <message>
        <source>%1を保存できませんでした。
%2</source>
        <translation>%1 could not be saved.
%2</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1を保存しました</source>
        <translation>%1 was saved.</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>読込中</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>%1 を読み込んでいます</source>
        <translation>Loading %1</translation>
    </message>
    <message>
        <source>メモリが足りないため読み込めません。</source>
        <translation>Not enough memory to read it.</translation>
    </message>
    <message>
        <source>ファイルが違います。</source>
        <translation>This is not a choreography file.</translation>
    </message>
    <message>
        <source>%1を開けませんでした。
%2</source>
        <translation>%1 could not be opened.
%2</translation>
    </message>
    <message>
        <source>%1は壊れているため読み込めません。
%2</source>
        <translation>%1 is damaged and cannot be read.
%2</translation>
    </message>
    <message>
        <source>%1をよみこみました</source>
        <translation>%1 was opened.</translation>
    </message>
    <message>
        <source>上記のファイルが見つかりません</source>
        <translation>The files above do not exist.</translation>
    </message>
    <message>
        <source>上記のファイルは読み込めません</source>
        <translation>The files above cannot be read.</translation>
    </message>
    <message>
        <source>読込失敗</source>
        <translation>Loading failed</translation>
    </message>
    <message>
        <source>%1のカメラキーのうち、次のものを読み飛ばしました。</source>
        <translation>These camera keys of %1 were skipped:</translation>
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
    <name>GltfExport</name>
    <message>
        <source>テクスチャ %1 が見つかりません。テクスチャなしで書き出します。</source>
        <translation>Texture %1 not found. Exporting without the texture.</translation>
    </message>
    <message>
        <source>テクスチャ %1 を読めません（%2）。</source>
        <translation>Cannot read texture %1 (%2).</translation>
    </message>
    <message>
        <source>テクスチャ %1 は画像として読めません。</source>
        <translation>Texture %1 cannot be read as an image.</translation>
    </message>
    <message>
        <source>テクスチャ %1 は画像として読めません（%2）。</source>
        <translation>Texture %1 cannot be read as an image (%2).</translation>
    </message>
    <message>
        <source>メッシュ %1 が見つかりません。パーツ「%2」はメッシュなしで書き出します。</source>
        <translation>Mesh %1 not found. Part &quot;%2&quot; is exported without a mesh.</translation>
    </message>
    <message>
        <source>メッシュ %1 を読めません（%2）。パーツ「%3」はメッシュなしで書き出します。</source>
        <translation>Cannot read mesh %1 (%2). Part &quot;%3&quot; is exported without a mesh.</translation>
    </message>
    <message>
        <source>スロット %1 の速度が %2 なので、再生はスロット %3 から先へ進みません。範囲をスロット %3 までにするか、速度を変えてください。</source>
        <translation>Slot %1 has speed %2, so playback does not go past slot %3. End the range at slot %3 or change the speed.</translation>
    </message>
    <message>
        <source>アニメーションが長すぎます（上限は %1 ステップ、約 %2 時間）。</source>
        <translation>The animation is too long (at most %1 steps, about %2 hours).</translation>
    </message>
    <message>
        <source>%1 に書き出せませんでした。%2</source>
        <translation>Could not export to %1. %2</translation>
    </message>
    <message>
        <source>スロットは 0 から %1 までです（指定: %2 から %3）。</source>
        <translation>Slots go from 0 to %1 (given: %2 to %3).</translation>
    </message>
    <message>
        <source>範囲の終わり（%1）が始め（%2）より前です。</source>
        <translation>The end of the range (%1) is before its start (%2).</translation>
    </message>
    <message>
        <source>書き出し先の名前は .glb か .gltf で終えてください。</source>
        <translation>The output name must end in .glb or .gltf.</translation>
    </message>
    <message>
        <source>パーツがありません。</source>
        <translation>There are no parts.</translation>
    </message>
    <message>
        <source>スロット %1 から %2 に保存されたポーズがないので、アニメーションなしで書き出します。</source>
        <translation>No poses are stored in slots %1 to %2, so no animation is exported.</translation>
    </message>
    <message>
        <source>焼き込むキーが多すぎます（%1 ステップ × %2 パーツ、上限は %3）。</source>
        <translation>Too many keys to bake (%1 steps × %2 parts, at most %3).</translation>
    </message>
    <message>
        <source>範囲を狭めるか、焼き込まずに書き出してください。</source>
        <translation>Narrow the range or export without baking.</translation>
    </message>
    <message>
        <source>範囲を狭めてください（等速でない区間は焼き込みます）。</source>
        <translation>Narrow the range (segments that are not linear are baked).</translation>
    </message>
    <message>
        <source>書き出しを取り消しました。</source>
        <translation>The export was cancelled.</translation>
    </message>
    <message>
        <source>メッシュかテクスチャが欠けているので書き出しません（--strict）。
</source>
        <translation>Not exported: a mesh or texture is missing (--strict).
</translation>
    </message>
    <message>
        <source>glTF を組み立てられませんでした。</source>
        <translation>Could not build the glTF.</translation>
    </message>
    <message>
        <source>一時フォルダを作れませんでした。%1</source>
        <translation>Could not create a temporary folder. %1</translation>
    </message>
    <message>
        <source>一時フォルダに glTF を書けませんでした。</source>
        <translation>Could not write the glTF to a temporary folder.</translation>
    </message>
    <message>
        <source>一時フォルダの glTF を読み返せませんでした。</source>
        <translation>Could not read the glTF back from the temporary folder.</translation>
    </message>
    <message>
        <source>メモリが足りないので書き出せませんでした。</source>
        <translation>Not enough memory to export.</translation>
    </message>
    <message>
        <source>ステージに踊り手がいません。</source>
        <translation>The stage has no dancers.</translation>
    </message>
    <message>
        <source>速度が 0 の区間があるため、踊りが終わりません。</source>
        <translation>A segment has speed 0, so the dance never ends.</translation>
    </message>
    <message>
        <source>人形について動くカメラキーがあるため、カメラは書き出しません。</source>
        <translation>The camera is not written: some camera keys move with the figure.</translation>
    </message>
</context>
<context>
    <name>GltfImport</name>
    <message>
        <source>書き出し先のフォルダがありません: %1</source>
        <translation>The output folder does not exist: %1</translation>
    </message>
    <message>
        <source>三角形のメッシュを持つノードがありません</source>
        <translation>No node has a triangle mesh</translation>
    </message>
    <message>
        <source>ノードが多すぎます (上限 %1)</source>
        <translation>Too many nodes (at most %1)</translation>
    </message>
    <message>
        <source>メッシュを持たないノード %1 個は読み込みませんでした</source>
        <translation>%1 nodes without a mesh were not read</translation>
    </message>
    <message>
        <source>このファイルの場所はファイルに記録できません
%1
(パスが長すぎるか、Shift-JIS にない文字を含みます)</source>
        <translation>The location of this file cannot be stored in the file
%1
(the path is too long or has characters that Shift-JIS lacks)</translation>
    </message>
    <message>
        <source>画像 %1 を読めないため、テクスチャなしにしました</source>
        <translation>Image %1 cannot be read, so it has no texture</translation>
    </message>
    <message>
        <source>「%1」 → 「%2」</source>
        <translation>&quot;%1&quot; → &quot;%2&quot;</translation>
    </message>
    <message>
        <source>書き出し先にファイルがすでにあります:
</source>
        <translation>These files already exist:
</translation>
    </message>
    <message>
        <source>メモリが足りないため読み込めません</source>
        <translation>Not enough memory to read it</translation>
    </message>
</context>
<context>
    <name>GltfMesh</name>
    <message>
        <source>メモリが足りないため読み込めません</source>
        <translation>Not enough memory to read it</translation>
    </message>
</context>
<context>
    <name>GltfReader</name>
    <message>
        <source>メモリが足りないため読み込めません</source>
        <translation>Not enough memory to read it</translation>
    </message>
    <message>
        <source>埋め込みデータ (data: URI) が大きすぎます (上限 %1)</source>
        <translation>Embedded data (data: URI) is too large (the limit is %1)</translation>
    </message>
    <message>
        <source>空のファイル名を参照しています</source>
        <translation>It refers to an empty file name</translation>
    </message>
    <message>
        <source>参照するファイル名が壊れています</source>
        <translation>A referenced file name is damaged</translation>
    </message>
    <message>
        <source>フォルダの外のファイルを参照しています 「%1」</source>
        <translation>It refers to a file outside its folder: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>glTF の JSON の入れ子が深すぎます (上限 %1)</source>
        <translation>The glTF JSON is nested too deeply (the limit is %1)</translation>
    </message>
    <message>
        <source>glTF の JSON が壊れています</source>
        <translation>The glTF JSON is damaged</translation>
    </message>
    <message>
        <source>ノードが多すぎます (上限 %1)</source>
        <translation>Too many nodes (the limit is %1)</translation>
    </message>
    <message>
        <source>画像が多すぎます (上限 %1)</source>
        <translation>Too many images (the limit is %1)</translation>
    </message>
    <message>
        <source>glTF のバッファが壊れています</source>
        <translation>A glTF buffer is damaged</translation>
    </message>
    <message>
        <source>glTF のバッファの長さがありません</source>
        <translation>A glTF buffer has no length</translation>
    </message>
    <message>
        <source>glTF の画像が壊れています</source>
        <translation>A glTF image is damaged</translation>
    </message>
    <message>
        <source>glTF のバッファビューが壊れています</source>
        <translation>A glTF buffer view is damaged</translation>
    </message>
    <message>
        <source>バッファビューがバッファの外を指しています</source>
        <translation>A buffer view points outside its buffer</translation>
    </message>
    <message>
        <source>参照するファイルが合わせて大きすぎます (上限 %1)</source>
        <translation>The referenced files are too large together (the limit is %1)</translation>
    </message>
    <message>
        <source>存在しないアクセサを参照しています</source>
        <translation>It refers to an accessor that does not exist</translation>
    </message>
    <message>
        <source>アクセサの型が違います</source>
        <translation>An accessor has the wrong type</translation>
    </message>
    <message>
        <source>疎なアクセサには対応していません</source>
        <translation>Sparse accessors are not supported</translation>
    </message>
    <message>
        <source>データのないアクセサには対応していません</source>
        <translation>Accessors without data are not supported</translation>
    </message>
    <message>
        <source>存在しないバッファを参照しています</source>
        <translation>It refers to a buffer that does not exist</translation>
    </message>
    <message>
        <source>アクセサの成分の型が不明です</source>
        <translation>An accessor&apos;s component type is unknown</translation>
    </message>
    <message>
        <source>アクセサの間隔が要素より短いです</source>
        <translation>An accessor&apos;s stride is shorter than its element</translation>
    </message>
    <message>
        <source>アクセサの要素が多すぎます</source>
        <translation>An accessor has too many elements</translation>
    </message>
    <message>
        <source>アクセサがバッファビューの外を指しています</source>
        <translation>An accessor points outside its buffer view</translation>
    </message>
    <message>
        <source>三角形でないプリミティブ (点・線・ストリップ・ファン) は読み飛ばしました</source>
        <translation>Primitives that are not triangles (points, lines, strips, fans) were skipped</translation>
    </message>
    <message>
        <source>頂点位置のないプリミティブは読み飛ばしました</source>
        <translation>Primitives without vertex positions were skipped</translation>
    </message>
    <message>
        <source>頂点位置が浮動小数点数ではありません</source>
        <translation>The vertex positions are not floating-point numbers</translation>
    </message>
    <message>
        <source>インデックスの型が不明です</source>
        <translation>The index type is unknown</translation>
    </message>
    <message>
        <source>頂点が多すぎます (上限 %1)</source>
        <translation>Too many vertices (the limit is %1)</translation>
    </message>
    <message>
        <source>三角形が多すぎます (上限 %1)</source>
        <translation>Too many triangles (the limit is %1)</translation>
    </message>
    <message>
        <source>プリミティブが多すぎます (上限 %1)</source>
        <translation>Too many primitives (the limit is %1)</translation>
    </message>
    <message>
        <source>インデックスが頂点の数を超えています</source>
        <translation>An index is out of range of the vertices</translation>
    </message>
    <message>
        <source>ノードの回転が壊れています</source>
        <translation>A node&apos;s rotation is damaged</translation>
    </message>
    <message>
        <source>ノードの変換が壊れています</source>
        <translation>A node&apos;s transform is damaged</translation>
    </message>
    <message>
        <source>ノードが多すぎます</source>
        <translation>Too many nodes</translation>
    </message>
    <message>
        <source>存在しないノードを参照しています</source>
        <translation>It refers to a node that does not exist</translation>
    </message>
    <message>
        <source>ノードの親子関係が壊れています (同じノードが二度出てきます)</source>
        <translation>The node hierarchy is damaged (a node appears twice)</translation>
    </message>
    <message>
        <source>存在しないメッシュを参照しています</source>
        <translation>It refers to a mesh that does not exist</translation>
    </message>
    <message>
        <source>メッシュが大きすぎます (頂点 %1、三角形 %2 まで)</source>
        <translation>The meshes are too large (at most %1 vertices and %2 triangles)</translation>
    </message>
    <message>
        <source>スキンのあるメッシュは骨に沿って動かず、バインドポーズのまま読み込みました</source>
        <translation>Skinned meshes do not follow their bones; they were read in their bind pose</translation>
    </message>
    <message>
        <source>glb ファイルが途中で切れています</source>
        <translation>The glb file is cut short</translation>
    </message>
    <message>
        <source>glb の版 %1 には対応していません</source>
        <translation>glb version %1 is not supported</translation>
    </message>
    <message>
        <source>glb の最初のチャンクが JSON ではありません</source>
        <translation>The first chunk of the glb file is not JSON</translation>
    </message>
    <message>
        <source>参照するファイルを読めません: %1</source>
        <translation>Cannot read a referenced file: %1</translation>
    </message>
    <message>
        <source>glTF として読めません</source>
        <translation>Cannot read it as glTF</translation>
    </message>
    <message>
        <source>glTF として読めません: %1</source>
        <translation>Cannot read it as glTF: %1</translation>
    </message>
    <message>
        <source>三角形のメッシュがありません</source>
        <translation>There is no mesh of triangles</translation>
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
    <message>
        <source>Webページに書き出し</source>
        <translation>Export as Web Page</translation>
    </message>
    <message>
        <source>Webページ (*.html)</source>
        <translation>Web page (*.html)</translation>
    </message>
    <message>
        <source>人形と曲を書き出しています</source>
        <translation>Exporting the figure and the song</translation>
    </message>
    <message>
        <source>カメラを自動で付ける</source>
        <translation>Add Camera Automatically</translation>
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
    <message>
        <source>Webページ…</source>
        <translation>Web Page…</translation>
    </message>
    <message>
        <source>拍子…</source>
        <translation>Beats a Bar…</translation>
    </message>
    <message>
        <source>なめらか追尾</source>
        <translation>Smooth Follow</translation>
    </message>
    <message>
        <source>カメラ</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>カメラキーを記録</source>
        <translation>Record Camera Key</translation>
    </message>
    <message>
        <source>カメラを自動で付ける</source>
        <translation>Add Camera Automatically</translation>
    </message>
    <message>
        <source>別の案</source>
        <translation>Another Take</translation>
    </message>
    <message>
        <source>ステージを開く…</source>
        <translation>Open Stage…</translation>
    </message>
    <message>
        <source>新しいステージ…</source>
        <translation>New Stage…</translation>
    </message>
    <message>
        <source>ステージに踊り手を追加…</source>
        <translation>Add Dancer to Stage…</translation>
    </message>
    <message>
        <source>ステージ</source>
        <translation>Stage</translation>
    </message>
    <message>
        <source>踊り手の位置と向き…</source>
        <translation>Dancer&apos;s Place and Facing…</translation>
    </message>
    <message>
        <source>踊り手を左右反転</source>
        <translation>Mirror Dancer</translation>
    </message>
    <message>
        <source>踊り手の遅れ…</source>
        <translation>Dancer&apos;s Delay…</translation>
    </message>
    <message>
        <source>並べる…</source>
        <translation>Arrange…</translation>
    </message>
    <message>
        <source>踊り手を左へ</source>
        <translation>Move Dancer Left</translation>
    </message>
    <message>
        <source>踊り手を右へ</source>
        <translation>Move Dancer Right</translation>
    </message>
    <message>
        <source>踊り手を奥へ</source>
        <translation>Move Dancer Back</translation>
    </message>
    <message>
        <source>踊り手を手前へ</source>
        <translation>Move Dancer to the Front</translation>
    </message>
    <message>
        <source>カメラで見る</source>
        <translation>View Through the Camera</translation>
    </message>
    <message>
        <source>振り付けの下書き…</source>
        <translation>Draft the Dance…</translation>
    </message>
</context>
<context>
    <name>MeshFile</name>
    <message>
        <source>メモリが足りないため読み込めません</source>
        <translation>Not enough memory to read it</translation>
    </message>
</context>
<context>
    <name>Meshes</name>
    <message>
        <source>メモリが足りないため読み込めません</source>
        <translation>Not enough memory to read it</translation>
    </message>
    <message>
        <source>読込失敗</source>
        <translation>Cannot load</translation>
    </message>
    <message>
        <source>このファイルの場所はファイルに記録できません
%1
(パスが長すぎるか、Shift-JIS にない文字を含みます)</source>
        <translation>The location of this file cannot be stored in the file
%1
(the path is too long or has characters that Shift-JIS lacks)</translation>
    </message>
    <message>
        <source>%1ファイルを読み込めません
%2
%3</source>
        <translation>Cannot read the %1 file
%2
%3</translation>
    </message>
</context>
<context>
    <name>ModFile</name>
    <message>
        <source>ファイルが途中で終わっています。</source>
        <translation>The file ends too early.</translation>
    </message>
    <message>
        <source>部品の数（%1）が正しくありません。</source>
        <translation>The number of parts (%1) is wrong.</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています（部品%1個には%2バイトが必要ですが、%3バイトしかありません）。</source>
        <translation>The file ends too early (%1 parts need %2 bytes, but it has only %3 bytes).</translation>
    </message>
    <message>
        <source>部品が多すぎます（%1個、読み込めるのは%2個まで）。</source>
        <translation>Too many parts (%1; at most %2 can be read).</translation>
    </message>
    <message>
        <source>メモリが足りないため読み込めません。</source>
        <translation>Not enough memory to read it.</translation>
    </message>
    <message>
        <source>最初の部品に親か次の兄弟が記録されています。</source>
        <translation>The first part is recorded with a parent or a next sibling.</translation>
    </message>
    <message>
        <source>%1番目の部品に親が記録されていません。</source>
        <translation>Part %1 is recorded without a parent.</translation>
    </message>
    <message>
        <source>部品のつながりが%1個の部品しか示していませんが、部品の数は%2です。</source>
        <translation>The links between the parts reach only %1 parts, but there are %2 parts.</translation>
    </message>
    <message>
        <source>部品のつながりが部品の数（%1）より多くの部品を示しています。</source>
        <translation>The links between the parts reach more parts than there are (%1).</translation>
    </message>
    <message>
        <source>部品が多すぎます（%1個、保存して開けるのは%2個まで）。</source>
        <translation>Too many parts (%1; at most %2 can be saved and opened again).</translation>
    </message>
</context>
<context>
    <name>ModLoad</name>
    <message>
        <source>メモリが足りないため読み込めません。</source>
        <translation>Not enough memory to read it.</translation>
    </message>
    <message>
        <source>次のファイルは Windows の絶対パスから、末尾が一致する場所で見つけました:
</source>
        <translation>These files were found from their Windows absolute paths, where the end of the path matches:
</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>次のファイルは起動したフォルダになく、.mod ファイルと同じフォルダで見つけました:
</source>
        <translation>These files were not in the folder the program was started in; they were found in the .mod file&apos;s folder:
</translation>
    </message>
</context>
<context>
    <name>MusicDoc</name>
    <message>
        <source>拍に合わせる</source>
        <translation>Fit to beats</translation>
    </message>
    <message>
        <source>曲がないため、拍に合わせられません。
先に曲を選んでください。</source>
        <translation>There is no song to fit to.
Choose a song first.</translation>
    </message>
    <message>
        <source>曲のテンポがわからないため、拍に合わせられません。
テンポを入力するか、タップして決めてください。</source>
        <translation>The song&apos;s tempo is not known, so nothing can be fitted to its beats.
Enter the tempo or tap it.</translation>
    </message>
    <message>
        <source>拍に合わせる %1～%2</source>
        <translation>Fit to beats %1–%2</translation>
    </message>
    <message>
        <source>マーカー %1</source>
        <translation>Marker %1</translation>
    </message>
    <message>
        <source>マーカーを追加</source>
        <translation>Add Marker</translation>
    </message>
    <message>
        <source>マーカーの名前</source>
        <translation>Marker Name</translation>
    </message>
    <message>
        <source>マーカーを削除</source>
        <translation>Delete Marker</translation>
    </message>
    <message>
        <source>この拍を1拍目にする</source>
        <translation>Make This Beat the First of the Bar</translation>
    </message>
    <message>
        <source>拍子</source>
        <translation>Beats a Bar</translation>
    </message>
    <message>
        <source>セクションの境目</source>
        <translation>Section Boundary</translation>
    </message>
    <message>
        <source>セクションを分ける</source>
        <translation>Split Section</translation>
    </message>
    <message>
        <source>セクションをつなぐ</source>
        <translation>Join Sections</translation>
    </message>
    <message>
        <source>セクションの名前</source>
        <translation>Section Name</translation>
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
        <source>テンポは「120」のように 1 分間の拍数で入力してください。</source>
        <translation>Enter the tempo in beats per minute, like &quot;120&quot;.</translation>
    </message>
    <message>
        <source>最初の拍</source>
        <translation>First Beat</translation>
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
    <message>
        <source>保存番号 0 のポーズで聞こえる曲の位置（秒、%1～%2。負なら曲はあとから始まる）
今は %3 秒</source>
        <translation>Song time heard with slot 0&apos;s pose (seconds, %1 to %2; negative: the song starts after it)
Now %3 s</translation>
    </message>
    <message>
        <source>1 分間の拍数（bpm、%1～%2）</source>
        <translation>Beats per minute (bpm, %1 to %2)</translation>
    </message>
    <message>
        <source>今は %1</source>
        <translation>Now %1</translation>
    </message>
    <message>
        <source>まだ決まっていません</source>
        <translation>Not known yet</translation>
    </message>
    <message>
        <source>最初の拍の位置（曲の始めからの秒、%1～%2）
今は %3 秒</source>
        <translation>Time of the first beat (seconds from the start of the song, %1 to %2)
Now %3 s</translation>
    </message>
    <message>
        <source>テンポが確かではありません: テンポ×2/÷2 で直せます</source>
        <translation>The tempo is uncertain: Tempo ×2 / ÷2 corrects it</translation>
    </message>
    <message>
        <source>拍</source>
        <translation>beats</translation>
    </message>
    <message>
        <source>小節</source>
        <translation>bars</translation>
    </message>
    <message>
        <source>カウント</source>
        <translation>counts</translation>
    </message>
    <message>
        <source>1区間の長さ:</source>
        <translation>Length of a segment:</translation>
    </message>
    <message>
        <source>始めの保存番号の拍</source>
        <translation>The beat of the first slot</translation>
    </message>
    <message>
        <source>セクション %1（%2 秒）</source>
        <translation>Section %1 (%2 s)</translation>
    </message>
    <message>
        <source>マーカー「%1」（%2 秒）</source>
        <translation>Marker &quot;%1&quot; (%2 s)</translation>
    </message>
    <message>
        <source>数え始め:</source>
        <translation>Count from:</translation>
    </message>
    <message>
        <source>拍子</source>
        <translation>Beats a Bar</translation>
    </message>
    <message>
        <source>1 小節の拍数（3 か 4）
今は %1</source>
        <translation>Beats a bar (3 or 4)
Now %1</translation>
    </message>
    <message>
        <source>1 小節の拍数は 3 か 4 で入力してください。</source>
        <translation>Enter 3 or 4 beats a bar.</translation>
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
    <name>ObjReader</name>
    <message>
        <source>メモリが足りないため読み込めません</source>
        <translation>Not enough memory to read it</translation>
    </message>
    <message>
        <source>材料ファイル「%1」が OBJ ファイルのフォルダの外を指しています</source>
        <translation>The material file &quot;%1&quot; points outside the OBJ file&apos;s folder</translation>
    </message>
    <message>
        <source>材料ファイル「%1」を読めません: %2</source>
        <translation>Cannot read the material file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>材料ファイルが大きすぎます</source>
        <translation>The material files are too large</translation>
    </message>
    <message>
        <source>面の頂点の数が合いません</source>
        <translation>A face&apos;s vertex count does not match</translation>
    </message>
    <message>
        <source>面が存在しない頂点 (%1 番) を指しています</source>
        <translation>A face refers to vertex %1, which does not exist</translation>
    </message>
    <message>
        <source>面が存在しないテクスチャ座標を指しています</source>
        <translation>A face refers to a texture coordinate that does not exist</translation>
    </message>
    <message>
        <source>面が存在しない法線を指しています</source>
        <translation>A face refers to a normal that does not exist</translation>
    </message>
    <message>
        <source>材料が多すぎます (上限 %1)</source>
        <translation>Too many materials (the limit is %1)</translation>
    </message>
    <message>
        <source>OBJ ファイルに頂点がありません</source>
        <translation>The OBJ file has no vertices</translation>
    </message>
    <message>
        <source>OBJ ファイルに面がありません</source>
        <translation>The OBJ file has no faces</translation>
    </message>
    <message>
        <source>面が多すぎます (上限 %1)</source>
        <translation>Too many faces (the limit is %1)</translation>
    </message>
    <message>
        <source>頂点が多すぎます (上限 %1)</source>
        <translation>Too many vertices (the limit is %1)</translation>
    </message>
    <message>
        <source>テクスチャ「%1」が OBJ ファイルのフォルダの外を指しています</source>
        <translation>The texture &quot;%1&quot; points outside the OBJ file&apos;s folder</translation>
    </message>
    <message>
        <source>テクスチャ名が長すぎます</source>
        <translation>The texture names are too long</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます (上限 %1)</source>
        <translation>The file is too large (the limit is %1)</translation>
    </message>
    <message>
        <source>%1 行目の多角形の頂点が多すぎます (上限 %2)</source>
        <translation>The polygon on line %1 has too many vertices (the limit is %2)</translation>
    </message>
    <message>
        <source>%1 行目が読めません (面や線の番号が 0 か数ではありません)</source>
        <translation>Cannot read line %1 (a face or line index is 0 or not a number)</translation>
    </message>
    <message>
        <source>OBJ ファイルとして読めません</source>
        <translation>Cannot read it as an OBJ file</translation>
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
    <name>PoseCommands</name>
    <message>
        <source>保存番号を挿入 %1</source>
        <translation>Insert slot %1</translation>
    </message>
    <message>
        <source>保存番号を削除 %1</source>
        <translation>Delete slot %1</translation>
    </message>
    <message>
        <source>・%1</source>
        <translation>• %1</translation>
    </message>
    <message>
        <source>左右反転して貼り付け</source>
        <translation>Paste mirrored</translation>
    </message>
    <message>
        <source>貼り付け</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>次のパーツには左右の相手が見つからないため、その場で反転しました。
%1
%2</source>
        <translation>These parts have no partner on the other side, so they were mirrored in place.
%1
%2</translation>
    </message>
    <message>
        <source>数値入力 %1</source>
        <translation>Enter values %1</translation>
    </message>
    <message>
        <source>保存番号 %1 番のポーズは押し出されて失われます。
保存番号 %2 番に空きを挿入しますか？</source>
        <translation>The pose of slot %1 is pushed out and lost.
Insert an empty slot at %2?</translation>
    </message>
    <message>
        <source>保存番号を挿入</source>
        <translation>Insert slot</translation>
    </message>
</context>
<context>
    <name>PosePanel</name>
    <message>
        <source>終了番号を開始番号より大きい数字で
設定してください</source>
        <translation>Set the last slot to a number
larger than the first slot.</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1～%2までを再生しますか？</source>
        <translation>Play slots %1 to %2?</translation>
    </message>
    <message>
        <source>順番に再生</source>
        <translation>Play in order</translation>
    </message>
    <message>
        <source>全てのパーツ座標を初期配置に変更しますか？</source>
        <translation>Make the positions of all parts their initial placement?</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>初期配置</source>
        <translation>Initial placement</translation>
    </message>
    <message>
        <source>初期配置を変更しました</source>
        <translation>The initial placement was changed.</translation>
    </message>
    <message>
        <source>180°回転</source>
        <translation>Turn 180°</translation>
    </message>
</context>
<context>
    <name>PoseTools</name>
    <message>
        <source>左右の組は名前で決まります: 「右」と「左」、r_ と l_、R と L、Right と Left（前または後ろ、大文字小文字を問わず）。R・L・Right・Left は _ . - 空白か大文字で名前の残りと区切ってください（例: R_Arm、RArm、ArmL、Arm.L）。</source>
        <translation>Left and right parts are paired by their names: 右 and 左, r_ and l_, R and L, Right and Left (at the start or the end, in any case). Separate R, L, Right and Left from the rest of the name with _ . - a space or a capital letter (for example R_Arm, RArm, ArmL, Arm.L).</translation>
    </message>
    <message>
        <source>Z、X、Y の順に、親の軸のまわりに回転します（単位は度）</source>
        <translation>Turns about the parent&apos;s axes in the order Z, X, Y (in degrees)</translation>
    </message>
</context>
<context>
    <name>PoseValues</name>
    <message>
        <source>回転 X</source>
        <translation>Rotation X</translation>
    </message>
    <message>
        <source>位置 X</source>
        <translation>Position X</translation>
    </message>
    <message>
        <source>親パーツの座標系での位置</source>
        <translation>Position in the parent part&apos;s coordinates</translation>
    </message>
</context>
<context>
    <name>QtPrompter</name>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存しない</source>
        <translation>Don&apos;t Save</translation>
    </message>
    <message>
        <source>復元</source>
        <translation>Recover</translation>
    </message>
    <message>
        <source>破棄</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>あとで</source>
        <translation>Later</translation>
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
    <message>
        <source>復元した内容のコピーを保存できませんでした。
%1
前回のコピーは消さずに残してあります: %2</source>
        <translation>Could not save a recovery copy of the recovered work.
%1
The previous copy has been kept: %2</translation>
    </message>
</context>
<context>
    <name>SharedCommands</name>
    <message>
        <source>ファイル選択</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>全てのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>ファイル名が長すぎます</source>
        <translation>The file name is too long.</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1 は既に存在します。
上書きしますか？</source>
        <translation>%1 already exists.
Replace it?</translation>
    </message>
    <message>
        <source>現在の状況をファイルに保存しますか？</source>
        <translation>Save the choreography to a file?</translation>
    </message>
    <message>
        <source>保存確認</source>
        <translation>Confirm saving</translation>
    </message>
    <message>
        <source>modファイル (*.mod)</source>
        <translation>Choreography files (*.mod)</translation>
    </message>
    <message>
        <source>ファイルを読み込みますか？</source>
        <translation>Open a choreography file?</translation>
    </message>
    <message>
        <source>読込確認</source>
        <translation>Confirm loading</translation>
    </message>
    <message>
        <source>ファイル名が長すぎます
%1</source>
        <translation>The file name is too long.
%1</translation>
    </message>
    <message>
        <source>読込 %1</source>
        <translation>Recall %1</translation>
    </message>
    <message>
        <source>終了番号を開始番号より大きい数字で
設定してください</source>
        <translation>Set the last slot to a number
larger than the first slot.</translation>
    </message>
    <message>
        <source>ファイルが開けません</source>
        <translation>Cannot open the file.</translation>
    </message>
    <message>
        <source>新しいキャラクター</source>
        <translation>New character</translation>
    </message>
    <message>
        <source>%1 への変更が保存されていません。
保存しますか？</source>
        <translation>The changes to %1 are not saved.
Save them?</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>%1 が見つかりません</source>
        <translation>%1 does not exist.</translation>
    </message>
    <message>
        <source>現在の状況を保存番号 %1 番に保存しますか？</source>
        <translation>Store the current pose in slot %1?</translation>
    </message>
    <message>
        <source>保存 %1</source>
        <translation>Store %1</translation>
    </message>
    <message>
        <source>保存番号 %1 番を読み込みますか？</source>
        <translation>Recall slot %1?</translation>
    </message>
    <message>
        <source>現在のパーツ状況を初期化しますか？</source>
        <translation>Clear the pose of the current part?</translation>
    </message>
    <message>
        <source>現在のパーツをクリア</source>
        <translation>Clear this part</translation>
    </message>
    <message>
        <source>全てのパーツ状況を初期化しますか？</source>
        <translation>Clear the poses of all parts?</translation>
    </message>
    <message>
        <source>全てのパーツをクリア</source>
        <translation>Clear all parts</translation>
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
    <name>Soundtrack</name>
    <message>
        <source>GIF と PNG には音が入りません。音楽は MP4 か WebM に入れられます。</source>
        <translation>GIF and PNG cannot hold sound. Music can go into MP4 or WebM.</translation>
    </message>
    <message>
        <source>曲のずれは -%1 秒から %1 秒までです。</source>
        <translation>The song offset goes from -%1 to %1 seconds.</translation>
    </message>
    <message>
        <source>%1: 曲のファイルがありません。</source>
        <translation>%1: the song file does not exist.</translation>
    </message>
    <message>
        <source>%1: 曲のファイルを開けません。</source>
        <translation>%1: cannot open the song file.</translation>
    </message>
    <message>
        <source>%1: フォルダです。曲のファイルを指定してください。</source>
        <translation>%1: this is a folder. Please choose a song file.</translation>
    </message>
    <message>
        <source>%1: 普通のファイルではありません（デバイスやパイプは読み込めません）。</source>
        <translation>%1: not a regular file (devices and pipes cannot be read).</translation>
    </message>
    <message>
        <source>動画の書き出しには ffmpeg が要ります。パッケージ ffmpeg を入れてください (sudo apt-get install ffmpeg)。</source>
        <translation>Exporting video needs ffmpeg. Please install the package ffmpeg (sudo apt-get install ffmpeg).</translation>
    </message>
    <message>
        <source>%1: 書き込めません。%2</source>
        <translation>%1: cannot write. %2</translation>
    </message>
    <message>
        <source>%1 を起動できません: %2</source>
        <translation>Cannot start %1: %2</translation>
    </message>
    <message>
        <source>%1: 曲を音として読めません。</source>
        <translation>%1: the song cannot be read as sound.</translation>
    </message>
</context>
<context>
    <name>Stage</name>
    <message>
        <source>&quot;%1&quot; が数ではありません</source>
        <translation>&quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>&quot;%1&quot; は %2 から %3 までです（%4）</source>
        <translation>&quot;%1&quot; must be from %2 to %3 (%4)</translation>
    </message>
    <message>
        <source>オブジェクトではありません</source>
        <translation>it is not an object</translation>
    </message>
    <message>
        <source>&quot;mod&quot; （振り付けファイルの名前）がありません</source>
        <translation>it has no &quot;mod&quot; (the name of a choreography file)</translation>
    </message>
    <message>
        <source>&quot;mod&quot; がファイルの名前ではありません</source>
        <translation>its &quot;mod&quot; is not the name of a file</translation>
    </message>
    <message>
        <source>&quot;mirror&quot; は true か false です</source>
        <translation>&quot;mirror&quot; must be true or false</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます（%1 バイト、上限は %2 MB）。</source>
        <translation>The file is too large (%1 bytes, the limit is %2 MB).</translation>
    </message>
    <message>
        <source>JSON として読めません。</source>
        <translation>It cannot be read as JSON.</translation>
    </message>
    <message>
        <source>ステージのファイルではありません（&quot;format&quot; が &quot;%1&quot; ではありません）。</source>
        <translation>This is not a stage file (&quot;format&quot; is not &quot;%1&quot;).</translation>
    </message>
    <message>
        <source>&quot;version&quot; がないか、数ではありません。</source>
        <translation>&quot;version&quot; is missing or not a number.</translation>
    </message>
    <message>
        <source>新しい Kavelin で保存されたステージです（版 %1、この Kavelin が読めるのは版 %2 まで）。Kavelin を新しくしてください。</source>
        <translation>This stage was saved by a newer Kavelin (version %1; this Kavelin reads up to version %2). Please update Kavelin.</translation>
    </message>
    <message>
        <source>&quot;version&quot; が正しくありません（%1）。</source>
        <translation>&quot;version&quot; is wrong (%1).</translation>
    </message>
    <message>
        <source>&quot;dancers&quot; （踊り手の並び）がありません。</source>
        <translation>It has no &quot;dancers&quot; (the list of dancers).</translation>
    </message>
    <message>
        <source>踊り手が多すぎます（%1 人、上限は %2 人）。</source>
        <translation>Too many dancers (%1; the limit is %2).</translation>
    </message>
    <message>
        <source>%1 番目の踊り手を読み飛ばしました: %2。</source>
        <translation>Dancer %1 was left out: %2.</translation>
    </message>
    <message>
        <source>ほかに %1 人の踊り手を読み飛ばしました。</source>
        <translation>%1 more dancers were left out.</translation>
    </message>
    <message>
        <source>メモリが足りないため読み込めません。</source>
        <translation>Not enough memory to read it.</translation>
    </message>
    <message>
        <source>ステージが自分自身を踊り手の振り付けに指定しています（%1）。</source>
        <translation>The stage names itself as a dancer&apos;s choreography (%1).</translation>
    </message>
    <message>
        <source>踊り手の振り付けにフォルダが指定されています（%1）。</source>
        <translation>A dancer&apos;s choreography is a folder (%1).</translation>
    </message>
    <message>
        <source>%1 が見つからないため、踊り手 %2 人を除きました。</source>
        <translation>%1 was not found, so %2 dancer(s) were left out.</translation>
    </message>
    <message>
        <source>%1 は普通のファイルではないため、踊り手 %2 人を除きました。</source>
        <translation>%1 is not a regular file, so %2 dancer(s) were left out.</translation>
    </message>
    <message>
        <source>%1: タイミングカーブを読めないため、直線で踊ります。%2</source>
        <translation>%1: the timing curves cannot be read, so the dance is linear. %2</translation>
    </message>
    <message>
        <source>%1: 読み込めないため、この振り付けの踊り手を除きました。%2</source>
        <translation>%1: it cannot be read, so the dancers of this choreography were left out. %2</translation>
    </message>
    <message>
        <source>振り付けファイルではありません。</source>
        <translation>It is not a choreography file.</translation>
    </message>
    <message>
        <source>%1: X ファイルが見つかりません（メッシュなしで描きます）。</source>
        <translation>%1: X file not found (drawn without a mesh).</translation>
    </message>
</context>
<context>
    <name>StageEditor</name>
    <message>
        <source>ステージ</source>
        <translation>Stage</translation>
    </message>
    <message>
        <source>ステージを開く</source>
        <translation>Open Stage</translation>
    </message>
    <message>
        <source>ステージ (*.stage)</source>
        <translation>Stages (*.stage)</translation>
    </message>
    <message>
        <source>%1: 踊れる踊り手がいません。</source>
        <translation>%1: no dancer can dance.</translation>
    </message>
    <message>
        <source>先に振り付けを保存してください。新しいステージはその振り付けの踊り手ひとりで始まります。</source>
        <translation>Save the choreography first. A new stage starts with one dancer of it.</translation>
    </message>
    <message>
        <source>新しいステージ</source>
        <translation>New Stage</translation>
    </message>
    <message>
        <source>%1を保存できませんでした。
%2</source>
        <translation>Could not save %1.
%2</translation>
    </message>
    <message>
        <source>ステージが開かれていません。「ステージを開く…」か「新しいステージ…」を先に選んでください。</source>
        <translation>No stage is open. Choose &quot;Open Stage…&quot; or &quot;New Stage…&quot; first.</translation>
    </message>
    <message>
        <source>ステージに踊り手を追加</source>
        <translation>Add Dancer to Stage</translation>
    </message>
    <message>
        <source>振り付け (*.mod)</source>
        <translation>Choreographies (*.mod)</translation>
    </message>
    <message>
        <source>ステージの踊り手は %1 人までです。</source>
        <translation>A stage holds at most %1 dancers.</translation>
    </message>
    <message>
        <source>踊り手を追加</source>
        <translation>Add Dancer</translation>
    </message>
    <message>
        <source>メモリが足りないため保存できません。</source>
        <translation>Not enough memory to save.</translation>
    </message>
    <message>
        <source>踊り手の位置と向き</source>
        <translation>Dancer&apos;s Place and Facing</translation>
    </message>
    <message>
        <source>x z 向き（度）</source>
        <translation>x z facing (degrees)</translation>
    </message>
    <message>
        <source>「1.5 0 90」のように、x、z（%1 以内）と向き（度）を入力してください。</source>
        <translation>Enter x, z (within %1) and the facing in degrees, like &quot;1.5 0 90&quot;.</translation>
    </message>
    <message>
        <source>踊り手を移動</source>
        <translation>Move Dancer</translation>
    </message>
    <message>
        <source>踊り手を左右反転</source>
        <translation>Mirror Dancer</translation>
    </message>
    <message>
        <source>踊り手の遅れ</source>
        <translation>Dancer&apos;s Delay</translation>
    </message>
    <message>
        <source>拍 秒</source>
        <translation>beats seconds</translation>
    </message>
    <message>
        <source>「2 0」のように、拍と秒（どちらも 0 以上）を入力してください。</source>
        <translation>Enter beats and seconds (both 0 or more), like &quot;2 0&quot;.</translation>
    </message>
    <message>
        <source>横一列</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>二列</source>
        <translation>Two Lines</translation>
    </message>
    <message>
        <source>V 字</source>
        <translation>V</translation>
    </message>
    <message>
        <source>円</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>格子</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>並べる</source>
        <translation>Arrange</translation>
    </message>
    <message>
        <source>間隔</source>
        <translation>Spacing</translation>
    </message>
    <message>
        <source>間隔は 0 より大きい数で入力してください。</source>
        <translation>Enter a spacing greater than 0.</translation>
    </message>
    <message>
        <source>%1を保存できませんでした。古いファイルはそのままです。
%2</source>
        <translation>Could not save %1. The old files are as they were.
%2</translation>
    </message>
    <message>
        <source>%1 を踊り手にできません。</source>
        <translation>%1 cannot be a dancer.</translation>
    </message>
    <message>
        <source>%1 への変更が保存されていません。保存しますか？
振り付けを別の名前で保存すると、ステージを閉じます。</source>
        <translation>The changes to %1 are not saved. Save them?
Saving the choreography under another name closes the stage.</translation>
    </message>
    <message>
        <source>踊り手を回転</source>
        <translation>Turn Dancer</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>共通の速度で再生中: 拍に合っていません</source>
        <translation>Playing at common speed: off the beat</translation>
    </message>
    <message>
        <source>保存番号[%1],AnimeFrame[%2]</source>
        <translation>Slot[%1],AnimeFrame[%2]</translation>
    </message>
    <message>
        <source>現在の動作箇所[%1]</source>
        <translation>Current part[%1]</translation>
    </message>
    <message>
        <source>現在再生中の番号[%1]</source>
        <translation>Playing slot[%1]</translation>
    </message>
    <message>
        <source>選択中のパーツ座標
X[%1]
Y[%2]
Z[%3]
</source>
        <translation>Part coordinates
X[%1]
Y[%2]
Z[%3]
</translation>
    </message>
</context>
<context>
    <name>TextureDecode</name>
    <message>
        <source>メモリが足りないため読み込めません</source>
        <translation>Not enough memory to read it</translation>
    </message>
    <message>
        <source>%1 の大きさ %2 × %3 は上限（一辺 %4、%5 画素）を超えています</source>
        <translation>The %1 size %2 × %3 is over the limit (%4 per side, %5 pixels)</translation>
    </message>
    <message>
        <source>DDS ファイルの先頭に印「DDS 」がありません</source>
        <translation>The DDS file does not start with the mark &quot;DDS &quot;</translation>
    </message>
    <message>
        <source>DDS ファイルが見出しの途中で切れています</source>
        <translation>The DDS file ends inside its header</translation>
    </message>
    <message>
        <source>DDS ファイルの見出しが壊れています</source>
        <translation>The DDS file header is damaged</translation>
    </message>
    <message>
        <source>DDS ファイルの幅か高さが 0 です</source>
        <translation>The DDS file has a width or height of 0</translation>
    </message>
    <message>
        <source>この DDS ファイルの画素の形式には対応していません（DXT1、DXT3、DXT5 と非圧縮の 24/32 ビットのみ）</source>
        <translation>The pixel format of this DDS file is not supported (only DXT1, DXT3, DXT5 and uncompressed 24/32 bit)</translation>
    </message>
    <message>
        <source>DDS ファイルが画素の途中で切れています</source>
        <translation>The DDS file ends inside its pixels</translation>
    </message>
    <message>
        <source>TGA ファイルが見出しの途中で切れています</source>
        <translation>The TGA file ends inside its header</translation>
    </message>
    <message>
        <source>TGA ファイルの見出しが壊れています</source>
        <translation>The TGA file header is damaged</translation>
    </message>
    <message>
        <source>TGA ファイルの幅か高さが 0 です</source>
        <translation>The TGA file has a width or height of 0</translation>
    </message>
    <message>
        <source>TGA ファイルが画素の途中で切れています</source>
        <translation>The TGA file ends inside its pixels</translation>
    </message>
    <message>
        <source>TGA ファイルが大きすぎます</source>
        <translation>The TGA file is too large</translation>
    </message>
    <message>
        <source>TGA ファイルを解読できません（%1）</source>
        <translation>Cannot decode the TGA file (%1)</translation>
    </message>
</context>
<context>
    <name>Timeline</name>
    <message>
        <source>リニア</source>
        <translation>Linear</translation>
    </message>
    <message>
        <source>イーズイン</source>
        <translation>Ease in</translation>
    </message>
    <message>
        <source>イーズアウト</source>
        <translation>Ease out</translation>
    </message>
    <message>
        <source>イーズインアウト</source>
        <translation>Ease in-out</translation>
    </message>
    <message>
        <source>ホールド</source>
        <translation>Hold</translation>
    </message>
    <message>
        <source>カスタム</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>%1秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>一度だけ再生</source>
        <translation>Play once</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>貼り付け</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>カーブ編集…</source>
        <translation>Edit Curve…</translation>
    </message>
    <message>
        <source>カーブ（保存番号 %1）</source>
        <translation>Curve (slot %1)</translation>
    </message>
    <message>
        <source>範囲 %1～%2 のカーブ</source>
        <translation>Curve of range %1–%2</translation>
    </message>
    <message>
        <source>スロット %1 ・ 速度 %2 では先へ進みません</source>
        <translation>Slot %1 · does not move on at speed %2</translation>
    </message>
    <message>
        <source>スロット %1 ・ %2 ステップ以上</source>
        <translation>Slot %1 · %2 steps or more</translation>
    </message>
    <message>
        <source>スロット %1 ・ %2 秒（%3 ステップ）</source>
        <translation>Slot %1 · %2 s (%3 steps)</translation>
    </message>
    <message>
        <source> ・ %1</source>
        <translation> · %1</translation>
    </message>
    <message>
        <source> ・ ポーズあり</source>
        <translation> · pose stored</translation>
    </message>
    <message>
        <source>この拍を1拍目にする</source>
        <translation>Make This Beat the First of the Bar</translation>
    </message>
    <message>
        <source>小節 %1 で分ける</source>
        <translation>Split at Bar %1</translation>
    </message>
    <message>
        <source>小節で分ける</source>
        <translation>Split at a Bar</translation>
    </message>
    <message>
        <source>次のセクションとつなぐ</source>
        <translation>Join with the Next Section</translation>
    </message>
    <message>
        <source>セクションの名前</source>
        <translation>Section Name</translation>
    </message>
    <message>
        <source>名前を入力…</source>
        <translation>Type a Name…</translation>
    </message>
    <message>
        <source>次のカメラキーへ</source>
        <translation>To the next camera key</translation>
    </message>
    <message>
        <source>カット</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>カメラキーを削除</source>
        <translation>Delete Camera Key</translation>
    </message>
</context>
<context>
    <name>TimingCurve</name>
    <message>
        <source>カーブ「%1」は分かりません（linear, in, out, in-out, hold, bezier:X1,Y1,X2,Y2 のいずれかです）</source>
        <translation>Unknown curve &quot;%1&quot; (it is one of linear, in, out, in-out, hold, bezier:X1,Y1,X2,Y2)</translation>
    </message>
    <message>
        <source>ベジェカーブには数が4つ要ります（bezier:X1,Y1,X2,Y2）</source>
        <translation>A Bézier curve needs 4 numbers (bezier:X1,Y1,X2,Y2)</translation>
    </message>
    <message>
        <source>ベジェカーブの値「%1」は数ではありません</source>
        <translation>The Bézier value &quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>ベジェカーブのハンドルの x は 0 から 1 までです</source>
        <translation>The x of a Bézier handle must be from 0 to 1</translation>
    </message>
    <message>
        <source>ベジェカーブのハンドルの y が大きすぎます（±10 まで）</source>
        <translation>The y of a Bézier handle is too large (±10 at most)</translation>
    </message>
</context>
<context>
    <name>TreePanel</name>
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
        <source>この名前にはファイルに保存できない文字が含まれています</source>
        <translation>This name has characters that cannot be saved in the file.</translation>
    </message>
    <message>
        <source>メモリが足りないためパーツを追加できません</source>
        <translation>Not enough memory to add the part.</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>モデル (*.x *.obj *.glb *.gltf)</source>
        <translation>Models (*.x *.obj *.glb *.gltf)</translation>
    </message>
    <message>
        <source>xファイル (*.x)</source>
        <translation>X files (*.x)</translation>
    </message>
    <message>
        <source>OBJファイル (*.obj)</source>
        <translation>OBJ files (*.obj)</translation>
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
        <source>名前を入力</source>
        <translation>Enter a name</translation>
    </message>
    <message>
        <source>パーツを追加 %1</source>
        <translation>Add part %1</translation>
    </message>
    <message>
        <source>Xファイルを変更しますか？</source>
        <translation>Change the X file?</translation>
    </message>
    <message>
        <source>読込確認</source>
        <translation>Confirm loading</translation>
    </message>
    <message>
        <source>Xファイルを変更 %1</source>
        <translation>Change X file %1</translation>
    </message>
    <message>
        <source>パーツを削除しますか？</source>
        <translation>Delete the part?</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>すでに同じ名前のものが存在します</source>
        <translation>A part with the same name already exists.</translation>
    </message>
    <message>
        <source>名前を入力してください</source>
        <translation>Enter a name.</translation>
    </message>
    <message>
        <source>名前を変更 %1</source>
        <translation>Rename %1</translation>
    </message>
    <message>
        <source>パーツを削除 %1</source>
        <translation>Delete part %1</translation>
    </message>
    <message>
        <source>ツリー作成失敗</source>
        <translation>Could not make the tree.</translation>
    </message>
</context>
<context>
    <name>Video</name>
    <message>
        <source>%1: フォルダがありません。</source>
        <translation>%1: the folder does not exist.</translation>
    </message>
    <message>
        <source>%1: 書き出せる形式は .mp4、.webm、.gif と PNG の連番 (フォルダ/) です。</source>
        <translation>%1: the formats are .mp4, .webm, .gif and numbered PNG files (folder/).</translation>
    </message>
    <message>
        <source>保存番号は 0 から %1 までです。</source>
        <translation>Slots go from 0 to %1.</translation>
    </message>
    <message>
        <source>範囲が空です: 開始番号と終了番号が同じ %1 番です。</source>
        <translation>The range is empty: it starts and ends at slot %1.</translation>
    </message>
    <message>
        <source>終了番号を開始番号より大きい数字で設定してください。</source>
        <translation>Please make the last slot greater than the first.</translation>
    </message>
    <message>
        <source>大きさは %1×%2 から %3×%4 までです。</source>
        <translation>The size goes from %1×%2 to %3×%4.</translation>
    </message>
    <message>
        <source>MP4 の幅と高さは偶数にしてください。</source>
        <translation>An MP4 needs an even width and height.</translation>
    </message>
    <message>
        <source>速度は 1 から 25 までです。</source>
        <translation>The speed goes from 1 to 25.</translation>
    </message>
    <message>
        <source>繰り返しは 1 から 1000 回までです。</source>
        <translation>Repeats go from 1 to 1000.</translation>
    </message>
    <message>
        <source>影の濃さは 1 から %1 までです。</source>
        <translation>The shade goes from 1 to %1.</translation>
    </message>
    <message>
        <source>背景色は 0 から 255 までの 3 つの数です。</source>
        <translation>The background colour is 3 numbers from 0 to 255.</translation>
    </message>
    <message>
        <source>再生する範囲がありません。</source>
        <translation>There is no range to play.</translation>
    </message>
    <message>
        <source>%1 番から %2 番への速度 (%3) では再生が終わりません。</source>
        <translation>At the speed from slot %1 to slot %2 (%3) playback never ends.</translation>
    </message>
    <message>
        <source>%1 番へ戻る速度 (%2) では再生が終わりません。</source>
        <translation>At the speed back to slot %1 (%2) playback never ends.</translation>
    </message>
    <message>
        <source>フレームが多すぎます (%1 まで)。</source>
        <translation>Too many frames (at most %1).</translation>
    </message>
    <message>
        <source>メモリが足りません。</source>
        <translation>Not enough memory.</translation>
    </message>
    <message>
        <source>OpenGL 3.3 の描画装置を作れません。</source>
        <translation>Cannot create an OpenGL 3.3 device.</translation>
    </message>
    <message>
        <source>描画装置がありません。</source>
        <translation>There is no drawing device.</translation>
    </message>
    <message>
        <source>描画先の大きさが違います。</source>
        <translation>The drawing target has the wrong size.</translation>
    </message>
    <message>
        <source>フレーム数が合いません (%1 / %2)。</source>
        <translation>The frame count does not match (%1 / %2).</translation>
    </message>
    <message>
        <source>フレームを読み出せません。</source>
        <translation>Cannot read the frame back.</translation>
    </message>
    <message>
        <source>ステージに踊り手がいません。</source>
        <translation>The stage has no dancers.</translation>
    </message>
    <message>
        <source>速度が 0 の区間があるため、踊りが終わりません。</source>
        <translation>A segment has speed 0, so the dance never ends.</translation>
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
    <message>
        <source>%1 に書き出しました。</source>
        <translation>Exported to %1.</translation>
    </message>
</context>
<context>
    <name>WebPage</name>
    <message>
        <source>曲を入れるには ffmpeg が要ります。パッケージ ffmpeg を入れてください (sudo apt-get install ffmpeg)。</source>
        <translation>Putting the song in needs ffmpeg. Install the package ffmpeg (sudo apt-get install ffmpeg).</translation>
    </message>
    <message>
        <source>%1 を起動できません: %2</source>
        <translation>Cannot start %1: %2</translation>
    </message>
    <message>
        <source>%1: 曲を音として読めません。</source>
        <translation>%1: the song cannot be read as sound.</translation>
    </message>
    <message>
        <source>プレーヤーが組み込まれていません。</source>
        <translation>The player is not built in.</translation>
    </message>
    <message>
        <source>一時フォルダを作れませんでした。%1</source>
        <translation>Could not create a temporary folder. %1</translation>
    </message>
    <message>
        <source>一時フォルダの glTF を読み返せませんでした。</source>
        <translation>Could not read the glTF back from the temporary folder.</translation>
    </message>
    <message>
        <source>一時フォルダの曲を読み返せませんでした。</source>
        <translation>Could not read the song back from the temporary folder.</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>▶ 再生</source>
        <translation>▶ Play</translation>
    </message>
    <message>
        <source>繰り返す</source>
        <translation>Loop</translation>
    </message>
    <message>
        <source>%1 に書き出せませんでした。%2</source>
        <translation>Could not export to %1. %2</translation>
    </message>
    <message>
        <source>カメラトラック</source>
        <translation>Camera track</translation>
    </message>
    <message>
        <source>カメラトラックを入れるには踊りが長すぎます（%1 ステップ、上限は %2）。</source>
        <translation>The dance is too long to take the camera track (%1 steps, at most %2).</translation>
    </message>
    <message>
        <source>メモリが足りません。</source>
        <translation>Not enough memory.</translation>
    </message>
</context>
<context>
    <name>XFileReader</name>
    <message>
        <source>圧縮データの長さがありません</source>
        <translation>The compressed data has no length</translation>
    </message>
    <message>
        <source>展開の準備に失敗しました</source>
        <translation>Could not prepare to decompress</translation>
    </message>
    <message>
        <source>圧縮ブロックの見出しが途中で切れています</source>
        <translation>A compressed block&apos;s header is cut short</translation>
    </message>
    <message>
        <source>圧縮ブロックが壊れています (位置 %1)</source>
        <translation>A compressed block is damaged (at byte %1)</translation>
    </message>
    <message>
        <source>展開後のデータが大きすぎます</source>
        <translation>The data is too large once decompressed</translation>
    </message>
    <message>
        <source>圧縮ブロックを展開できません (位置 %1)</source>
        <translation>A compressed block cannot be decompressed (at byte %1)</translation>
    </message>
    <message>
        <source>%1 (%2 行目)</source>
        <translation>%1 (line %2)</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています</source>
        <translation>The file ends too early</translation>
    </message>
    <message>
        <source>GUID が閉じていません</source>
        <translation>A GUID is not closed</translation>
    </message>
    <message>
        <source>整数が必要な所に「%1」があります</source>
        <translation>Found &quot;%1&quot; where an integer is expected</translation>
    </message>
    <message>
        <source>整数が大きすぎます</source>
        <translation>An integer is too large</translation>
    </message>
    <message>
        <source>整数が必要な所に小数があります</source>
        <translation>Found a fraction where an integer is expected</translation>
    </message>
    <message>
        <source>数値が必要な所に「%1」があります</source>
        <translation>Found &quot;%1&quot; where a number is expected</translation>
    </message>
    <message>
        <source>文字列が必要な所に「%1」があります</source>
        <translation>Found &quot;%1&quot; where a string is expected</translation>
    </message>
    <message>
        <source>文字列が閉じていません</source>
        <translation>A string is not closed</translation>
    </message>
    <message>
        <source>閉じ括弧がありません</source>
        <translation>A closing brace is missing</translation>
    </message>
    <message>
        <source>ファイルの終わり</source>
        <translation>the end of the file</translation>
    </message>
    <message>
        <source>%1 (位置 %2)</source>
        <translation>%1 (at byte %2)</translation>
    </message>
    <message>
        <source>文字列が必要です</source>
        <translation>A string is expected</translation>
    </message>
    <message>
        <source>文字列の長さがファイルを超えています</source>
        <translation>A string&apos;s length goes past the end of the file</translation>
    </message>
    <message>
        <source>不明なトークン %1 があります</source>
        <translation>Unknown token %1</translation>
    </message>
    <message>
        <source>データがファイルの終わりを超えています</source>
        <translation>Data goes past the end of the file</translation>
    </message>
    <message>
        <source>数値が必要な所に別のものがあります</source>
        <translation>Found something else where a number is expected</translation>
    </message>
    <message>
        <source>数の並びがファイルの終わりを超えています</source>
        <translation>A list of numbers goes past the end of the file</translation>
    </message>
    <message>
        <source>対応する「{」のない「}」があります</source>
        <translation>Found a &quot;}&quot; without its &quot;{&quot;</translation>
    </message>
    <message>
        <source>template の後に「{」がありません</source>
        <translation>No &quot;{&quot; after template</translation>
    </message>
    <message>
        <source>データオブジェクトの「{」がありません</source>
        <translation>A data object has no &quot;{&quot;</translation>
    </message>
    <message>
        <source>閉じ括弧「}」がありません</source>
        <translation>The closing brace &quot;}&quot; is missing</translation>
    </message>
    <message>
        <source>入れ子が深すぎます</source>
        <translation>Objects are nested too deeply</translation>
    </message>
    <message>
        <source>参照が閉じていません</source>
        <translation>A reference is not closed</translation>
    </message>
    <message>
        <source>%1の数 %2 がファイルの大きさに見合いません</source>
        <translation>The number of %1, %2, is more than the file can hold</translation>
    </message>
    <message>
        <source>%1が多すぎます (%2 個、上限は %3 個)</source>
        <translation>Too many %1 (%2, the limit is %3)</translation>
    </message>
    <message>
        <source>面</source>
        <translation>faces</translation>
    </message>
    <message>
        <source>三角形</source>
        <translation>triangles</translation>
    </message>
    <message>
        <source>面の角</source>
        <translation>face corners</translation>
    </message>
    <message>
        <source>頂点番号 %1 が頂点の数 %2 を超えています</source>
        <translation>Vertex index %1 is out of range (%2 vertices)</translation>
    </message>
    <message>
        <source>法線の面 (%1) が面 (%2) と合いません</source>
        <translation>The normals&apos; faces (%1) do not match the faces (%2)</translation>
    </message>
    <message>
        <source>法線の面 %1 の角 (%2) が面の角 (%3) と合いません</source>
        <translation>Normal face %1 has %2 corners, its face has %3</translation>
    </message>
    <message>
        <source>法線番号 %1 が法線の数 %2 を超えています</source>
        <translation>Normal index %1 is out of range (%2 normals)</translation>
    </message>
    <message>
        <source>頂点</source>
        <translation>vertices</translation>
    </message>
    <message>
        <source>材料</source>
        <translation>materials</translation>
    </message>
    <message>
        <source>法線</source>
        <translation>normals</translation>
    </message>
    <message>
        <source>テクスチャ座標</source>
        <translation>texture coordinates</translation>
    </message>
    <message>
        <source>テクスチャ座標 (%1) が頂点 (%2) より少なすぎます</source>
        <translation>Fewer texture coordinates (%1) than vertices (%2)</translation>
    </message>
    <message>
        <source>材料番号</source>
        <translation>material indices</translation>
    </message>
    <message>
        <source>材料番号 %1 が材料の数 %2 を超えています</source>
        <translation>Material index %1 is out of range (%2 materials)</translation>
    </message>
    <message>
        <source>材料が %1 個のはずが %2 個しかありません</source>
        <translation>%1 materials expected, only %2 found</translation>
    </message>
    <message>
        <source>テクスチャ名が長すぎます (合わせて %1 バイト、上限は %2 バイト)</source>
        <translation>The texture names are too long (%1 bytes in all, the limit is %2 bytes)</translation>
    </message>
    <message>
        <source>頂点が多すぎます (法線ごとに分けると %1 個以上、上限は %2 個)</source>
        <translation>Too many vertices (%1 or more once split by normal, the limit is %2)</translation>
    </message>
    <message>
        <source>材料「%1」が見つかりません</source>
        <translation>Material &quot;%1&quot; not found</translation>
    </message>
    <message>
        <source>メッシュがありません</source>
        <translation>The file has no mesh</translation>
    </message>
    <message>
        <source>メッシュに面がありません</source>
        <translation>The meshes have no faces</translation>
    </message>
    <message>
        <source>X ファイルではありません (先頭に &quot;xof &quot; がありません)</source>
        <translation>Not an X file (it does not begin with &quot;xof &quot;)</translation>
    </message>
    <message>
        <source>浮動小数点の大きさ &quot;%1&quot; には対応していません</source>
        <translation>Floating-point size &quot;%1&quot; is not supported</translation>
    </message>
    <message>
        <source>形式 &quot;%1&quot; には対応していません</source>
        <translation>Format &quot;%1&quot; is not supported</translation>
    </message>
    <message>
        <source>読み込めません</source>
        <translation>Cannot read it</translation>
    </message>
    <message>
        <source>メモリが足りないため読み込めません</source>
        <translation>Not enough memory to read it</translation>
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
    <message>
        <source>%1が開けません</source>
        <translation>Cannot open %1</translation>
    </message>
    <message>
        <source>%1はメモリが足りないため読み込めません。</source>
        <translation>Not enough memory to read %1.</translation>
    </message>
    <message>
        <source>%1は大きさが足りません。
%2バイトしかありませんが、%3バイト必要です。</source>
        <translation>%1 is too short.
It has only %2 bytes, but %3 are needed.</translation>
    </message>
    <message>
        <source>%1を読むための文字コード変換(CP932)が使えません</source>
        <translation>The character conversion (CP932) needed to read %1 is not available</translation>
    </message>
    <message>
        <source>%1の%2行目に、Shift-JISで表せない文字があります</source>
        <translation>Line %2 of %1 has a character that Shift-JIS cannot represent</translation>
    </message>
    <message>
        <source>メモリが足りません。</source>
        <translation>Not enough memory.</translation>
    </message>
    <message>
        <source>%1に保存できません
%2</source>
        <translation>Cannot save %1
%2</translation>
    </message>
    <message>
        <source>%1 バイト</source>
        <translation>%1 bytes</translation>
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
        <source>フォルダです。</source>
        <translation>It is a folder.</translation>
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
        <source>書き込みに失敗しました（%1）。</source>
        <translation>Writing failed (%1).</translation>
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
        <source>普通のファイルではありません（デバイスやパイプには保存できません）。</source>
        <translation>It is not a regular file (nothing can be saved to devices and pipes).</translation>
    </message>
    <message>
        <source>ファイル選択</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>合成</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>txtファイル読込</source>
        <translation>Open txt file</translation>
    </message>
    <message>
        <source>prtファイル読込</source>
        <translation>Open prt file</translation>
    </message>
    <message>
        <source>テキストファイル (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>PRTファイル (*.prt)</source>
        <translation>PRT files (*.prt)</translation>
    </message>
    <message>
        <source>全てのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>ファイルが開けません</source>
        <translation>Cannot open the file.</translation>
    </message>
    <message>
        <source>%1 は既に存在します。
上書きしますか？</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>%1の次の行はUTF-8として読み、Shift-JISに変換しました。</source>
        <translation>These lines of %1 were read as UTF-8 and converted to Shift-JIS.</translation>
    </message>
    <message>
        <source>
%1行目: %2</source>
        <translation>
Line %1: %2</translation>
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
        <source>この使い方を表示する。</source>
        <translation>Shows this help.</translation>
    </message>
    <message>
        <source>JSON で出力する（dump、x、music analyze）。</source>
        <translation>Prints JSON (dump, x, music analyze).</translation>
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
        <translation>song time heard with slot 0&apos;s pose (seconds; negative starts the song later; default 0)</translation>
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
    <message>
        <source>パーツの木、初期配置、速度、記憶したポーズを表示する</source>
        <translation>prints the part tree, initial placements, speeds and stored poses</translation>
    </message>
    <message>
        <source>正しいファイルなら 0、そうでなければ理由を表示して 1 で終わる</source>
        <translation>ends with 0 for a valid file, else prints the reason and ends with 1</translation>
    </message>
    <message>
        <source>読み込んで保存し直す</source>
        <translation>reads the file and saves it again</translation>
    </message>
    <message>
        <source>スロットでの各パーツのワールド行列と位置を表示する</source>
        <translation>prints every part&apos;s world matrix and position at the slot</translation>
    </message>
    <message>
        <source>スロット A から再生したフレーム K（0 は A のポーズ）の
ワールド行列と位置を、タイミングカーブ込みで表示する</source>
        <translation>prints the world matrices and positions at frame K of
playback from slot A (0 is A&apos;s pose), timing curves included</translation>
    </message>
    <message>
        <source>スロット A..B に着く区間のタイミングカーブを設定して
OUT.mod とその設定ファイル OUT.dance に書く
（CURVE: linear, in, out, in-out, hold, bezier:X1,Y1,X2,Y2）</source>
        <translation>sets the timing curve of the segments that arrive at
slots A..B and writes OUT.mod with its settings OUT.dance
(CURVE: linear, in, out, in-out, hold, bezier:X1,Y1,X2,Y2)</translation>
    </message>
    <message>
        <source>エディタがメッシュファイル（X、OBJ、glTF）をどう読むかを表示する</source>
        <translation>prints what the editor makes of a mesh file (X, OBJ, glTF)</translation>
    </message>
    <message>
        <source>glTF のシーンから人形を作る: メッシュを X ファイルに、テクスチャを
PNG にして .mod の横に書く（あるファイルは --force でだけ上書きする）</source>
        <translation>makes a figure from a glTF scene: its meshes as X files and its
textures as PNG beside the .mod (files already there only with --force)</translation>
    </message>
    <message>
        <source>振り付けを glTF 2.0 に書き出す</source>
        <translation>exports the choreography to glTF 2.0</translation>
    </message>
    <message>
        <source>動画か PNG 連番に書き出す（kavtool render --help）</source>
        <translation>renders a video or numbered PNG files (kavtool render --help)</translation>
    </message>
    <message>
        <source>曲の長さ、サンプリング周波数、チャンネル数、テンポ、拍を表示する</source>
        <translation>prints a song&apos;s length, sample rate, channels, tempo and beats</translation>
    </message>
    <message>
        <source>使い方: </source>
        <translation>usage: </translation>
    </message>
    <message>
        <source>kavtool: 振り付けファイル（.mod）と X ファイルをコマンドラインで調べる道具</source>
        <translation>kavtool: choreography files (.mod) and X files from the command line</translation>
    </message>
    <message>
        <source>終了コード: 0 成功、1 読み込めないファイル、2 コマンドラインの誤り</source>
        <translation>Exit codes: 0 success, 1 a file that cannot be read, 2 a wrong command line</translation>
    </message>
    <message>
        <source>上の一覧のサブコマンドと、その引数</source>
        <translation>a sub-command of the list above and its arguments</translation>
    </message>
    <message>
        <source>kavtool: %1 というサブコマンドはありません。
</source>
        <translation>kavtool: there is no sub-command %1.
</translation>
    </message>
    <message>
        <source>スロット A+1..C の速度を曲の拍に合わせて OUT.mod に書く
（B: テンポ、T: 拍 0 の曲の時刻（秒）、N: 区間ごとの拍数、
S: スロット 0 のポーズと同時に鳴る曲の時刻（秒））
--counts N: 区間ごとに N カウント（1 カウントは 1 拍）
--bars N: 区間ごとに N 小節。スロット A+1 は小節の頭に着く。
小節は FILE.dance に保存された拍子と小節の頭から（なければ 4 拍子、拍 0 から）
--from-section K、--from-marker NAME: スロット A の拍の代わりに、
FILE.dance の K 番目（1 から）のセクションの頭か、名前 NAME のマーカーの拍から数える</source>
        <translation>writes OUT.mod with the speeds of slots A+1..C fitted to
the song&apos;s beats (B: tempo, T: song time of beat 0 in
seconds, N: beats of each segment, S: song time heard
with slot 0&apos;s pose in seconds)
--counts N: N counts a segment (a count is one beat)
--bars N: N bars a segment; slot A+1 lands on a bar&apos;s first beat.
The bars are those stored in FILE.dance (else 4 beats a bar from beat 0)
--from-section K, --from-marker NAME: count from the beat of the start
of FILE.dance&apos;s K-th section (from 1), or of the marker NAME,
instead of slot A&apos;s beat</translation>
    </message>
    <message>
        <source>%1: セクション %2 がありません（%3 個）。</source>
        <translation>%1: there is no section %2 (there are %3).</translation>
    </message>
    <message>
        <source>%1: マーカー「%2」がありません。</source>
        <translation>%1: there is no marker &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>ステージの踊り手、曲、遅れを表示する
（読めないステージは理由を表示して 1 で終わる）</source>
        <translation>prints a stage&apos;s dancers, song and delays
(for a stage that cannot be read, prints the reason and ends with 1)</translation>
    </message>
    <message>
        <source>ステージのステップ K での踊り手ごとのワールド行列と位置を表示する</source>
        <translation>prints every dancer&apos;s world matrices and positions at step K of the stage</translation>
    </message>
    <message>
        <source>--%1 はステージには使えません。</source>
        <translation>--%1 cannot be used with a stage.</translation>
    </message>
    <message>
        <source>%1: ステージに曲がありません。</source>
        <translation>%1: the stage has no song.</translation>
    </message>
    <message>
        <source>%1: 踊り手 %2 人、振り付け %3 つ
</source>
        <translation>%1: %2 dancer(s), %3 choreography file(s)
</translation>
    </message>
    <message>
        <source>曲: %1（ずれ %2 秒、%3）
</source>
        <translation>Song: %1 (offset %2 s, %3)
</translation>
    </message>
    <message>
        <source>テンポ不明</source>
        <translation>tempo unknown</translation>
    </message>
    <message>
        <source>曲: なし
</source>
        <translation>Song: none
</translation>
    </message>
    <message>
        <source>%1. %2  位置 (%3, %4)  向き %5°  %6  遅れ %7 拍 + %8 秒 = %9 ステップ
</source>
        <translation>%1. %2  place (%3, %4)  facing %5°  %6  delay %7 beats + %8 s = %9 steps
</translation>
    </message>
    <message>
        <source>左右反転</source>
        <translation>mirrored</translation>
    </message>
    <message>
        <source>反転なし</source>
        <translation>not mirrored</translation>
    </message>
    <message>
        <source>   スロット %1 から %2 まで、%3 ステップ
</source>
        <translation>   slots %1 to %2, %3 steps
</translation>
    </message>
    <message>
        <source>--from、--to、--bake はステージには使えません。</source>
        <translation>--from, --to and --bake cannot be used with a stage.</translation>
    </message>
    <message>
        <source>踊り手を並び順のまま隊形に並べて OUT.stage に書く
（S: となりとの間隔。向き、反転、遅れ、曲はそのまま）</source>
        <translation>writes OUT.stage with the dancers placed in a formation, in their order
(S: the spacing between neighbours; facing, mirror, delays and song are kept)</translation>
    </message>
    <message>
        <source>--camera %1: track、auto、smooth、fixed のどれかを指定してください。</source>
        <translation>--camera %1: give track, auto, smooth or fixed.</translation>
    </message>
    <message>
        <source>track: カメラトラックで写す (トラックがあれば既定)。auto (ほかの既定、view とも): 選択中のパーツを追う
（ステージでは踊り手みんなが入るように写す）。smooth: 体の中心をなめらかに追う。
fixed: 原点のまわりを回る固定カメラ</source>
        <translation>track: through the camera track (default when there is one). auto (default otherwise; also view): follows the selected part
(on a stage: frames every dancer). smooth: follows the body&apos;s centre smoothly.
fixed: the fixed camera orbiting the origin</translation>
    </message>
    <message>
        <source>%1: カメラトラックがありません。</source>
        <translation>%1: there is no camera track.</translation>
    </message>
    <message>
        <source>%1: 曲のテンポと小節が分かりません（エディタの「音楽」で曲を調べてください）。</source>
        <translation>%1: the song&apos;s tempo and bars are not known (analyse the song in the editor&apos;s &quot;Music&quot; menu).</translation>
    </message>
    <message>
        <source>%1: 踊りがありません（スロット 1 から先にポーズがない、または速度が 0 の区間があります）。</source>
        <translation>%1: there is no dance (no pose from slot 1 on, or a segment has speed 0).</translation>
    </message>
    <message>
        <source>%1: 踊りの間に小節の頭がありません。</source>
        <translation>%1: no bar starts during the dance.</translation>
    </message>
    <message>
        <source>曲の小節と区切り（FILE.dance）から自動でカメラを付け、OUT.mod と
OUT.dance に書く（N: 別の案の番号）</source>
        <translation>adds a camera automatically from the song&apos;s bars and sections (FILE.dance)
and writes OUT.mod and OUT.dance (N: the number of another take)</translation>
    </message>
    <message>
        <source>振り付けかステージを一つの Web ページに書き出す: 人形、カメラ
トラック、曲（設定ファイルかステージの曲か SONG、Opus）、プレーヤー
を一つの HTML に入れる（見るときには何も取りに行かない）</source>
        <translation>exports the dance or a stage as one web page: the figures, the
camera track, the song (the companion file&apos;s or the stage&apos;s, or
SONG, as Opus) and a player in one HTML file (nothing is fetched
when it is viewed)</translation>
    </message>
    <message>
        <source>%1: カメラキーを読めません。</source>
        <translation>%1: the camera keys cannot be read.</translation>
    </message>
    <message>
        <source>スロット A..B のポーズで振り付けを下書きし、スロット C..D を埋めて
曲の拍に合わせ、OUT.mod とその設定ファイル OUT.dance に書く
（SONG: 曲。なければ FILE.dance の曲、N: 案の番号、E: 動きの量 0..1、
--mirror: 左右反転したポーズも使う、--mirror-repeats: 繰り返しは左右反転でそろえる、
--no-repeat: 繰り返しをそろえない）</source>
        <translation>draft a dance from the poses of slots A..B into slots C..D on the
song&apos;s beats, and write OUT.mod and its settings file OUT.dance
(SONG: the song, else the one of FILE.dance; N: which draft; E: how much to move, 0..1;
--mirror: use the mirrored poses too; --mirror-repeats: repeated sections repeat their moves mirrored;
--no-repeat: repeated sections need not repeat their moves)</translation>
    </message>
    <message>
        <source>%1: 曲がありません。--song で指定してください。</source>
        <translation>%1: no song. Give one with --song.</translation>
    </message>
    <message>
        <source>%1: 下書きできません。%2</source>
        <translation>%1: cannot draft. %2</translation>
    </message>
</context>
</TS>
