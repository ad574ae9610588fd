<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hant" sourcelanguage="zh_CN">
  <context>
    <name>Mirvelta</name>
    <message>
      <source>保存位置不可用，请在设置中重新选择文件夹。</source>
      <translation>儲存位置無法使用，請在設定中重新選擇資料夾。</translation>
    </message>
    <message>
      <source>截图超出尺寸上限，请缩小选区。</source>
      <translation>截圖超出尺寸上限，請縮小選取範圍。</translation>
    </message>
    <message>
      <source>所选显示器已断开，请重新选择。</source>
      <translation>所選顯示器已斷開，請重新選擇。</translation>
    </message>
    <message>
      <source>所选窗口已不可用，请重新选择。</source>
      <translation>所選視窗已無法使用，請重新選擇。</translation>
    </message>
    <message>
      <source>无法写入剪贴板，请重试。</source>
      <translation>無法寫入剪貼簿，請重試。</translation>
    </message>
    <message>
      <source>无法生成 PNG，请重试。</source>
      <translation>無法產生 PNG，請重試。</translation>
    </message>
    <message>
      <source>没有获取到画面，请确认窗口可见后再试。</source>
      <translation>沒有取得畫面，請確認視窗可見後再試。</translation>
    </message>
    <message>
      <source>该快捷键已被使用，或被系统保留。</source>
      <translation>此快速鍵已被使用，或被系統保留。</translation>
    </message>
    <message>
      <source>跟随系统</source>
      <translation>跟隨系統</translation>
    </message>
  </context>
</TS>
