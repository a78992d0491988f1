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
