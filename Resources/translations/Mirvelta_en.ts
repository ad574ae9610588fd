<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Mirvelta</name>
    <message>
        <source>%@「%@」</source>
        <translation>%@ “%@”</translation>
    </message>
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
        <source>%ld 行 · %ld 个字符</source>
        <translation>%ld lines · %ld characters</translation>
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
        <source>「%@」</source>
        <translation>“%@”</translation>
    </message>
    <message>
        <source>「%@」改用 %@</source>
        <translation>“%@” now uses %@</translation>
    </message>
    <message>
        <source>与 %@ 冲突</source>
        <translation>Conflicts with %@</translation>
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
        <source>修改过的文字还没有复制，关闭后会丢失。</source>
        <translation>The edited text has not been copied and will be lost when the window closes.</translation>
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
        <source>其他程序的全局快捷键</source>
        <translation>another program&apos;s global shortcut</translation>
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
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>昨天</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>清空全部 %ld 张截图历史？</source>
        <translation>Clear all %ld captures from the history?</translation>
    </message>
    <message>
        <source>收藏的截图也会删除，无法恢复。</source>
        <translation>Starred captures are deleted too. This cannot be undone.</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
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
        <source>只复制选中的文字（Ctrl+C）</source>
        <translation>Copy only the selected text (Ctrl+C)</translation>
    </message>
    <message>
        <source>可能与 %@ 冲突</source>
        <translation>May conflict with %@</translation>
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
        <source>复制全部</source>
        <translation>Copy All</translation>
    </message>
    <message>
        <source>复制全部文字并关闭窗口（Ctrl+Enter）</source>
        <translation>Copy all text and close the window (Ctrl+Enter)</translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation>Copy to Clipboard</translation>
    </message>
    <message>
        <source>复制并关闭</source>
        <translation>Copy and Close</translation>
    </message>
    <message>
        <source>复制所选</source>
        <translation>Copy Selection</translation>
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
        <source>已复制全部文字</source>
        <translation>All text copied</translation>
    </message>
    <message>
        <source>已复制到剪贴板</source>
        <translation>Copied to Clipboard</translation>
    </message>
    <message>
        <source>已复制所选文字</source>
        <translation>Selection copied</translation>
    </message>
    <message>
        <source>已选 %ld 个字符</source>
        <translation>%ld characters selected</translation>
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
        <source>按下时可能只有其中一个有反应。可以点按右侧按键换一个组合，或在桌面的键盘快捷键设置里关掉占用它的快捷键。</source>
        <translation>Only one of them may respond when pressed. Click the key on the right to choose another combination, or turn off the shortcut that holds it in the desktop&apos;s keyboard shortcut settings.</translation>
    </message>
    <message>
        <source>按下时可能只有其中一个有反应。可以点按右侧按键换一个组合，或在那个 App 的设置里改掉它的快捷键；如果已经改过，点按「忽略」。</source>
        <translation>Only one of them may respond when pressed. Click the key on the right to choose another combination, or change the shortcut in that app&apos;s settings; if you already have, click “Ignore”.</translation>
    </message>
    <message>
        <source>改过但还没有复制的识别文字</source>
        <translation>Recognized text edited but not copied</translation>
    </message>
    <message>
        <source>放弃</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>放弃修改过的文字吗？</source>
        <translation>Discard the edited text?</translation>
    </message>
    <message>
        <source>有修改过的识别文字还没有复制，确定退出吗？</source>
        <translation>Edited recognized text has not been copied. Quit anyway?</translation>
    </message>
    <message>
        <source>识别出的文字</source>
        <translation>Recognized Text</translation>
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
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>退出 Mirvelta</source>
        <translation>Quit Mirvelta</translation>
    </message>
    <message>
        <source>退出会丢失下面这些内容，确定退出吗？</source>
        <translation>Quitting will lose the following. Quit anyway?</translation>
    </message>
    <message>
        <source>退出后这些修改会丢失。</source>
        <translation>These edits will be lost when Mirvelta quits.</translation>
    </message>
    <message>
        <source>选区太小，无法长截图</source>
        <translation>Selection too small for a scrolling capture</translation>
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
        <source>正在录屏，确定退出吗？</source>
        <translation>A recording is in progress. Quit anyway?</translation>
    </message>
    <message>
        <source>退出后这次录制的内容会丢失。</source>
        <translation>What has been recorded so far will be lost.</translation>
    </message>
    <message>
        <source>正在录制的录屏</source>
        <translation>The recording in progress</translation>
    </message>
    <message>
        <source>录屏正在导出，确定退出吗？</source>
        <translation>A recording is being exported. Quit anyway?</translation>
    </message>
    <message>
        <source>退出会中止导出，没有导出的录屏会被删除。</source>
        <translation>Quitting stops the export, and recordings not exported are deleted.</translation>
    </message>
    <message>
        <source>正在导出的录屏</source>
        <translation>The recording being exported</translation>
    </message>
    <message>
        <source>有一段录屏还没有导出</source>
        <translation>A recording has not been exported</translation>
    </message>
    <message>
        <source>有 %ld 段录屏还没有导出</source>
        <translation>%ld recordings have not been exported</translation>
    </message>
    <message>
        <source>退出后没有导出的录屏会被删除。</source>
        <translation>Recordings not exported are deleted when you quit.</translation>
    </message>
    <message>
        <source>%ld 段没有导出的录屏</source>
        <translation>%ld recordings not exported</translation>
    </message>
    <message>
        <source>有截图的标注还没有保存，确定退出吗？</source>
        <translation>A capture has marks that are not saved. Quit anyway?</translation>
    </message>
    <message>
        <source>这些标注还没有拷贝、保存或钉住，退出后会丢失。</source>
        <translation>These marks were not copied, saved or pinned and will be lost.</translation>
    </message>
    <message>
        <source>截图上还没有保存的标注</source>
        <translation>Marks on a capture that are not saved</translation>
    </message>
    <message>
        <source>准备取景…</source>
        <translation>Getting ready…</translation>
    </message>
    <message>
        <source>开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>长截图预览</source>
        <translation>Long screenshot preview</translation>
    </message>
    <message>
        <source>向下滚动 · 不随页面滚动的侧栏不会拼进长图</source>
        <translation>Scroll down · Sidebars that don&apos;t scroll are left out of the long image</translation>
    </message>
    <message>
        <source>向下滚动，完成后点右侧按钮</source>
        <translation>Scroll down, then click a button on the right</translation>
    </message>
    <message>
        <source>向下滚动 · 框内仍可点击</source>
        <translation>Scroll down · The region can still be clicked</translation>
    </message>
    <message>
        <source>已达长度上限，可输出当前长图</source>
        <translation>Length limit reached; you can output the long image so far</translation>
    </message>
    <message>
        <source>向下滚回进度处，可继续拼接</source>
        <translation>Scroll back down to where you were to continue stitching</translation>
    </message>
    <message>
        <source>画面未接上，请往回滚一点</source>
        <translation>The view lost its place; scroll back up a little</translation>
    </message>
    <message>
        <source>框内仍可点击：鼠标按键被其他程序占用</source>
        <translation>The region can still be clicked: another program holds the mouse buttons</translation>
    </message>
    <message>
        <source>编辑台</source>
        <translation>Editing Desk</translation>
    </message>
    <message>
        <source>放弃这张截图的标注吗？</source>
        <translation>Discard the marks on this capture?</translation>
    </message>
    <message>
        <source>这些标注还没有拷贝、保存或钉住，关闭后会丢失。</source>
        <translation>These marks were not copied, saved or pinned and will be lost when you close.</translation>
    </message>
    <message>
        <source>拷贝并关闭</source>
        <translation>Copy and Close</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>选择（Esc）</source>
        <translation>Select (Esc)</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>（%@）</source>
        <translation> (%@)</translation>
    </message>
    <message>
        <source>添加图片</source>
        <translation>Add Picture</translation>
    </message>
    <message>
        <source>添加背景图片</source>
        <translation>Add background picture</translation>
    </message>
    <message>
        <source>截图编辑时，按 B 切换截图背景，按 F 切换带壳截图；按键可在「截图编辑」里修改。拷贝、保存和另存为会应用这些效果，长截图仅应用截图背景，钉图和识别文字保持原样。</source>
        <translation>While editing a capture, press B to toggle the backdrop and F to toggle the device frame; the keys can be changed under “Editing”. Copy, Save and Save As apply these effects; scrolling captures get only the backdrop, and pins and recognised text stay as they are.</translation>
    </message>
    <message>
        <source>效果预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>背景类型</source>
        <translation>Backdrop type</translation>
    </message>
    <message>
        <source>边距</source>
        <translation>Padding</translation>
    </message>
    <message>
        <source>小</source>
        <translation>S</translation>
    </message>
    <message>
        <source>大</source>
        <translation>L</translation>
    </message>
    <message>
        <source>外壳</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>导入…</source>
        <translation>Import…</translation>
    </message>
    <message>
        <source>移除这个外框</source>
        <translation>Remove this frame</translation>
    </message>
    <message>
        <source>移除外框</source>
        <translation>Remove frame</translation>
    </message>
    <message>
        <source>机型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>自动识别</source>
        <translation>Detect automatically</translation>
    </message>
    <message>
        <source>当前识别</source>
        <translation>Detected</translation>
    </message>
    <message>
        <source>外壳颜色</source>
        <translation>Frame colour</translation>
    </message>
    <message>
        <source>删除这张背景</source>
        <translation>Delete This Backdrop</translation>
    </message>
    <message>
        <source>内置外壳</source>
        <translation>Built-in frame</translation>
    </message>
    <message>
        <source>允许命令行和 AI Agent 使用 Mirvelta</source>
        <translation>Allow the command line and AI agents to use Mirvelta</translation>
    </message>
    <message>
        <source>命令行工具</source>
        <translation>Command-line tool</translation>
    </message>
    <message>
        <source>拷贝配置</source>
        <translation>Copy Configuration</translation>
    </message>
    <message>
        <source>让 Claude、Cursor 等 AI Agent 直接截图和识别文字</source>
        <translation>Lets AI agents such as Claude and Cursor take captures and recognise text</translation>
    </message>
    <message>
        <source>开启后，这台电脑上的命令行工具和 AI Agent 可以直接让 Mirvelta 截图、识别屏幕上的文字，不会每次询问。只在你信任这些工具时开启。</source>
        <translation>When on, command-line tools and AI agents on this computer can have Mirvelta take captures and recognise text on screen without asking each time. Turn it on only if you trust these tools.</translation>
    </message>
    <message>
        <source>例如</source>
        <translation>Examples</translation>
    </message>
    <message>
        <source>已安装，可在终端里使用 mirvelta 命令</source>
        <translation>Installed: use the mirvelta command in a terminal</translation>
    </message>
    <message>
        <source>安装后可在终端里使用 mirvelta 命令</source>
        <translation>Install it to use the mirvelta command in a terminal</translation>
    </message>
    <message>
        <source>重新安装…</source>
        <translation>Reinstall…</translation>
    </message>
    <message>
        <source>安装…</source>
        <translation>Install…</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <source>恢复截图编辑时的单键快捷键</source>
        <translation>Restore the single-key shortcuts of the capture editor</translation>
    </message>
    <message>
        <source>截图编辑快捷键</source>
        <translation>Editing Shortcuts</translation>
    </message>
    <message>
        <source>框选截图后按这些键即可切换工具或完成截图，无需按修饰键。若选择的按键已被占用，两项会互换。画图时按住 Shift 可画正方形、正圆或 45° 线条；输入文字时按 Alt+Enter 换行。</source>
        <translation>After selecting an area, press these keys to switch tools or finish the capture, without modifier keys. Choosing a key that is already taken swaps the two. Hold Shift while drawing for squares, circles or 45° lines; press Alt+Enter for a new line while typing text.</translation>
    </message>
    <message>
        <source>%@快捷键</source>
        <translation>%@ shortcut</translation>
    </message>
    <message>
        <source>%@快捷键 %@</source>
        <translation>%@ shortcut %@</translation>
    </message>
    <message>
        <source>截图和长截图存为 PNG：无损，文字最清晰，文件较大。</source>
        <translation>Captures and scrolling captures are saved as PNG: lossless, sharpest text, larger files.</translation>
    </message>
    <message>
        <source>截图和长截图存为 JPG：文件较小，透明的地方会变成白色。</source>
        <translation>Captures and scrolling captures are saved as JPG: smaller files; transparent areas turn white.</translation>
    </message>
    <message>
        <source>截图和长截图存为 WebP：文件最小，保留透明，画质接近原图。</source>
        <translation>Captures and scrolling captures are saved as WebP: smallest files, transparency kept, close to the original.</translation>
    </message>
    <message>
        <source>开机时自动启动</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>截图时播放快门声</source>
        <translation>Play shutter sound</translation>
    </message>
    <message>
        <source>框选时冻结画面</source>
        <translation>Freeze the screen while selecting</translation>
    </message>
    <message>
        <source>可以截到菜单、悬停提示等一碰就消失的内容。</source>
        <translation>Captures menus, tooltips and other things that vanish at a touch.</translation>
    </message>
    <message>
        <source>在系统托盘显示图标</source>
        <translation>Show icon in the system tray</translation>
    </message>
    <message>
        <source>隐藏后快捷键照常可用；再次打开 Mirvelta 即可回到设置。</source>
        <translation>Shortcuts keep working when hidden; open Mirvelta again to get back to the settings.</translation>
    </message>
    <message>
        <source>在任务栏显示图标</source>
        <translation>Show in the taskbar</translation>
    </message>
    <message>
        <source>打开设置等窗口时显示在任务栏中；关闭后这些窗口不出现在任务栏里。</source>
        <translation>Windows such as the settings show in the taskbar; when off they stay out of it.</translation>
    </message>
    <message>
        <source>识别文字后打开编辑窗口</source>
        <translation>Open recognised text in a window</translation>
    </message>
    <message>
        <source>可以先修改识别出的文字，再复制全部或其中一部分。关闭时，识别出的文字直接复制到剪贴板。</source>
        <translation>Edit the recognised text first, then copy all or part of it. When off, the text goes straight to the clipboard.</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>自动检查更新</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <source>自动下载并安装更新</source>
        <translation>Download and install updates automatically</translation>
    </message>
    <message>
        <source>新版本在后台下载，退出 Mirvelta 时安装。</source>
        <translation>New versions download in the background and install when Mirvelta quits.</translation>
    </message>
    <message>
        <source>记录截图历史</source>
        <translation>Keep capture history</translation>
    </message>
    <message>
        <source>保留时间</source>
        <translation>Keep for</translation>
    </message>
    <message>
        <source>%ld 天</source>
        <translation>%ld days</translation>
    </message>
    <message>
        <source>最多保留 %ld 张，收藏的截图不会自动清除。</source>
        <translation>Up to %ld captures; starred captures are never removed automatically.</translation>
    </message>
    <message>
        <source>清空历史…</source>
        <translation>Clear History…</translation>
    </message>
    <message>
        <source>选择文件夹…</source>
        <translation>Choose Folder…</translation>
    </message>
    <message>
        <source>文件格式</source>
        <translation>File format</translation>
    </message>
    <message>
        <source>保存位置与格式</source>
        <translation>Save Location and Format</translation>
    </message>
    <message>
        <source>启用权限…</source>
        <translation>Enable…</translation>
    </message>
    <message>
        <source>长截图锁定无需授权</source>
        <translation>Scrolling-capture lock needs no permission</translation>
    </message>
    <message>
        <source>长截图时锁定框内内容，只能滚动，不会误点。</source>
        <translation>Locks the area of a scrolling capture so it can only scroll, never take a stray click.</translation>
    </message>
    <message>
        <source>登录后在后台运行，快捷键随时可用。</source>
        <translation>Runs in the background after you log in, so the shortcuts always work.</translation>
    </message>
    <message>
        <source>只有安装好的 Mirvelta（软件包，或 ~/.local 里的）才能开机启动。</source>
        <translation>Only an installed Mirvelta (a package, or one in ~/.local) can start at login.</translation>
    </message>
    <message>
        <source>当前版本 %@</source>
        <translation>Version %@</translation>
    </message>
    <message>
        <source>复制、保存或钉住的截图会留在这台电脑上，按 %@ 或从托盘菜单找回。</source>
        <translation>Copied, saved and pinned captures stay on this computer; press %@ or use the tray menu to find them.</translation>
    </message>
    <message>
        <source>已保存 %ld 张</source>
        <translation>%ld saved</translation>
    </message>
    <message>
        <source>尚未选择文件夹</source>
        <translation>No folder chosen</translation>
    </message>
    <message>
        <source>首次保存时选择文件夹</source>
        <translation>You choose one at the first save</translation>
    </message>
    <message>
        <source>可以截取屏幕</source>
        <translation>Screen capture is available</translation>
    </message>
    <message>
        <source>截图需要 X11 会话</source>
        <translation>Captures need an X11 session</translation>
    </message>
    <message>
        <source>截图、长截图和录屏都需要。</source>
        <translation>Needed for captures, scrolling captures and recordings.</translation>
    </message>
    <message>
        <source>删除 %ld 张更早的截图？</source>
        <translation>Delete %ld older captures?</translation>
    </message>
    <message>
        <source>保留时间改为「%@」后，更早的截图会立即删除（收藏的除外），无法恢复。</source>
        <translation>Once the history keeps “%@”, older captures are deleted at once (starred ones excepted). This cannot be undone.</translation>
    </message>
    <message>
        <source>删除并修改</source>
        <translation>Delete and Change</translation>
    </message>
    <message>
        <source>无法在 %@ 创建 mirvelta 命令的链接。</source>
        <translation>Could not make the mirvelta command&apos;s link at %@.</translation>
    </message>
    <message>
        <source>可以在终端里运行：%@</source>
        <translation>You can run this in a terminal: %@</translation>
    </message>
    <message>
        <source>通用</source>
        <translation>General</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>截图编辑</source>
        <translation>Editing</translation>
    </message>
    <message>
        <source>美化</source>
        <translation>Beautify</translation>
    </message>
    <message>
        <source>命令行与 AI</source>
        <translation>Command Line &amp; AI</translation>
    </message>
    <message>
        <source>Mirvelta 设置</source>
        <translation>Mirvelta Settings</translation>
    </message>
    <message>
        <source>恢复所有截图快捷键</source>
        <translation>Restore all capture shortcuts</translation>
    </message>
    <message>
        <source>忽略</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>不再提示和这些 App 的冲突，直到你改了这个快捷键</source>
        <translation>Stop warning about clashes with these apps until you change this shortcut</translation>
    </message>
    <message>
        <source>此快捷键当前不可用</source>
        <translation>This shortcut is not available now</translation>
    </message>
    <message>
        <source>快捷键不可用</source>
        <translation>Shortcut unavailable</translation>
    </message>
    <message>
        <source>全局快捷键</source>
        <translation>Global Shortcuts</translation>
    </message>
    <message>
        <source>按下组合键…</source>
        <translation>Press keys…</translation>
    </message>
    <message>
        <source>标出的快捷键和别的快捷键用了同样的按键，按下时可能没反应。点按右侧按键可换一个组合。</source>
        <translation>The marked shortcuts use the same keys as other shortcuts and may do nothing when pressed. Click the key on the right to pick another combination.</translation>
    </message>
    <message>
        <source>点按右侧按键即可修改。设置时按 Esc 取消。</source>
        <translation>Click a key on the right to change it. Press Esc to cancel.</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Mirvelta 已是最新版本</source>
        <translation>Mirvelta is up to date</translation>
    </message>
    <message>
        <source>Mirvelta %@ 可以更新，在设置里点“检查更新…”即可下载</source>
        <translation>Mirvelta %@ is available: choose “Check for Updates…” in Settings to download it</translation>
    </message>
    <message>
        <source>Mirvelta %@ 已下载，退出时安装</source>
        <translation>Mirvelta %@ has been downloaded and installs when you quit</translation>
    </message>
    <message>
        <source>Mirvelta %@ 已下载</source>
        <translation>Mirvelta %@ has been downloaded</translation>
    </message>
    <message>
        <source>新版本将在退出 Mirvelta 时安装，也可以现在重新打开。</source>
        <translation>The new version installs when you quit Mirvelta, or you can reopen it now.</translation>
    </message>
    <message>
        <source>现在重新打开</source>
        <translation>Reopen Now</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>没能检查更新：%@</source>
        <translation>Could not check for updates: %@</translation>
    </message>
    <message>
        <source>这一段的倍数（跟随整体）</source>
        <translation>Zoom of This Segment (Follows Overall)</translation>
    </message>
    <message>
        <source>这一段的倍数</source>
        <translation>Zoom of This Segment</translation>
    </message>
    <message>
        <source>恢复这段缩放</source>
        <translation>Restore This Zoom</translation>
    </message>
    <message>
        <source>删除这段缩放</source>
        <translation>Delete This Zoom</translation>
    </message>
    <message>
        <source>放大的位置</source>
        <translation>Zoom Position</translation>
    </message>
    <message>
        <source>横向 %ld%%，纵向 %ld%%</source>
        <translation>Horizontal %ld%%, vertical %ld%%</translation>
    </message>
    <message>
        <source>已删除</source>
        <translation>Removed</translation>
    </message>
    <message>
        <source>已关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>时间线</source>
        <translation>Timeline</translation>
    </message>
    <message>
        <source>拖动修剪视频开头</source>
        <translation>Drag to trim the start of the video</translation>
    </message>
    <message>
        <source>拖动修剪视频结尾</source>
        <translation>Drag to trim the end of the video</translation>
    </message>
    <message>
        <source>拖动调整放大开始的时间</source>
        <translation>Drag to change when the zoom begins</translation>
    </message>
    <message>
        <source>拖动调整开始缩回的时间</source>
        <translation>Drag to change when the zoom starts to return</translation>
    </message>
    <message>
        <source>手动添加的缩放：拖动移动，拖动两端调整时长</source>
        <translation>Zoom added by hand: drag to move it, drag its ends to change its length</translation>
    </message>
    <message>
        <source>点击产生的缩放：拖动移动，拖动两端调整时长</source>
        <translation>Zoom from a click: drag to move it, drag its ends to change its length</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>视频  </source>
        <translation>Video  </translation>
    </message>
    <message>
        <source>添加缩放</source>
        <translation>Add Zoom</translation>
    </message>
    <message>
        <source>导出录屏</source>
        <translation>Export Recording</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>录屏导出失败</source>
        <translation>The recording could not be exported</translation>
    </message>
    <message>
        <source>录屏 </source>
        <translation>Screen Recording </translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>背景图</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>系统壁纸</source>
        <translation>System Wallpaper</translation>
    </message>
    <message>
        <source>无背景</source>
        <translation>No Background</translation>
    </message>
    <message>
        <source>%@ 像素</source>
        <translation>%@ pixels</translation>
    </message>
    <message>
        <source>%@（像素）</source>
        <translation>%@ (pixels)</translation>
    </message>
    <message>
        <source>4:5 竖版</source>
        <translation>4:5 Portrait</translation>
    </message>
    <message>
        <source>9:16 竖屏</source>
        <translation>9:16 Vertical</translation>
    </message>
    <message>
        <source>上边距</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>保存当前尺寸（%@）</source>
        <translation>Save Current Size (%@)</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>停止录制</source>
        <translation>Stop Recording</translation>
    </message>
    <message>
        <source>准备中…</source>
        <translation>Preparing…</translation>
    </message>
    <message>
        <source>取消录屏（esc）</source>
        <translation>Cancel Recording (Esc)</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>左边距</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>常用尺寸</source>
        <translation>Common Sizes</translation>
    </message>
    <message>
        <source>开始录制</source>
        <translation>Start Recording</translation>
    </message>
    <message>
        <source>录制</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>录制区域</source>
        <translation>Recording Area</translation>
    </message>
    <message>
        <source>录制系统声音：关</source>
        <translation>Record system audio: Off</translation>
    </message>
    <message>
        <source>录制系统声音：开</source>
        <translation>Record system audio: On</translation>
    </message>
    <message>
        <source>录制麦克风：关</source>
        <translation>Record microphone: Off</translation>
    </message>
    <message>
        <source>录制麦克风：开</source>
        <translation>Record microphone: On</translation>
    </message>
    <message>
        <source>录屏暂存在临时文件夹，下次启动时可以再打开</source>
        <translation>The recording is kept in a temporary folder; it is offered again at the next launch</translation>
    </message>
    <message>
        <source>录屏已中断，保留了已录制的部分</source>
        <translation>Recording interrupted; what was recorded is kept</translation>
    </message>
    <message>
        <source>上次有一段录屏没有导出</source>
        <translation>A recording from last time was not exported</translation>
    </message>
    <message>
        <source>上次有 %ld 段录屏没有导出</source>
        <translation>%ld recordings from last time were not exported</translation>
    </message>
    <message>
        <source>可以在录屏编辑器中打开它，或者放弃它。</source>
        <translation>You can open it in the recording editor or discard it.</translation>
    </message>
    <message>
        <source>可以在录屏编辑器中打开它们，或者放弃它们。</source>
        <translation>You can open them in the recording editor or discard them.</translation>
    </message>
    <message>
        <source>在录屏编辑器中打开</source>
        <translation>Open in Recording Editor</translation>
    </message>
    <message>
        <source>录屏已保存到「%@」</source>
        <translation>Recording saved to “%@”</translation>
    </message>
    <message>
        <source>放弃录制</source>
        <translation>Discard Recording</translation>
    </message>
    <message>
        <source>放弃这次录制</source>
        <translation>Discard this recording</translation>
    </message>
    <message>
        <source>方形</source>
        <translation>Square</translation>
    </message>
    <message>
        <source>正在完成…</source>
        <translation>Finishing…</translation>
    </message>
    <message>
        <source>无法录制系统声音和麦克风，这次只录画面</source>
        <translation>Neither system sound nor the microphone can be recorded; recording picture only</translation>
    </message>
    <message>
        <source>无法录制系统声音，这次不录系统声音</source>
        <translation>System sound can’t be recorded; recording without it</translation>
    </message>
    <message>
        <source>无法录制麦克风，这次不录麦克风</source>
        <translation>The microphone can’t be recorded; recording without it</translation>
    </message>
    <message>
        <source>清除已保存的尺寸</source>
        <translation>Clear Saved Sizes</translation>
    </message>
    <message>
        <source>画面比例</source>
        <translation>Aspect Ratio</translation>
    </message>
    <message>
        <source>系统声音</source>
        <translation>System Audio</translation>
    </message>
    <message>
        <source>自由比例</source>
        <translation>Free Ratio</translation>
    </message>
    <message>
        <source>调整尺寸、位置和比例</source>
        <translation>Adjust size, position and ratio</translation>
    </message>
    <message>
        <source>录制栏在录制区域内，会出现在录像中</source>
        <translation>The recording bar is inside the recorded area and will appear in the recording</translation>
    </message>
    <message>
        <source>超出这块屏幕的尺寸</source>
        <translation>Larger than this screen</translation>
    </message>
    <message>
        <source>重新框选</source>
        <translation>Select Again</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>麦克风</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>收藏</source>
        <translation>Starred</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>或双击</source>
        <translation>or double-click</translation>
    </message>
    <message>
        <source>切换</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>钉住</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>切换到轮播</source>
        <translation>Switch to carousel</translation>
    </message>
    <message>
        <source>切换到平铺</source>
        <translation>Switch to grid</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>轮播</source>
        <translation>Carousel</translation>
    </message>
    <message>
        <source>平铺</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>搜索截图里的文字或 App</source>
        <translation>Search the text in captures, or an app</translation>
    </message>
    <message>
        <source>清除搜索</source>
        <translation>Clear search</translation>
    </message>
    <message>
        <source>点按复制</source>
        <translation>Click to copy</translation>
    </message>
    <message>
        <source>还没有截图历史</source>
        <translation>No capture history yet</translation>
    </message>
    <message>
        <source>复制、保存或钉住的截图会出现在这里。</source>
        <translation>Captures you copy, save or pin appear here.</translation>
    </message>
    <message>
        <source>没有截图含有「%@」</source>
        <translation>No capture contains “%@”</translation>
    </message>
    <message>
        <source>没有符合条件的截图</source>
        <translation>No captures match</translation>
    </message>
    <message>
        <source>录屏编辑</source>
        <translation>Edit Recording</translation>
    </message>
    <message>
        <source>已修剪</source>
        <translation>Trimmed</translation>
    </message>
    <message>
        <source>在播放头添加缩放</source>
        <translation>Add Zoom at Playhead</translation>
    </message>
    <message>
        <source>从播放头位置开始放大（Z）</source>
        <translation>Zoom in from the playhead (Z)</translation>
    </message>
    <message>
        <source>删除所选缩放</source>
        <translation>Delete Selected Zoom</translation>
    </message>
    <message>
        <source>暂停（空格）</source>
        <translation>Pause (Space)</translation>
    </message>
    <message>
        <source>播放（空格）</source>
        <translation>Play (Space)</translation>
    </message>
    <message>
        <source>这段录屏还没有导出</source>
        <translation>This recording hasn’t been exported</translation>
    </message>
    <message>
        <source>这段录屏的最新改动还没有导出</source>
        <translation>The latest changes to this recording haven’t been exported</translation>
    </message>
    <message>
        <source>正在导出，确定关闭吗？</source>
        <translation>The recording is being exported. Close anyway?</translation>
    </message>
    <message>
        <source>关闭后这段录屏会被删除。</source>
        <translation>The recording will be deleted when you close it.</translation>
    </message>
    <message>
        <source>关闭并删除</source>
        <translation>Close and Delete</translation>
    </message>
    <message>
        <source>录屏已导出</source>
        <translation>Recording exported</translation>
    </message>
    <message>
        <source>背景模糊</source>
        <translation>Background blur</translation>
    </message>
    <message>
        <source>显示光标</source>
        <translation>Show cursor</translation>
    </message>
    <message>
        <source>光标大小</source>
        <translation>Cursor size</translation>
    </message>
    <message>
        <source>移动平滑</source>
        <translation>Smooth movement</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>导出到保存文件夹</source>
        <translation>Export to Save Folder</translation>
    </message>
    <message>
        <source>正在导出…</source>
        <translation>Exporting…</translation>
    </message>
    <message>
        <source>取消导出</source>
        <translation>Cancel Export</translation>
    </message>
    <message>
        <source>  ·  MP4（%@）  ·  60 帧</source>
        <translation>  ·  MP4 (%@)  ·  60 fps</translation>
    </message>
    <message>
        <source>光标</source>
        <translation>Cursor</translation>
    </message>
    <message>
        <source>背景</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>画面</source>
        <translation>Canvas</translation>
    </message>
    <message>
        <source>恢复%@默认值</source>
        <translation>Restore default %@</translation>
    </message>
    <message>
        <source>%.1f 秒</source>
        <translation>%.1f s</translation>
    </message>
    <message>
        <source>需先选择背景</source>
        <translation>Choose a background first</translation>
    </message>
    <message>
        <source>选择背景后可调整比例、边距、圆角和阴影</source>
        <translation>With a background you can adjust ratio, padding, corners and shadow</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>圆角</source>
        <translation>Corner radius</translation>
    </message>
    <message>
        <source>阴影</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <source>取消选择</source>
        <translation>Deselect</translation>
    </message>
    <message>
        <source>停留时长</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>固定位置</source>
        <translation>Fixed position</translation>
    </message>
    <message>
        <source>跟随鼠标</source>
        <translation>Follow pointer</translation>
    </message>
    <message>
        <source>在画面上点按或拖动，选择要放大的地方</source>
        <translation>Click or drag on the picture to choose where to zoom</translation>
    </message>
    <message>
        <source>点击缩放已关闭，这一段不会出现在视频里</source>
        <translation>Click zoom is off: this segment will not appear in the video</translation>
    </message>
    <message>
        <source>第 %ld 段</source>
        <translation>Segment %ld</translation>
    </message>
    <message>
        <source>手动添加</source>
        <translation>Added by hand</translation>
    </message>
    <message>
        <source>%ld 次点击</source>
        <translation>%ld clicks</translation>
    </message>
    <message>
        <source>放大 %@ – %@</source>
        <translation>Zoom %@ – %@</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>删除（Delete）</source>
        <translation>Delete (Delete)</translation>
    </message>
    <message>
        <source>点击鼠标时自动放大</source>
        <translation>Zoom in automatically on clicks</translation>
    </message>
    <message>
        <source>放大倍数</source>
        <translation>Zoom level</translation>
    </message>
    <message>
        <source>停止点击后复原</source>
        <translation>Zoom out after clicks stop</translation>
    </message>
    <message>
        <source>点缩放轨道的空白处可添加缩放；拖动缩放两端可调时长，拖动中间可移动</source>
        <translation>Click an empty spot on the zoom track to add a zoom; drag its ends to change its length, its middle to move it</translation>
    </message>
    <message>
        <source>视频开头</source>
        <translation>Video start</translation>
    </message>
    <message>
        <source>视频结尾</source>
        <translation>Video end</translation>
    </message>
    <message>
        <source>缩放 %@</source>
        <translation>Zoom %@</translation>
    </message>
    <message>
        <source>%@ 到 %@</source>
        <translation>%@ to %@</translation>
    </message>
    <message>
        <source>%@：图片（%ld×%ld）超过支持的最大尺寸（每边 %ld 像素，%ld MP）。</source>
        <translation>%@: The image (%ld×%ld) exceeds the maximum supported size (%ld px per side, %ld MP).</translation>
    </message>
    <message>
        <source>窗口菜单</source>
        <translation>window menu</translation>
    </message>
    <message>
        <source>关闭窗口</source>
        <translation>close window</translation>
    </message>
    <message>
        <source>最小化窗口</source>
        <translation>minimise window</translation>
    </message>
    <message>
        <source>最大化窗口</source>
        <translation>maximise window</translation>
    </message>
    <message>
        <source>最大化或还原窗口</source>
        <translation>maximise or restore window</translation>
    </message>
    <message>
        <source>全屏或还原窗口</source>
        <translation>full screen or restore window</translation>
    </message>
    <message>
        <source>切换到下一个窗口</source>
        <translation>next window</translation>
    </message>
    <message>
        <source>切换到上一个窗口</source>
        <translation>previous window</translation>
    </message>
    <message>
        <source>切换桌面</source>
        <translation>switch desktop</translation>
    </message>
    <message>
        <source>把窗口移到另一个桌面</source>
        <translation>send window to another desktop</translation>
    </message>
    <message>
        <source>显示桌面</source>
        <translation>show desktop</translation>
    </message>
    <message>
        <source>重新载入窗口管理器设置</source>
        <translation>reload window manager settings</translation>
    </message>
    <message>
        <source>重新启动窗口管理器</source>
        <translation>restart window manager</translation>
    </message>
    <message>
        <source>退出窗口管理器</source>
        <translation>quit window manager</translation>
    </message>
    <message>
        <source>卷起或展开窗口</source>
        <translation>shade or unshade window</translation>
    </message>
    <message>
        <source>窗口置顶或取消置顶</source>
        <translation>keep window on top or not</translation>
    </message>
    <message>
        <source>移动窗口</source>
        <translation>move window</translation>
    </message>
    <message>
        <source>调整窗口大小</source>
        <translation>resize window</translation>
    </message>
    <message>
        <source>导入屏幕区域透明的外框 PNG，例如 Apple 官方产品外框</source>
        <translation>Import a frame PNG whose screen area is transparent, such as Apple’s official product bezels</translation>
    </message>
    <message>
        <source>在 Apple Design Resources 下载官方产品外框（Product Bezels），解压后导入其中的 PNG</source>
        <translation>Download the official Product Bezels from Apple Design Resources, unzip them and import the PNGs inside</translation>
    </message>
    <message>
        <source>下载官方外框</source>
        <translation>Download official bezels</translation>
    </message>
    <message>
        <source>自定义图片（右键可删除）</source>
        <translation>Custom picture (right-click to delete)</translation>
    </message>
    <message>
        <source>自定义图片</source>
        <translation>Custom picture</translation>
    </message>
    <message>
        <source>%@：%@</source>
        <translation>%@: %@</translation>
    </message>
    <message>
        <source>已经有一个 mirvelta 命令</source>
        <translation>A mirvelta command already exists</translation>
    </message>
    <message>
        <source>无法安装命令行工具</source>
        <translation>Can’t install the command-line tool</translation>
    </message>
    <message>
        <source>%@ 是一个文件夹，Mirvelta 不会改动它。把它移走后再安装。</source>
        <translation>%@ is a folder; Mirvelta leaves it alone. Move it away, then install again.</translation>
    </message>
    <message>
        <source>%@ 属于另一个程序。替换后，它会改为 Mirvelta 的命令行工具。</source>
        <translation>%@ belongs to another program. Once replaced, it runs Mirvelta’s command-line tool.</translation>
    </message>
    <message>
        <source>命令行工具已安装</source>
        <translation>Command-line tool installed</translation>
    </message>
    <message>
        <source>命令行工具已经安装好，%@ 指向 Mirvelta</source>
        <translation>The command-line tool is already installed: %@ points to Mirvelta</translation>
    </message>
    <message>
        <source>没有错误</source>
        <translation>No error</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>不允许此操作</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>No such file or folder</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>It is a folder</translation>
    </message>
    <message>
        <source>路径中有一项不是文件夹</source>
        <translation>A part of the path is not a folder</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>The file system is read-only</translation>
    </message>
    <message>
        <source>读写出错</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>名称太长</source>
        <translation>Name too long</translation>
    </message>
    <message>
        <source>符号链接层数太多</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>正被使用</source>
        <translation>In use</translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>不能跨文件系统移动</source>
        <translation>Cannot move across file systems</translation>
    </message>
    <message>
        <source>操作超时</source>
        <translation>Timed out</translation>
    </message>
    <message>
        <source>连接被拒绝</source>
        <translation>Connection refused</translation>
    </message>
    <message>
        <source>文件夹不是空的</source>
        <translation>Folder not empty</translation>
    </message>
    <message>
        <source>参数无效</source>
        <translation>Invalid argument</translation>
    </message>
    <message>
        <source>系统不支持此操作</source>
        <translation>Not supported by the system</translation>
    </message>
    <message>
        <source>系统错误 %ld（%@）</source>
        <translation>System error %ld (%@)</translation>
    </message>
    <message>
        <source>内容不是有效的 JSON</source>
        <translation>Its content is not valid JSON</translation>
    </message>
    <message>
        <source>设置无法保存（%@）：%@</source>
        <translation>Settings cannot be saved (%@): %@</translation>
    </message>
    <message>
        <source>更新源的签名与公钥不符</source>
        <translation>The update feed’s signature does not match the public key</translation>
    </message>
    <message>
        <source>更新源不是 JSON 对象</source>
        <translation>The update feed is not a JSON object</translation>
    </message>
    <message>
        <source>更新源缺少某一项，或某一项的类型不对</source>
        <translation>The update feed lacks an entry or has one of the wrong kind</translation>
    </message>
    <message>
        <source>更新源给出的安装包无法安全下载</source>
        <translation>The update feed names a package that cannot be downloaded safely</translation>
    </message>
    <message>
        <source>安装包的大小与更新源不符</source>
        <translation>The package’s size does not match the update feed</translation>
    </message>
    <message>
        <source>安装包的 SHA-256 与更新源不符</source>
        <translation>The package’s SHA-256 does not match the update feed</translation>
    </message>
    <message>
        <source>安装包的签名与公钥不符</source>
        <translation>The package’s signature does not match the public key</translation>
    </message>
    <message>
        <source>拒绝从 %@ 下载</source>
        <translation>Refused to download from %@</translation>
    </message>
    <message>
        <source>无法下载 %@：%@</source>
        <translation>Cannot download %@: %@</translation>
    </message>
    <message>
        <source>拒绝跳转到 %@</source>
        <translation>Refused the redirect to %@</translation>
    </message>
    <message>
        <source>%@ 超过了允许的大小</source>
        <translation>%@ is larger than allowed</translation>
    </message>
    <message>
        <source>不会以 root 身份安装更新</source>
        <translation>Updates are never installed as root</translation>
    </message>
    <message>
        <source>无法删除之前下载的版本 %@</source>
        <translation>Cannot remove the earlier downloaded version %@</translation>
    </message>
    <message>
        <source>无法保存安装包：%@</source>
        <translation>Cannot keep the package: %@</translation>
    </message>
    <message>
        <source>无法创建 %@</source>
        <translation>Cannot create %@</translation>
    </message>
    <message>
        <source>无法解开安装包：%@</source>
        <translation>Cannot unpack the package: %@</translation>
    </message>
    <message>
        <source>安装包的顶层没有 Mirvelta 和它的命令行工具</source>
        <translation>The package does not hold Mirvelta and its command-line tool at its top</translation>
    </message>
    <message>
        <source>无法标记下载的版本：%@</source>
        <translation>Cannot mark the downloaded version: %@</translation>
    </message>
    <message>
        <source>图标来自 Lucide，ISC 许可证；其中源自 Feather 的图标为 MIT 许可证。</source>
        <translation>Icons by Lucide, ISC licence; those derived from Feather are under the MIT licence.</translation>
    </message>
    <message>
        <source>内置背景图由 Mirvelta 自带的生成器绘制，不含第三方素材。</source>
        <translation>The built-in backdrops are drawn by Mirvelta&apos;s own generator and contain no third-party material.</translation>
    </message>
</context>
</TS>
