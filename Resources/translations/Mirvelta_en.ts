<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Mirvelta</name>
    <message>
        <source>%ld 个月前</source>
        <translation>%ld mo ago</translation>
    </message>
    <message>
        <source>%ld 分钟前</source>
        <translation>%ld min ago</translation>
    </message>
    <message>
        <source>%ld 周前</source>
        <translation>%ld wk ago</translation>
    </message>
    <message>
        <source>%ld 天前</source>
        <translation>%ld d ago</translation>
    </message>
    <message>
        <source>%ld 小时前</source>
        <translation>%ld hr ago</translation>
    </message>
    <message>
        <source>%ld 年前</source>
        <translation>%ld yr ago</translation>
    </message>
    <message>
        <source>Mirvelta · 截图</source>
        <translation>Mirvelta · Screenshot</translation>
    </message>
    <message>
        <source>Mirvelta · 正在录屏</source>
        <translation>Mirvelta · Recording</translation>
    </message>
    <message>
        <source>Mirvelta 无法完成操作</source>
        <translation>Mirvelta Couldn’t Complete the Action</translation>
    </message>
    <message>
        <source>“%@”已存在。要替换它吗？</source>
        <translation>“%@” already exists. Do you want to replace it?</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>「%@」改用 %@</source>
        <translation>“%@” now uses %@</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>以后的截图会直接保存到这个文件夹。</source>
        <translation>Future screenshots will be saved straight to this folder.</translation>
    </message>
    <message>
        <source>保存为文件</source>
        <translation>Save to File</translation>
    </message>
    <message>
        <source>保存位置不可用，请在设置中重新选择文件夹。</source>
        <translation>The save location is unavailable. Please choose a folder again in Settings.</translation>
    </message>
    <message>
        <source>保存到文件夹</source>
        <translation>Save to Folder</translation>
    </message>
    <message>
        <source>保存至剪贴板</source>
        <translation>Copy to Clipboard</translation>
    </message>
    <message>
        <source>停止录屏</source>
        <translation>Stop Recording</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>关于 Mirvelta</source>
        <translation>About Mirvelta</translation>
    </message>
    <message>
        <source>刚刚</source>
        <translation>Just now</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消录屏</source>
        <translation>Cancel Recording</translation>
    </message>
    <message>
        <source>另一个 Mirvelta 正在响应命令行，这个不会接管</source>
        <translation>Another Mirvelta is answering the command line; this one will not take over</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>另存为…</source>
        <translation>Save As…</translation>
    </message>
    <message>
        <source>在文件管理器中显示</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>在编辑台中打开</source>
        <translation>Open in Editing Desk</translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation>Copy to Clipboard</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>存储</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>已复制到剪贴板</source>
        <translation>Copied to Clipboard</translation>
    </message>
    <message>
        <source>带壳截图</source>
        <translation>Device Frame</translation>
    </message>
    <message>
        <source>开始录屏</source>
        <translation>Start Recording</translation>
    </message>
    <message>
        <source>录制整个屏幕</source>
        <translation>Record Entire Screen</translation>
    </message>
    <message>
        <source>录制视频</source>
        <translation>Record Video</translation>
    </message>
    <message>
        <source>录屏</source>
        <translation>Record Screen</translation>
    </message>
    <message>
        <source>录屏选择区域</source>
        <translation>Recording selection area</translation>
    </message>
    <message>
        <source>「%@」%@</source>
        <translation>“%@” %@</translation>
    </message>
    <message>
        <source>这些快捷键已被其他程序占用，暂不可用：%@</source>
        <translation>These shortcuts are held by another program and do not work now: %@</translation>
    </message>
    <message>
        <source>快捷键已被占用：%@，可在设置中修改</source>
        <translation>Shortcuts taken: %@. You can change them in Settings.</translation>
    </message>
    <message>
        <source>快捷键改成了更好按的两键组合：%@</source>
        <translation>Shortcuts changed to easier two-key combinations: %@</translation>
    </message>
    <message>
        <source>截取整屏</source>
        <translation>Capture Entire Screen</translation>
    </message>
    <message>
        <source>截图</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>截图 </source>
        <translation>Screenshot </translation>
    </message>
    <message>
        <source>截图历史</source>
        <translation>Capture History</translation>
    </message>
    <message>
        <source>截图已保存</source>
        <translation>Screenshot Saved</translation>
    </message>
    <message>
        <source>截图已放到剪贴板上，没有丢失。也可以把它另存到别的位置。</source>
        <translation>The screenshot is on the clipboard, so it is not lost. You can also save it somewhere else.</translation>
    </message>
    <message>
        <source>截图并保存</source>
        <translation>Capture and Save</translation>
    </message>
    <message>
        <source>截图并复制</source>
        <translation>Capture and Copy</translation>
    </message>
    <message>
        <source>截图并编辑</source>
        <translation>Capture and Edit</translation>
    </message>
    <message>
        <source>截图并钉住</source>
        <translation>Capture and Pin</translation>
    </message>
    <message>
        <source>截图没有保存</source>
        <translation>The screenshot was not saved</translation>
    </message>
    <message>
        <source>截图没有复制到剪贴板</source>
        <translation>The screenshot was not copied to the clipboard</translation>
    </message>
    <message>
        <source>截图背景</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>截图超出尺寸上限，请缩小选区。</source>
        <translation>The screenshot is too large. Please choose a smaller area.</translation>
    </message>
    <message>
        <source>截图还没有丢失，可以把它另存到别的位置。</source>
        <translation>The screenshot is not lost yet: you can save it somewhere else.</translation>
    </message>
    <message>
        <source>截图选择区域</source>
        <translation>Screenshot selection area</translation>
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
        <source>打码</source>
        <translation>Mosaic</translation>
    </message>
    <message>
        <source>拖动框选  ·  点按选窗口  ·  esc 取消  ·  </source>
        <translation>Drag to select  ·  click to pick a window  ·  esc to cancel  ·  </translation>
    </message>
    <message>
        <source>拖动框选录制区域  ·  点按选窗口  ·  esc 取消</source>
        <translation>Drag to select the recording area  ·  click to pick a window  ·  esc to cancel</translation>
    </message>
    <message>
        <source>拷贝</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>按 %@ 拖动框选  ·  点按选窗口  ·  esc 取消  ·  </source>
        <translation>Drag at %@ to select  ·  click to pick a window  ·  esc to cancel  ·  </translation>
    </message>
    <message>
        <source>按 %@ 拖动框选录制区域  ·  点按选窗口  ·  esc 取消</source>
        <translation>Drag at %@ to select the recording area  ·  click to pick a window  ·  esc to cancel</translation>
    </message>
    <message>
        <source>按 %@ 键</source>
        <translation>Press %@</translation>
    </message>
    <message>
        <source>按键 %@ 已被占用：%@，可在设置中修改</source>
        <translation>Key %@ is taken: %@. You can change this in Settings.</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>整理钉图</source>
        <translation>Arrange Pins</translation>
    </message>
    <message>
        <source>文字识别不可用：无法载入语言数据 %@。</source>
        <translation>Text recognition is unavailable: the language data %@ cannot be loaded.</translation>
    </message>
    <message>
        <source>文字识别失败，请重试。</source>
        <translation>Text recognition failed. Please try again.</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>无法保存“%@”：%@</source>
        <translation>Couldn’t save “%@”: %@</translation>
    </message>
    <message>
        <source>无法写入剪贴板，请重试。</source>
        <translation>Could not write to the clipboard. Please try again.</translation>
    </message>
    <message>
        <source>无法开启命令行访问：%@</source>
        <translation>Could not turn on command-line access: %@</translation>
    </message>
    <message>
        <source>无法生成 PNG，请重试。</source>
        <translation>Could not create the PNG. Please try again.</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>最近截图</source>
        <translation>Recent Captures</translation>
    </message>
    <message>
        <source>松手后保存到文件夹</source>
        <translation>release to save it to the folder</translation>
    </message>
    <message>
        <source>松手后复制到剪贴板</source>
        <translation>release to copy it to the clipboard</translation>
    </message>
    <message>
        <source>松手后打开编辑台</source>
        <translation>release to open it on the editing desk</translation>
    </message>
    <message>
        <source>松手后识别文字</source>
        <translation>release to recognise its text</translation>
    </message>
    <message>
        <source>松手后钉在屏幕上</source>
        <translation>release to pin it on screen</translation>
    </message>
    <message>
        <source>框选比例</source>
        <translation>Selection ratio</translation>
    </message>
    <message>
        <source>框选滚动区域  ·  %@  ·  esc 取消</source>
        <translation>Select the scrolling area  ·  %@  ·  esc to cancel</translation>
    </message>
    <message>
        <source>检查更新…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>模糊程度：</source>
        <translation>Blur:</translation>
    </message>
    <message>
        <source>横向排列</source>
        <translation>Arrange Across</translation>
    </message>
    <message>
        <source>正在完成录屏…</source>
        <translation>Finishing Recording…</translation>
    </message>
    <message>
        <source>步骤标注</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>毛玻璃</source>
        <translation>Frosted glass</translation>
    </message>
    <message>
        <source>没有获取到画面，请确认窗口可见后再试。</source>
        <translation>No picture was captured. Make sure the window is visible and try again.</translation>
    </message>
    <message>
        <source>清除全部钉图（%ld）</source>
        <translation>Close All Pins (%ld)</translation>
    </message>
    <message>
        <source>点按录制「%@」  ·  拖动框选区域  ·  esc 取消</source>
        <translation>Click to record “%@”  ·  drag to select an area  ·  esc to cancel</translation>
    </message>
    <message>
        <source>点按录制整个屏幕  ·  拖动框选区域  ·  esc 取消</source>
        <translation>Click to record the whole screen  ·  drag to select an area  ·  esc to cancel</translation>
    </message>
    <message>
        <source>点按截取「%@」  ·  拖动框选任意区域  ·  esc 取消</source>
        <translation>Click to capture “%@”  ·  drag to select any area  ·  esc to cancel</translation>
    </message>
    <message>
        <source>点按截取「%@」  ·  按 %@ 拖动框选  ·  esc 取消</source>
        <translation>Click to capture “%@”  ·  drag at %@ to select  ·  esc to cancel</translation>
    </message>
    <message>
        <source>点按截取整个屏幕  ·  拖动框选任意区域  ·  esc 取消</source>
        <translation>Click to capture the whole screen  ·  drag to select any area  ·  esc to cancel</translation>
    </message>
    <message>
        <source>点按截取整个屏幕  ·  按 %@ 拖动框选  ·  esc 取消</source>
        <translation>Click to capture the whole screen  ·  drag at %@ to select  ·  esc to cancel</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>White</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>空格</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>箭头</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>粗</source>
        <translation>Thick</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>纯色</source>
        <translation>Solid colour</translation>
    </message>
    <message>
        <source>纵向排列</source>
        <translation>Arrange Down</translation>
    </message>
    <message>
        <source>细</source>
        <translation>Thin</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>自由</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>设置…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>设置文件无法读取，已移到 %@，现使用默认设置</source>
        <translation>The settings file could not be read. It was moved to %@; Mirvelta uses the default settings.</translation>
    </message>
    <message>
        <source>识别文字</source>
        <translation>Recognize Text</translation>
    </message>
    <message>
        <source>识别文字并复制</source>
        <translation>Recognize and Copy Text</translation>
    </message>
    <message>
        <source>该快捷键已被使用，或被系统保留。</source>
        <translation>This shortcut is already in use or reserved by the system.</translation>
    </message>
    <message>
        <source>请至少使用 Ctrl、Alt 或 Super 中的一个修饰键。</source>
        <translation>Use at least one of Ctrl, Alt or Super.</translation>
    </message>
    <message>
        <source>超过 %@ 的尺寸上限，已存为 PNG</source>
        <translation>Too large for %@, saved as PNG</translation>
    </message>
    <message>
        <source>跟随画面</source>
        <translation>Match Content</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Follow System</translation>
    </message>
    <message>
        <source>这个组合键已用于 Mirvelta 的另一项操作。</source>
        <translation>This combination is already used by another Mirvelta action.</translation>
    </message>
    <message>
        <source>退出 Mirvelta</source>
        <translation>Quit Mirvelta</translation>
    </message>
    <message>
        <source>选区太小，请框选大一些的区域  ·  esc 取消</source>
        <translation>Selection too small, drag a larger area  ·  esc to cancel</translation>
    </message>
    <message>
        <source>选区太小，请重新框选滚动内容  ·  esc 取消</source>
        <translation>Selection too small, drag over the scrolling content again  ·  esc to cancel</translation>
    </message>
    <message>
        <source>选择截图保存位置</source>
        <translation>Choose Where to Save Screenshots</translation>
    </message>
    <message>
        <source>选用此文件夹</source>
        <translation>Use This Folder</translation>
    </message>
    <message>
        <source>部分默认快捷键已被占用。可点按对应按键重新设置。</source>
        <translation>Some default shortcuts are taken. Click a shortcut to set it again.</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>钉图</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>钉在屏幕上</source>
        <translation>Pin to Screen</translation>
    </message>
    <message>
        <source>铅笔</source>
        <translation>Pencil</translation>
    </message>
    <message>
        <source>长截图</source>
        <translation>Scrolling Capture</translation>
    </message>
    <message>
        <source>长截图 </source>
        <translation>Long Screenshot </translation>
    </message>
    <message>
        <source>长截图并保存</source>
        <translation>Scrolling Capture and Save</translation>
    </message>
    <message>
        <source>长截图并复制</source>
        <translation>Scrolling Capture and Copy</translation>
    </message>
    <message>
        <source>马赛克</source>
        <translation>Pixelate</translation>
    </message>
    <message>
        <source>马赛克块大小：</source>
        <translation>Block size:</translation>
    </message>
    <message>
        <source>高亮</source>
        <translation>Highlight</translation>
    </message>
    <message>
        <source>黄色</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>Mirvelta 需要 X11 会话：Wayland 会话里只能看到空白画面。请注销，在登录界面选择 X11（Xorg）会话。</source>
        <translation>Mirvelta needs an X11 session: in a Wayland session it sees only a blank screen. Log out and choose an X11 (Xorg) session on the login screen.</translation>
    </message>
    <message>
        <source>截图编辑区域</source>
        <translation>Screenshot editing area</translation>
    </message>
    <message>
        <source>标注文字</source>
        <translation>Annotation text</translation>
    </message>
    <message>
        <source>步骤说明（可选）</source>
        <translation>Step caption (optional)</translation>
    </message>
    <message>
        <source>输入说明后按 ↩；不需要说明时，直接点别处或按 Esc</source>
        <translation>Type a caption and press ↩; without one, click elsewhere or press Esc</translation>
    </message>
    <message>
        <source>添加说明（可选）</source>
        <translation>Add a caption (optional)</translation>
    </message>
    <message>
        <source>打码样式：</source>
        <translation>Cover style: </translation>
    </message>
    <message>
        <source>粗细：</source>
        <translation>Thickness: </translation>
    </message>
    <message>
        <source>颜色：</source>
        <translation>Colour: </translation>
    </message>
    <message>
        <source>已有标注，右键不会丢弃；按 Esc 放弃截图</source>
        <translation>There are marks, so right-click keeps them; press Esc to discard the screenshot</translation>
    </message>
    <message>
        <source>截图编辑工具</source>
        <translation>Screenshot editing tools</translation>
    </message>
    <message>
        <source>已选</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>MacBook Air 13 英寸</source>
        <translation>MacBook Air 13-inch</translation>
    </message>
    <message>
        <source>MacBook Air 15 英寸</source>
        <translation>MacBook Air 15-inch</translation>
    </message>
    <message>
        <source>MacBook Pro 14 英寸</source>
        <translation>MacBook Pro 14-inch</translation>
    </message>
    <message>
        <source>MacBook Pro 16 英寸</source>
        <translation>MacBook Pro 16-inch</translation>
    </message>
    <message>
        <source>MacBook Pro 14 英寸（PROLED XDR）</source>
        <translation>MacBook Pro 14-inch (PROLED XDR)</translation>
    </message>
    <message>
        <source>MacBook Pro 16 英寸（PROLED XDR）</source>
        <translation>MacBook Pro 16-inch (PROLED XDR)</translation>
    </message>
    <message>
        <source>MacBook Air 13 英寸（无刘海）</source>
        <translation>MacBook Air 13-inch (no notch)</translation>
    </message>
    <message>
        <source>MacBook Pro 13 英寸（无刘海）</source>
        <translation>MacBook Pro 13-inch (no notch)</translation>
    </message>
    <message>
        <source>（无刘海）</source>
        <translation> (no notch)</translation>
    </message>
    <message>
        <source>%@（%@）</source>
        <translation>%@ (%@)</translation>
    </message>
    <message>
        <source>%@（按屏幕识别）</source>
        <translation>%@ (identified by screen)</translation>
    </message>
    <message>
        <source>未检测到 MacBook，使用 MacBook Pro 14 英寸</source>
        <translation>No MacBook detected; using MacBook Pro 14-inch</translation>
    </message>
    <message>
        <source>浅灰</source>
        <translation>Light Gray</translation>
    </message>
    <message>
        <source>米白</source>
        <translation>Off-White</translation>
    </message>
    <message>
        <source>薄荷</source>
        <translation>Mint</translation>
    </message>
    <message>
        <source>天蓝</source>
        <translation>Sky Blue</translation>
    </message>
    <message>
        <source>薰衣草</source>
        <translation>Lavender</translation>
    </message>
    <message>
        <source>蜜桃</source>
        <translation>Peach</translation>
    </message>
    <message>
        <source>石墨</source>
        <translation>Graphite</translation>
    </message>
    <message>
        <source>晴空薄云</source>
        <translation>Light Sky</translation>
    </message>
    <message>
        <source>金色云团</source>
        <translation>Golden Clouds</translation>
    </message>
    <message>
        <source>暖光虚影</source>
        <translation>Warm Bokeh</translation>
    </message>
    <message>
        <source>流光</source>
        <translation>Light Streaks</translation>
    </message>
    <message>
        <source>橙色光晕</source>
        <translation>Orange Glow</translation>
    </message>
    <message>
        <source>蜜桃渐变</source>
        <translation>Peach Gradient</translation>
    </message>
    <message>
        <source>油画天空</source>
        <translation>Painted Sky</translation>
    </message>
    <message>
        <source>云顶</source>
        <translation>Cloud Top</translation>
    </message>
    <message>
        <source>粉紫云</source>
        <translation>Pink Clouds</translation>
    </message>
    <message>
        <source>孤云</source>
        <translation>Lone Cloud</translation>
    </message>
    <message>
        <source>晴空</source>
        <translation>Clear Sky</translation>
    </message>
    <message>
        <source>暮光</source>
        <translation>Dusk</translation>
    </message>
    <message>
        <source>雾紫</source>
        <translation>Purple Haze</translation>
    </message>
    <message>
        <source>暖沙</source>
        <translation>Warm Sand</translation>
    </message>
    <message>
        <source>银色</source>
        <translation>Silver</translation>
    </message>
    <message>
        <source>深空黑色</source>
        <translation>Space Black</translation>
    </message>
    <message>
        <source>午夜色</source>
        <translation>Midnight</translation>
    </message>
    <message>
        <source>星光色</source>
        <translation>Starlight</translation>
    </message>
    <message>
        <source>天蓝色</source>
        <translation>Sky Blue</translation>
    </message>
    <message>
        <source>原始</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>视频导出失败，请重试。</source>
        <translation>The video could not be exported. Please try again.</translation>
    </message>
    <message>
        <source>无法写入录屏文件，请确认磁盘空间足够后重试。</source>
        <translation>The recording could not be written. Make sure there is enough disk space and try again.</translation>
    </message>
    <message>
        <source>录制时间太短，没有生成视频。</source>
        <translation>The recording was too short; no video was made.</translation>
    </message>
    <message>
        <source>没有录到画面，请确认要录的内容在屏幕上可见后再试。</source>
        <translation>Nothing was recorded. Make sure what you want to record is visible on screen, then try again.</translation>
    </message>
    <message>
        <source>无法设置登录时启动：%@</source>
        <translation>Could not set start at login: %@</translation>
    </message>
    <message>
        <source>为当前用户安装 Mirvelta？</source>
        <translation>Install Mirvelta for this user?</translation>
    </message>
    <message>
        <source>安装后可以从应用菜单打开 Mirvelta，也能设为登录时启动。装好后会自动重新打开。</source>
        <translation>Once installed, Mirvelta opens from the application menu and can start at login. It reopens by itself when done.</translation>
    </message>
    <message>
        <source>安装</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>不安装</source>
        <translation>Don’t Install</translation>
    </message>
    <message>
        <source>没能安装 Mirvelta</source>
        <translation>Mirvelta could not be installed</translation>
    </message>
    <message>
        <source>请把 Mirvelta 复制到 %@ 再从那里打开。（%@）</source>
        <translation>Copy Mirvelta to %@ and open it from there. (%@)</translation>
    </message>
    <message>
        <source>这张截图已经找不到了</source>
        <translation>This capture can no longer be found</translation>
    </message>
    <message>
        <source>点按复制，按住 Alt 点按钉在屏幕上</source>
        <translation>Click to copy; Alt-click to pin it on the screen</translation>
    </message>
    <message>
        <source>钉住：%@</source>
        <translation>Pin: %@</translation>
    </message>
    <message>
        <source>截图历史已关闭，可在设置中打开</source>
        <translation>Capture history is off; turn it on in Settings</translation>
    </message>
    <message>
        <source>还没有截图</source>
        <translation>No captures yet</translation>
    </message>
    <message>
        <source>显示全部…</source>
        <translation>Show All…</translation>
    </message>
    <message>
        <source>原来的保存位置“%@”已不存在，请重新选择文件夹。</source>
        <translation>The save folder “%@” no longer exists. Choose a folder again.</translation>
    </message>
    <message>
        <source>原来的保存位置“%@”不是文件夹，请重新选择文件夹。</source>
        <translation>The save location “%@” is not a folder. Choose a folder again.</translation>
    </message>
    <message>
        <source>原来的保存位置“%@”在回收站里，请重新选择文件夹。</source>
        <translation>The save folder “%@” is in the trash. Choose a folder again.</translation>
    </message>
    <message>
        <source>原来的保存位置“%@”无法写入，请重新选择文件夹。</source>
        <translation>The save folder “%@” cannot be written to. Choose a folder again.</translation>
    </message>
    <message>
        <source>正在截图或选择文件夹，稍后再另存</source>
        <translation>A capture or folder choice is in progress; try Save As again afterwards</translation>
    </message>
    <message>
        <source>拖动移动 · 滚动或拖动四角缩放 · 双击关闭 · 点一下后可按 Esc 关闭、Ctrl+C 拷贝 · 右键更多</source>
        <translation>Drag to move · Scroll or drag a corner to zoom · Double-click to close · Click, then Esc closes and Ctrl+C copies · Right-click for more</translation>
    </message>
    <message>
        <source>保存并关闭</source>
        <translation>Save and Close</translation>
    </message>
    <message>
        <source>恢复原始大小</source>
        <translation>Actual Size</translation>
    </message>
    <message>
        <source>横向整理钉图</source>
        <translation>Arrange Pins Across</translation>
    </message>
    <message>
        <source>纵向整理钉图</source>
        <translation>Arrange Pins Down</translation>
    </message>
    <message>
        <source>关闭钉图</source>
        <translation>Close Pin</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>选择用作截图背景的图片</source>
        <translation>Choose pictures to use as capture backdrops</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>选择屏幕区域透明的设备外框图片（PNG），例如 Apple 官方的产品外框</source>
        <translation>Choose device frame pictures whose screen area is transparent (PNG), such as the official product bezels</translation>
    </message>
    <message>
        <source>这些文件不是可用的图片</source>
        <translation>These files are not usable pictures</translation>
    </message>
    <message>
        <source>没有找到透明的屏幕区域</source>
        <translation>No transparent screen area found</translation>
    </message>
    <message>
        <source>

外框图片的屏幕部分需要是透明的（PNG），Mirvelta 会把截图放进这块区域。</source>
        <translation>

The screen part of a frame picture must be transparent (PNG); Mirvelta puts the capture into that area.</translation>
    </message>
    <message>
        <source>已拷贝 MCP 配置，粘贴到 AI Agent 的 MCP 设置里即可</source>
        <translation>MCP configuration copied. Paste it into your AI agent&apos;s MCP settings.</translation>
    </message>
    <message>
        <source>没有识别到文字</source>
        <translation>No text found</translation>
    </message>
    <message>
        <source>已复制识别出的 %ld 行文字</source>
        <translation>Copied %ld lines of recognised text</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
</context>
</TS>
