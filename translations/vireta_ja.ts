<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>Form1</name>
    <message>
        <source>Show the splash picture</source>
        <translation>スプラッシュ画像を表示</translation>
    </message>
    <message>
        <source>The program&apos;s icon; a design file dropped here is loaded</source>
        <translation>プログラムのアイコン。ここにドロップした配色ファイルを読み込みます</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>キャンバス</translation>
    </message>
    <message>
        <source>Drawing the rosette of %1</source>
        <translation>%1 のロゼットを描画中</translation>
    </message>
    <message>
        <source>The rosette of %1</source>
        <translation>%1 のロゼット</translation>
    </message>
    <message>
        <source>Empty</source>
        <translation>空</translation>
    </message>
    <message>
        <source>Copies the Vireta Key</source>
        <translation>Vireta Key をコピーします</translation>
    </message>
    <message>
        <source>Key1 and Key2 must be 1 or more, Key3 and Key4 0 or more</source>
        <translation>Key1 と Key2 は 1 以上、Key3 と Key4 は 0 以上にしてください</translation>
    </message>
</context>
<context>
    <name>Form2</name>
    <message>
        <source>Splash picture</source>
        <translation>スプラッシュ画像</translation>
    </message>
    <message>
        <source>A sample rosette; click it, or press Return, to go on to the main window</source>
        <translation>ロゼットの見本。クリックするか Enter キーを押すとメインウィンドウに進みます</translation>
    </message>
    <message>
        <source>Colour editor</source>
        <translation>配色エディター</translation>
    </message>
    <message>
        <source>Blue level</source>
        <translation>青の濃さ</translation>
    </message>
    <message>
        <source>Drag with the left button, or use the Up, Down and Page keys, to choose the palette&apos;s blue level</source>
        <translation>左ボタンでドラッグするか、上下キーとページキーで、パレットの青の濃さを選びます</translation>
    </message>
    <message>
        <source>Palette</source>
        <translation>パレット</translation>
    </message>
    <message>
        <source>Colours at blue level %1 of 255, red growing to the right and green downwards; hold the left button over one, or move to it with the arrow keys, to pick it</source>
        <translation>青の濃さ %1 (最大 255) の色。右へ行くほど赤、下へ行くほど緑が強くなります。左ボタンを押したまま重ねるか、矢印キーで移動すると選べます</translation>
    </message>
    <message>
        <source>Grays from black to white; hold the left button over one, or move to it with the arrow keys, to pick it</source>
        <translation>黒から白までの灰色。左ボタンを押したまま重ねるか、矢印キーで移動すると選べます</translation>
    </message>
    <message>
        <source>Picked colour</source>
        <translation>選んだ色</translation>
    </message>
    <message>
        <source>The colour picked from the palette, %1; press to give it to one of the design&apos;s colours</source>
        <translation>パレットから選んだ色 %1。押すと配色のどれかに割り当てます</translation>
    </message>
</context>
<context>
    <name>Form3</name>
    <message>
        <source>Canvas menu</source>
        <translation>キャンバスのメニュー</translation>
    </message>
</context>
<context>
    <name>forms</name>
    <message>
        <source>Clicks the control</source>
        <translation>コントロールをクリックします</translation>
    </message>
</context>
</TS>
