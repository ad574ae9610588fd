<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hant" sourcelanguage="zh_CN">
<context>
    <name>Mirvelta</name>
    <message>
        <source>%ld 个月前</source>
        <translation>%ld 個月前</translation>
    </message>
    <message>
        <source>%ld 分钟前</source>
        <translation>%ld 分鐘前</translation>
    </message>
    <message>
        <source>%ld 周前</source>
        <translation>%ld 週前</translation>
    </message>
    <message>
        <source>%ld 天前</source>
        <translation>%ld 天前</translation>
    </message>
    <message>
        <source>%ld 小时前</source>
        <translation>%ld 小時前</translation>
    </message>
    <message>
        <source>%ld 年前</source>
        <translation>%ld 年前</translation>
    </message>
    <message>
        <source>Mirvelta · 截图</source>
        <translation>Mirvelta · 截圖</translation>
    </message>
    <message>
        <source>Mirvelta · 正在录屏</source>
        <translation>Mirvelta · 正在錄影</translation>
    </message>
    <message>
        <source>Mirvelta 无法完成操作</source>
        <translation>Mirvelta 無法完成操作</translation>
    </message>
    <message>
        <source>“%@”已存在。要替换它吗？</source>
        <translation>「%@」已存在。要取代它嗎？</translation>
    </message>
    <message>
        <source>以后的截图会直接保存到这个文件夹。</source>
        <translation>之後的截圖會直接儲存到這個資料夾。</translation>
    </message>
    <message>
        <source>保存位置不可用，请在设置中重新选择文件夹。</source>
        <translation>儲存位置無法使用，請在設定中重新選擇資料夾。</translation>
    </message>
    <message>
        <source>保存到文件夹</source>
        <translation>儲存到資料夾</translation>
    </message>
    <message>
        <source>停止录屏</source>
        <translation>停止錄影</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>关于 Mirvelta</source>
        <translation>關於 Mirvelta</translation>
    </message>
    <message>
        <source>刚刚</source>
        <translation>剛剛</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>剪下</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>取消录屏</source>
        <translation>取消錄影</translation>
    </message>
    <message>
        <source>另一个 Mirvelta 正在响应命令行，这个不会接管</source>
        <translation>另一個 Mirvelta 正在回應命令列，這個不會接手</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>另存為</translation>
    </message>
    <message>
        <source>另存为…</source>
        <translation>另存為…</translation>
    </message>
    <message>
        <source>在文件管理器中显示</source>
        <translation>在檔案管理器中顯示</translation>
    </message>
    <message>
        <source>在编辑台中打开</source>
        <translation>在編輯台中打開</translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation>拷貝到剪貼簿</translation>
    </message>
    <message>
        <source>好</source>
        <translation>好</translation>
    </message>
    <message>
        <source>存储</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>已复制到剪贴板</source>
        <translation>已拷貝到剪貼板</translation>
    </message>
    <message>
        <source>开始录屏</source>
        <translation>開始錄影</translation>
    </message>
    <message>
        <source>录制整个屏幕</source>
        <translation>錄製整個螢幕</translation>
    </message>
    <message>
        <source>录制视频</source>
        <translation>錄製影片</translation>
    </message>
    <message>
        <source>录屏</source>
        <translation>螢幕錄影</translation>
    </message>
    <message>
        <source>录屏选择区域</source>
        <translation>錄影選擇區域</translation>
    </message>
    <message>
        <source>截取整屏</source>
        <translation>擷取整個螢幕</translation>
    </message>
    <message>
        <source>截图</source>
        <translation>截圖</translation>
    </message>
    <message>
        <source>截图 </source>
        <translation>截圖 </translation>
    </message>
    <message>
        <source>截图历史</source>
        <translation>截圖歷史</translation>
    </message>
    <message>
        <source>截图已保存</source>
        <translation>截圖已儲存</translation>
    </message>
    <message>
        <source>截图已放到剪贴板上，没有丢失。也可以把它另存到别的位置。</source>
        <translation>截圖已放到剪貼板上，沒有遺失。也可以把它另存到別的位置。</translation>
    </message>
    <message>
        <source>截图并保存</source>
        <translation>截圖並儲存</translation>
    </message>
    <message>
        <source>截图并复制</source>
        <translation>截圖並拷貝</translation>
    </message>
    <message>
        <source>截图并编辑</source>
        <translation>截圖並編輯</translation>
    </message>
    <message>
        <source>截图并钉住</source>
        <translation>截圖並釘選</translation>
    </message>
    <message>
        <source>截图没有保存</source>
        <translation>截圖沒有儲存</translation>
    </message>
    <message>
        <source>截图没有复制到剪贴板</source>
        <translation>截圖沒有拷貝到剪貼板</translation>
    </message>
    <message>
        <source>截图超出尺寸上限，请缩小选区。</source>
        <translation>截圖超出尺寸上限，請縮小選取範圍。</translation>
    </message>
    <message>
        <source>截图还没有丢失，可以把它另存到别的位置。</source>
        <translation>截圖還沒有遺失，可以把它另存到別的位置。</translation>
    </message>
    <message>
        <source>截图选择区域</source>
        <translation>截圖選擇區域</translation>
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
        <source>拖动框选  ·  点按选窗口  ·  esc 取消  ·  </source>
        <translation>拖動框選  ·  點按選視窗  ·  esc 取消  ·  </translation>
    </message>
    <message>
        <source>拖动框选录制区域  ·  点按选窗口  ·  esc 取消</source>
        <translation>拖動框選錄製區域  ·  點按選視窗  ·  esc 取消</translation>
    </message>
    <message>
        <source>拷贝</source>
        <translation>拷貝</translation>
    </message>
    <message>
        <source>按 %@ 拖动框选  ·  点按选窗口  ·  esc 取消  ·  </source>
        <translation>按 %@ 拖動框選  ·  點按選視窗  ·  esc 取消  ·  </translation>
    </message>
    <message>
        <source>按 %@ 拖动框选录制区域  ·  点按选窗口  ·  esc 取消</source>
        <translation>按 %@ 拖動框選錄製區域  ·  點按選視窗  ·  esc 取消</translation>
    </message>
    <message>
        <source>按 %@ 键</source>
        <translation>按 %@ 鍵</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>還原</translation>
    </message>
    <message>
        <source>整理钉图</source>
        <translation>整理釘圖</translation>
    </message>
    <message>
        <source>文字识别不可用：无法载入语言数据 %@。</source>
        <translation>文字辨識無法使用：無法載入語言資料 %@。</translation>
    </message>
    <message>
        <source>文字识别失败，请重试。</source>
        <translation>文字辨識失敗，請重試。</translation>
    </message>
    <message>
        <source>无法保存“%@”：%@</source>
        <translation>無法儲存「%@」：%@</translation>
    </message>
    <message>
        <source>无法写入剪贴板，请重试。</source>
        <translation>無法寫入剪貼簿，請重試。</translation>
    </message>
    <message>
        <source>无法开启命令行访问：%@</source>
        <translation>無法開啟命令列存取：%@</translation>
    </message>
    <message>
        <source>无法生成 PNG，请重试。</source>
        <translation>無法產生 PNG，請重試。</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>取代</translation>
    </message>
    <message>
        <source>最近截图</source>
        <translation>最近截圖</translation>
    </message>
    <message>
        <source>松手后可标注</source>
        <translation>放開後可標註</translation>
    </message>
    <message>
        <source>松手后打开编辑台</source>
        <translation>放開後打開編輯台</translation>
    </message>
    <message>
        <source>松手后识别文字</source>
        <translation>放開後辨識文字</translation>
    </message>
    <message>
        <source>松手后钉在屏幕上</source>
        <translation>放開後釘在螢幕上</translation>
    </message>
    <message>
        <source>框选比例</source>
        <translation>框選比例</translation>
    </message>
    <message>
        <source>框选滚动区域  ·  %@  ·  esc 取消</source>
        <translation>框選捲動區域  ·  %@  ·  esc 取消</translation>
    </message>
    <message>
        <source>检查更新…</source>
        <translation>檢查更新…</translation>
    </message>
    <message>
        <source>横向排列</source>
        <translation>橫向排列</translation>
    </message>
    <message>
        <source>正在完成录屏…</source>
        <translation>正在完成錄影…</translation>
    </message>
    <message>
        <source>没有获取到画面，请确认窗口可见后再试。</source>
        <translation>沒有取得畫面，請確認視窗可見後再試。</translation>
    </message>
    <message>
        <source>清除全部钉图（%ld）</source>
        <translation>清除全部釘圖（%ld）</translation>
    </message>
    <message>
        <source>点按录制「%@」  ·  拖动框选区域  ·  esc 取消</source>
        <translation>點按錄製「%@」  ·  拖動框選區域  ·  esc 取消</translation>
    </message>
    <message>
        <source>点按录制整个屏幕  ·  拖动框选区域  ·  esc 取消</source>
        <translation>點按錄製整個螢幕  ·  拖動框選區域  ·  esc 取消</translation>
    </message>
    <message>
        <source>点按截取「%@」  ·  拖动框选任意区域  ·  esc 取消</source>
        <translation>點按擷取「%@」  ·  拖動框選任意區域  ·  esc 取消</translation>
    </message>
    <message>
        <source>点按截取「%@」  ·  按 %@ 拖动框选  ·  esc 取消</source>
        <translation>點按擷取「%@」  ·  按 %@ 拖動框選  ·  esc 取消</translation>
    </message>
    <message>
        <source>点按截取整个屏幕  ·  拖动框选任意区域  ·  esc 取消</source>
        <translation>點按擷取整個螢幕  ·  拖動框選任意區域  ·  esc 取消</translation>
    </message>
    <message>
        <source>点按截取整个屏幕  ·  按 %@ 拖动框选  ·  esc 取消</source>
        <translation>點按擷取整個螢幕  ·  按 %@ 拖動框選  ·  esc 取消</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>貼上</translation>
    </message>
    <message>
        <source>纵向排列</source>
        <translation>縱向排列</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>自由</source>
        <translation>自由</translation>
    </message>
    <message>
        <source>设置…</source>
        <translation>設定…</translation>
    </message>
    <message>
        <source>识别文字</source>
        <translation>辨識文字</translation>
    </message>
    <message>
        <source>识别文字并复制</source>
        <translation>辨識文字並拷貝</translation>
    </message>
    <message>
        <source>该快捷键已被使用，或被系统保留。</source>
        <translation>此快速鍵已被使用，或被系統保留。</translation>
    </message>
    <message>
        <source>超过 %@ 的尺寸上限，已存为 PNG</source>
        <translation>超過 %@ 的尺寸上限，已存為 PNG</translation>
    </message>
    <message>
        <source>跟随画面</source>
        <translation>跟隨畫面</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>退出 Mirvelta</source>
        <translation>結束 Mirvelta</translation>
    </message>
    <message>
        <source>选区太小，请框选大一些的区域  ·  esc 取消</source>
        <translation>選區太小，請框選大一些的區域  ·  esc 取消</translation>
    </message>
    <message>
        <source>选区太小，请重新框选滚动内容  ·  esc 取消</source>
        <translation>選區太小，請重新框選捲動內容  ·  esc 取消</translation>
    </message>
    <message>
        <source>选择截图保存位置</source>
        <translation>選擇截圖儲存位置</translation>
    </message>
    <message>
        <source>选用此文件夹</source>
        <translation>選用此資料夾</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>钉在屏幕上</source>
        <translation>釘在螢幕上</translation>
    </message>
    <message>
        <source>长截图 </source>
        <translation>長截圖 </translation>
    </message>
    <message>
        <source>长截图并保存</source>
        <translation>長截圖並儲存</translation>
    </message>
    <message>
        <source>长截图并复制</source>
        <translation>長截圖並拷貝</translation>
    </message>
</context>
</TS>
