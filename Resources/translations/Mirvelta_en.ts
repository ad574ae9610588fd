<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
  <context>
    <name>Mirvelta</name>
    <message>
      <source>保存位置不可用，请在设置中重新选择文件夹。</source>
      <translation>The save location is unavailable. Please choose a folder again in Settings.</translation>
    </message>
    <message>
      <source>截图超出尺寸上限，请缩小选区。</source>
      <translation>The screenshot is too large. Please choose a smaller area.</translation>
    </message>
    <message>
      <source>所选显示器已断开，请重新选择。</source>
      <translation>The selected display was disconnected. Please choose again.</translation>
    </message>
    <message>
      <source>所选窗口已不可用，请重新选择。</source>
      <translation>The selected window is no longer available. Please choose again.</translation>
    </message>
    <message>
      <source>无法写入剪贴板，请重试。</source>
      <translation>Could not write to the clipboard. Please try again.</translation>
    </message>
    <message>
      <source>无法生成 PNG，请重试。</source>
      <translation>Could not create the PNG. Please try again.</translation>
    </message>
    <message>
      <source>没有获取到画面，请确认窗口可见后再试。</source>
      <translation>No picture was captured. Make sure the window is visible and try again.</translation>
    </message>
    <message>
      <source>该快捷键已被使用，或被系统保留。</source>
      <translation>This shortcut is already in use or reserved by the system.</translation>
    </message>
    <message>
      <source>跟随系统</source>
      <translation>Follow System</translation>
    </message>
  </context>
</TS>
