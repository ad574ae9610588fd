<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hant" sourcelanguage="zh_CN">
<context>
    <name>Mirvelta</name>
    <message>
        <source>%@「%@」</source>
        <translation>%@「%@」</translation>
    </message>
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
        <source>%ld 行 · %ld 个字符</source>
        <translation>%ld 行 · %ld 個字元</translation>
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
        <source>、</source>
        <translation>、</translation>
    </message>
    <message>
        <source>「%@」</source>
        <translation>「%@」</translation>
    </message>
    <message>
        <source>「%@」改用 %@</source>
        <translation>「%@」改用 %@</translation>
    </message>
    <message>
        <source>与 %@ 冲突</source>
        <translation>與 %@ 衝突</translation>
    </message>
    <message>
        <source>中</source>
        <translation>中</translation>
    </message>
    <message>
        <source>以后的截图会直接保存到这个文件夹。</source>
        <translation>之後的截圖會直接儲存到這個資料夾。</translation>
    </message>
    <message>
        <source>保存为文件</source>
        <translation>儲存為檔案</translation>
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
        <source>保存至剪贴板</source>
        <translation>儲存至剪貼簿</translation>
    </message>
    <message>
        <source>修改过的文字还没有复制，关闭后会丢失。</source>
        <translation>修改過的文字還沒有拷貝，關閉後會遺失。</translation>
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
        <source>其他程序的全局快捷键</source>
        <translation>其他程式的全域快速鍵</translation>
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
        <source>今天</source>
        <translation>今天</translation>
    </message>
    <message>
        <source>昨天</source>
        <translation>昨天</translation>
    </message>
    <message>
        <source>清空全部 %ld 张截图历史？</source>
        <translation>清空全部 %ld 張截圖歷史？</translation>
    </message>
    <message>
        <source>收藏的截图也会删除，无法恢复。</source>
        <translation>收藏的截圖也會刪除，無法復原。</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>清空</translation>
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
        <source>只复制选中的文字（Ctrl+C）</source>
        <translation>只拷貝選取的文字（Ctrl+C）</translation>
    </message>
    <message>
        <source>可能与 %@ 冲突</source>
        <translation>可能與 %@ 衝突</translation>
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
        <source>复制全部</source>
        <translation>拷貝全部</translation>
    </message>
    <message>
        <source>复制全部文字并关闭窗口（Ctrl+Enter）</source>
        <translation>拷貝全部文字並關閉視窗（Ctrl+Enter）</translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation>拷貝到剪貼簿</translation>
    </message>
    <message>
        <source>复制并关闭</source>
        <translation>拷貝並關閉</translation>
    </message>
    <message>
        <source>复制所选</source>
        <translation>拷貝所選</translation>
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
        <source>已复制全部文字</source>
        <translation>已拷貝全部文字</translation>
    </message>
    <message>
        <source>已复制到剪贴板</source>
        <translation>已拷貝到剪貼板</translation>
    </message>
    <message>
        <source>已复制所选文字</source>
        <translation>已拷貝所選文字</translation>
    </message>
    <message>
        <source>已选 %ld 个字符</source>
        <translation>已選 %ld 個字元</translation>
    </message>
    <message>
        <source>带壳截图</source>
        <translation>帶殼截圖</translation>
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
        <source>「%@」%@</source>
        <translation>「%@」%@</translation>
    </message>
    <message>
        <source>按下时可能只有其中一个有反应。可以点按右侧按键换一个组合，或在桌面的键盘快捷键设置里关掉占用它的快捷键。</source>
        <translation>按下時可能只有其中一個有反應。可以點按右側按鍵換一個組合，或在桌面的鍵盤快速鍵設定裡關掉佔用它的快速鍵。</translation>
    </message>
    <message>
        <source>按下时可能只有其中一个有反应。可以点按右侧按键换一个组合，或在那个 App 的设置里改掉它的快捷键；如果已经改过，点按「忽略」。</source>
        <translation>按下時可能只有其中一個有反應。可以點按右側按鍵換一個組合，或在那個 App 的設定裡改掉它的快速鍵；如果已經改過，點按「忽略」。</translation>
    </message>
    <message>
        <source>改过但还没有复制的识别文字</source>
        <translation>改過但還沒有拷貝的辨識文字</translation>
    </message>
    <message>
        <source>放弃</source>
        <translation>放棄</translation>
    </message>
    <message>
        <source>放弃修改过的文字吗？</source>
        <translation>要放棄修改過的文字嗎？</translation>
    </message>
    <message>
        <source>有修改过的识别文字还没有复制，确定退出吗？</source>
        <translation>有修改過的辨識文字還沒有拷貝，確定要結束嗎？</translation>
    </message>
    <message>
        <source>识别出的文字</source>
        <translation>辨識出的文字</translation>
    </message>
    <message>
        <source>这些快捷键已被其他程序占用，暂不可用：%@</source>
        <translation>這些快捷鍵已被其他程式佔用，暫時無法使用：%@</translation>
    </message>
    <message>
        <source>快捷键已被占用：%@，可在设置中修改</source>
        <translation>快捷鍵已被佔用：%@，可在設定中修改</translation>
    </message>
    <message>
        <source>快捷键改成了更好按的两键组合：%@</source>
        <translation>快捷鍵改成了更好按的兩鍵組合：%@</translation>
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
        <source>截图背景</source>
        <translation>截圖背景</translation>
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
        <source>打码</source>
        <translation>打碼</translation>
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
        <source>按键 %@ 已被占用：%@，可在设置中修改</source>
        <translation>按鍵 %@ 已被佔用：%@，可在設定中修改</translation>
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
        <source>文本</source>
        <translation>文字</translation>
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
        <source>松手后保存到文件夹</source>
        <translation>放開後儲存到資料夾</translation>
    </message>
    <message>
        <source>松手后复制到剪贴板</source>
        <translation>放開後拷貝到剪貼簿</translation>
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
        <source>椭圆</source>
        <translation>橢圓</translation>
    </message>
    <message>
        <source>模糊程度：</source>
        <translation>模糊程度：</translation>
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
        <source>步骤标注</source>
        <translation>步驟標註</translation>
    </message>
    <message>
        <source>毛玻璃</source>
        <translation>毛玻璃</translation>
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
        <source>白色</source>
        <translation>白色</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>直線</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>空格</source>
        <translation>空格</translation>
    </message>
    <message>
        <source>箭头</source>
        <translation>箭頭</translation>
    </message>
    <message>
        <source>粗</source>
        <translation>粗</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>貼上</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>紅色</translation>
    </message>
    <message>
        <source>纯色</source>
        <translation>純色</translation>
    </message>
    <message>
        <source>纵向排列</source>
        <translation>縱向排列</translation>
    </message>
    <message>
        <source>细</source>
        <translation>細</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>綠色</translation>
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
        <source>蓝色</source>
        <translation>藍色</translation>
    </message>
    <message>
        <source>设置…</source>
        <translation>設定…</translation>
    </message>
    <message>
        <source>设置文件无法读取，已移到 %@，现使用默认设置</source>
        <translation>設定檔無法讀取，已移到 %@，現使用預設設定</translation>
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
        <source>请至少使用 Ctrl、Alt 或 Super 中的一个修饰键。</source>
        <translation>請至少使用 Ctrl、Alt 或 Super 中的一個修飾鍵。</translation>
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
        <source>这个组合键已用于 Mirvelta 的另一项操作。</source>
        <translation>這個組合鍵已用於 Mirvelta 的另一項操作。</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>退出 Mirvelta</source>
        <translation>結束 Mirvelta</translation>
    </message>
    <message>
        <source>退出会丢失下面这些内容，确定退出吗？</source>
        <translation>結束會遺失以下內容，確定要結束嗎？</translation>
    </message>
    <message>
        <source>退出后这些修改会丢失。</source>
        <translation>結束後這些修改會遺失。</translation>
    </message>
    <message>
        <source>选区太小，无法长截图</source>
        <translation>選取範圍太小，無法長截圖</translation>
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
        <source>部分默认快捷键已被占用。可点按对应按键重新设置。</source>
        <translation>部分預設快捷鍵已被佔用。可點按對應按鍵重新設定。</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>钉图</source>
        <translation>釘圖</translation>
    </message>
    <message>
        <source>钉在屏幕上</source>
        <translation>釘在螢幕上</translation>
    </message>
    <message>
        <source>铅笔</source>
        <translation>鉛筆</translation>
    </message>
    <message>
        <source>长截图</source>
        <translation>長截圖</translation>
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
    <message>
        <source>马赛克</source>
        <translation>馬賽克</translation>
    </message>
    <message>
        <source>马赛克块大小：</source>
        <translation>馬賽克塊大小：</translation>
    </message>
    <message>
        <source>高亮</source>
        <translation>高亮</translation>
    </message>
    <message>
        <source>黄色</source>
        <translation>黃色</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>黑色</translation>
    </message>
    <message>
        <source>，</source>
        <translation>，</translation>
    </message>
    <message>
        <source>Mirvelta 需要 X11 会话：Wayland 会话里只能看到空白画面。请注销，在登录界面选择 X11（Xorg）会话。</source>
        <translation>Mirvelta 需要 X11 工作階段：在 Wayland 工作階段中只能看到空白畫面。請登出，並在登入畫面選擇 X11（Xorg）工作階段。</translation>
    </message>
    <message>
        <source>截图编辑区域</source>
        <translation>截圖編輯區域</translation>
    </message>
    <message>
        <source>标注文字</source>
        <translation>標註文字</translation>
    </message>
    <message>
        <source>步骤说明（可选）</source>
        <translation>步驟說明（可選）</translation>
    </message>
    <message>
        <source>输入说明后按 ↩；不需要说明时，直接点别处或按 Esc</source>
        <translation>輸入說明後按 ↩；不需要說明時，直接點別處或按 Esc</translation>
    </message>
    <message>
        <source>添加说明（可选）</source>
        <translation>新增說明（可選）</translation>
    </message>
    <message>
        <source>打码样式：</source>
        <translation>遮蓋樣式：</translation>
    </message>
    <message>
        <source>粗细：</source>
        <translation>粗細：</translation>
    </message>
    <message>
        <source>颜色：</source>
        <translation>顏色：</translation>
    </message>
    <message>
        <source>已有标注，右键不会丢弃；按 Esc 放弃截图</source>
        <translation>已有標註，右鍵不會捨棄；按 Esc 放棄截圖</translation>
    </message>
    <message>
        <source>截图编辑工具</source>
        <translation>截圖編輯工具</translation>
    </message>
    <message>
        <source>已选</source>
        <translation>已選</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>自訂</translation>
    </message>
    <message>
        <source>MacBook Air 13 英寸</source>
        <translation>MacBook Air 13 吋</translation>
    </message>
    <message>
        <source>MacBook Air 15 英寸</source>
        <translation>MacBook Air 15 吋</translation>
    </message>
    <message>
        <source>MacBook Pro 14 英寸</source>
        <translation>MacBook Pro 14 吋</translation>
    </message>
    <message>
        <source>MacBook Pro 16 英寸</source>
        <translation>MacBook Pro 16 吋</translation>
    </message>
    <message>
        <source>MacBook Pro 14 英寸（PROLED XDR）</source>
        <translation>MacBook Pro 14 吋（PROLED XDR）</translation>
    </message>
    <message>
        <source>MacBook Pro 16 英寸（PROLED XDR）</source>
        <translation>MacBook Pro 16 吋（PROLED XDR）</translation>
    </message>
    <message>
        <source>MacBook Air 13 英寸（无刘海）</source>
        <translation>MacBook Air 13 吋（無瀏海）</translation>
    </message>
    <message>
        <source>MacBook Pro 13 英寸（无刘海）</source>
        <translation>MacBook Pro 13 吋（無瀏海）</translation>
    </message>
    <message>
        <source>（无刘海）</source>
        <translation>（無瀏海）</translation>
    </message>
    <message>
        <source>%@（%@）</source>
        <translation>%@（%@）</translation>
    </message>
    <message>
        <source>%@（按屏幕识别）</source>
        <translation>%@（依螢幕辨識）</translation>
    </message>
    <message>
        <source>未检测到 MacBook，使用 MacBook Pro 14 英寸</source>
        <translation>未偵測到 MacBook，使用 MacBook Pro 14 吋</translation>
    </message>
    <message>
        <source>浅灰</source>
        <translation>淺灰</translation>
    </message>
    <message>
        <source>米白</source>
        <translation>米白</translation>
    </message>
    <message>
        <source>薄荷</source>
        <translation>薄荷</translation>
    </message>
    <message>
        <source>天蓝</source>
        <translation>天藍</translation>
    </message>
    <message>
        <source>薰衣草</source>
        <translation>薰衣草</translation>
    </message>
    <message>
        <source>蜜桃</source>
        <translation>蜜桃</translation>
    </message>
    <message>
        <source>石墨</source>
        <translation>石墨</translation>
    </message>
    <message>
        <source>晴空薄云</source>
        <translation>晴空薄雲</translation>
    </message>
    <message>
        <source>金色云团</source>
        <translation>金色雲團</translation>
    </message>
    <message>
        <source>暖光虚影</source>
        <translation>暖光虛影</translation>
    </message>
    <message>
        <source>流光</source>
        <translation>流光</translation>
    </message>
    <message>
        <source>橙色光晕</source>
        <translation>橙色光暈</translation>
    </message>
    <message>
        <source>蜜桃渐变</source>
        <translation>蜜桃漸層</translation>
    </message>
    <message>
        <source>油画天空</source>
        <translation>油畫天空</translation>
    </message>
    <message>
        <source>云顶</source>
        <translation>雲頂</translation>
    </message>
    <message>
        <source>粉紫云</source>
        <translation>粉紫雲</translation>
    </message>
    <message>
        <source>孤云</source>
        <translation>孤雲</translation>
    </message>
    <message>
        <source>晴空</source>
        <translation>晴空</translation>
    </message>
    <message>
        <source>暮光</source>
        <translation>暮光</translation>
    </message>
    <message>
        <source>雾紫</source>
        <translation>霧紫</translation>
    </message>
    <message>
        <source>暖沙</source>
        <translation>暖沙</translation>
    </message>
    <message>
        <source>银色</source>
        <translation>銀色</translation>
    </message>
    <message>
        <source>深空黑色</source>
        <translation>太空黑色</translation>
    </message>
    <message>
        <source>午夜色</source>
        <translation>午夜色</translation>
    </message>
    <message>
        <source>星光色</source>
        <translation>星光色</translation>
    </message>
    <message>
        <source>天蓝色</source>
        <translation>天藍色</translation>
    </message>
    <message>
        <source>原始</source>
        <translation>原始</translation>
    </message>
    <message>
        <source>视频导出失败，请重试。</source>
        <translation>影片匯出失敗，請重試。</translation>
    </message>
    <message>
        <source>无法写入录屏文件，请确认磁盘空间足够后重试。</source>
        <translation>無法寫入錄影檔案，請確認磁碟空間足夠後重試。</translation>
    </message>
    <message>
        <source>录制时间太短，没有生成视频。</source>
        <translation>錄製時間太短，沒有產生影片。</translation>
    </message>
    <message>
        <source>没有录到画面，请确认要录的内容在屏幕上可见后再试。</source>
        <translation>沒有錄到畫面，請確認要錄製的內容在螢幕上可見後再試。</translation>
    </message>
    <message>
        <source>无法设置登录时启动：%@</source>
        <translation>無法設定登入時啟動：%@</translation>
    </message>
    <message>
        <source>为当前用户安装 Mirvelta？</source>
        <translation>為目前使用者安裝 Mirvelta？</translation>
    </message>
    <message>
        <source>安装后可以从应用菜单打开 Mirvelta，也能设为登录时启动。装好后会自动重新打开。</source>
        <translation>安裝後可以從應用程式選單打開 Mirvelta，也能設為登入時啟動。裝好後會自動重新打開。</translation>
    </message>
    <message>
        <source>安装</source>
        <translation>安裝</translation>
    </message>
    <message>
        <source>不安装</source>
        <translation>不安裝</translation>
    </message>
    <message>
        <source>没能安装 Mirvelta</source>
        <translation>沒能安裝 Mirvelta</translation>
    </message>
    <message>
        <source>请把 Mirvelta 复制到 %@ 再从那里打开。（%@）</source>
        <translation>請把 Mirvelta 複製到 %@ 再從那裡打開。（%@）</translation>
    </message>
    <message>
        <source>这张截图已经找不到了</source>
        <translation>這張截圖已經找不到了</translation>
    </message>
    <message>
        <source>点按复制，按住 Alt 点按钉在屏幕上</source>
        <translation>點按複製，按住 Alt 點按釘在螢幕上</translation>
    </message>
    <message>
        <source>钉住：%@</source>
        <translation>釘住：%@</translation>
    </message>
    <message>
        <source>截图历史已关闭，可在设置中打开</source>
        <translation>截圖歷史已關閉，可在設定中打開</translation>
    </message>
    <message>
        <source>还没有截图</source>
        <translation>還沒有截圖</translation>
    </message>
    <message>
        <source>显示全部…</source>
        <translation>顯示全部…</translation>
    </message>
    <message>
        <source>原来的保存位置“%@”已不存在，请重新选择文件夹。</source>
        <translation>原來的儲存位置「%@」已不存在，請重新選擇資料夾。</translation>
    </message>
    <message>
        <source>原来的保存位置“%@”不是文件夹，请重新选择文件夹。</source>
        <translation>原來的儲存位置「%@」不是資料夾，請重新選擇資料夾。</translation>
    </message>
    <message>
        <source>原来的保存位置“%@”在回收站里，请重新选择文件夹。</source>
        <translation>原來的儲存位置「%@」在垃圾桶裡，請重新選擇資料夾。</translation>
    </message>
    <message>
        <source>原来的保存位置“%@”无法写入，请重新选择文件夹。</source>
        <translation>原來的儲存位置「%@」無法寫入，請重新選擇資料夾。</translation>
    </message>
    <message>
        <source>正在截图或选择文件夹，稍后再另存</source>
        <translation>正在截圖或選擇資料夾，稍後再另存</translation>
    </message>
    <message>
        <source>拖动移动 · 滚动或拖动四角缩放 · 双击关闭 · 点一下后可按 Esc 关闭、Ctrl+C 拷贝 · 右键更多</source>
        <translation>拖動移動 · 捲動或拖動四角縮放 · 按兩下關閉 · 點一下後可按 Esc 關閉、Ctrl+C 拷貝 · 右鍵更多</translation>
    </message>
    <message>
        <source>保存并关闭</source>
        <translation>儲存並關閉</translation>
    </message>
    <message>
        <source>恢复原始大小</source>
        <translation>恢復原始大小</translation>
    </message>
    <message>
        <source>横向整理钉图</source>
        <translation>橫向整理釘圖</translation>
    </message>
    <message>
        <source>纵向整理钉图</source>
        <translation>縱向整理釘圖</translation>
    </message>
    <message>
        <source>关闭钉图</source>
        <translation>關閉釘圖</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>选择用作截图背景的图片</source>
        <translation>選擇用作截圖背景的圖片</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>匯入</translation>
    </message>
    <message>
        <source>选择屏幕区域透明的设备外框图片（PNG），例如 Apple 官方的产品外框</source>
        <translation>選擇螢幕區域透明的裝置外框圖片（PNG），例如 Apple 官方的產品外框</translation>
    </message>
    <message>
        <source>这些文件不是可用的图片</source>
        <translation>這些檔案不是可用的圖片</translation>
    </message>
    <message>
        <source>没有找到透明的屏幕区域</source>
        <translation>沒有找到透明的螢幕區域</translation>
    </message>
    <message>
        <source>

外框图片的屏幕部分需要是透明的（PNG），Mirvelta 会把截图放进这块区域。</source>
        <translation>

外框圖片的螢幕部分需要是透明的（PNG），Mirvelta 會把截圖放進這塊區域。</translation>
    </message>
    <message>
        <source>已拷贝 MCP 配置，粘贴到 AI Agent 的 MCP 设置里即可</source>
        <translation>已拷貝 MCP 設定，貼到 AI Agent 的 MCP 設定裡即可</translation>
    </message>
    <message>
        <source>没有识别到文字</source>
        <translation>沒有辨識到文字</translation>
    </message>
    <message>
        <source>已复制识别出的 %ld 行文字</source>
        <translation>已拷貝辨識出的 %ld 行文字</translation>
    </message>
    <message>
        <source>正在录屏，确定退出吗？</source>
        <translation>正在錄影，確定退出嗎？</translation>
    </message>
    <message>
        <source>退出后这次录制的内容会丢失。</source>
        <translation>退出後這次錄製的內容會遺失。</translation>
    </message>
    <message>
        <source>正在录制的录屏</source>
        <translation>正在錄製的錄影</translation>
    </message>
    <message>
        <source>录屏正在导出，确定退出吗？</source>
        <translation>錄影正在匯出，確定退出嗎？</translation>
    </message>
    <message>
        <source>退出会中止导出，没有导出的录屏会被删除。</source>
        <translation>退出會中止匯出，沒有匯出的錄影會被刪除。</translation>
    </message>
    <message>
        <source>正在导出的录屏</source>
        <translation>正在匯出的錄影</translation>
    </message>
    <message>
        <source>有一段录屏还没有导出</source>
        <translation>有一段錄影還沒有匯出</translation>
    </message>
    <message>
        <source>有 %ld 段录屏还没有导出</source>
        <translation>有 %ld 段錄影還沒有匯出</translation>
    </message>
    <message>
        <source>退出后没有导出的录屏会被删除。</source>
        <translation>退出後沒有匯出的錄影會被刪除。</translation>
    </message>
    <message>
        <source>%ld 段没有导出的录屏</source>
        <translation>%ld 段沒有匯出的錄影</translation>
    </message>
    <message>
        <source>有截图的标注还没有保存，确定退出吗？</source>
        <translation>有截圖的標註還沒有儲存，確定退出嗎？</translation>
    </message>
    <message>
        <source>这些标注还没有拷贝、保存或钉住，退出后会丢失。</source>
        <translation>這些標註還沒有拷貝、儲存或釘住，退出後會遺失。</translation>
    </message>
    <message>
        <source>截图上还没有保存的标注</source>
        <translation>截圖上還沒有儲存的標註</translation>
    </message>
    <message>
        <source>准备取景…</source>
        <translation>準備取景…</translation>
    </message>
    <message>
        <source>开</source>
        <translation>開</translation>
    </message>
    <message>
        <source>关</source>
        <translation>關</translation>
    </message>
    <message>
        <source>长截图预览</source>
        <translation>長截圖預覽</translation>
    </message>
    <message>
        <source>向下滚动 · 不随页面滚动的侧栏不会拼进长图</source>
        <translation>向下捲動 · 不隨頁面捲動的側欄不會拼進長圖</translation>
    </message>
    <message>
        <source>向下滚动，完成后点右侧按钮</source>
        <translation>向下捲動，完成後點右側按鈕</translation>
    </message>
    <message>
        <source>向下滚动 · 框内仍可点击</source>
        <translation>向下捲動 · 框內仍可點擊</translation>
    </message>
    <message>
        <source>已达长度上限，可输出当前长图</source>
        <translation>已達長度上限，可輸出目前長圖</translation>
    </message>
    <message>
        <source>向下滚回进度处，可继续拼接</source>
        <translation>向下捲回進度處，可繼續拼接</translation>
    </message>
    <message>
        <source>画面未接上，请往回滚一点</source>
        <translation>畫面未接上，請往回捲一點</translation>
    </message>
    <message>
        <source>框内仍可点击：鼠标按键被其他程序占用</source>
        <translation>框內仍可點擊：滑鼠按鍵被其他程式佔用</translation>
    </message>
    <message>
        <source>编辑台</source>
        <translation>編輯台</translation>
    </message>
    <message>
        <source>放弃这张截图的标注吗？</source>
        <translation>放棄這張截圖的標註嗎？</translation>
    </message>
    <message>
        <source>这些标注还没有拷贝、保存或钉住，关闭后会丢失。</source>
        <translation>這些標註還沒有拷貝、儲存或釘住，關閉後會遺失。</translation>
    </message>
    <message>
        <source>拷贝并关闭</source>
        <translation>拷貝並關閉</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>選擇</translation>
    </message>
    <message>
        <source>选择（Esc）</source>
        <translation>選擇（Esc）</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>尺寸</translation>
    </message>
    <message>
        <source>（%@）</source>
        <translation>（%@）</translation>
    </message>
    <message>
        <source>添加图片</source>
        <translation>加入圖片</translation>
    </message>
    <message>
        <source>添加背景图片</source>
        <translation>加入背景圖片</translation>
    </message>
    <message>
        <source>截图编辑时，按 B 切换截图背景，按 F 切换带壳截图；按键可在「截图编辑」里修改。拷贝、保存和另存为会应用这些效果，长截图仅应用截图背景，钉图和识别文字保持原样。</source>
        <translation>截圖編輯時，按 B 切換截圖背景，按 F 切換帶殼截圖；按鍵可在「截圖編輯」裡修改。拷貝、儲存和另存新檔會套用這些效果，長截圖僅套用截圖背景，釘圖和辨識文字保持原樣。</translation>
    </message>
    <message>
        <source>效果预览</source>
        <translation>效果預覽</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>圖片</translation>
    </message>
    <message>
        <source>背景类型</source>
        <translation>背景類型</translation>
    </message>
    <message>
        <source>边距</source>
        <translation>邊距</translation>
    </message>
    <message>
        <source>小</source>
        <translation>小</translation>
    </message>
    <message>
        <source>大</source>
        <translation>大</translation>
    </message>
    <message>
        <source>外壳</source>
        <translation>外殼</translation>
    </message>
    <message>
        <source>导入…</source>
        <translation>匯入…</translation>
    </message>
    <message>
        <source>移除这个外框</source>
        <translation>移除這個外框</translation>
    </message>
    <message>
        <source>移除外框</source>
        <translation>移除外框</translation>
    </message>
    <message>
        <source>机型</source>
        <translation>機型</translation>
    </message>
    <message>
        <source>自动识别</source>
        <translation>自動辨識</translation>
    </message>
    <message>
        <source>当前识别</source>
        <translation>目前辨識</translation>
    </message>
    <message>
        <source>外壳颜色</source>
        <translation>外殼顏色</translation>
    </message>
    <message>
        <source>删除这张背景</source>
        <translation>刪除這張背景</translation>
    </message>
    <message>
        <source>内置外壳</source>
        <translation>內建外殼</translation>
    </message>
    <message>
        <source>允许命令行和 AI Agent 使用 Mirvelta</source>
        <translation>允許命令列和 AI Agent 使用 Mirvelta</translation>
    </message>
    <message>
        <source>命令行工具</source>
        <translation>命令列工具</translation>
    </message>
    <message>
        <source>拷贝配置</source>
        <translation>拷貝設定</translation>
    </message>
    <message>
        <source>让 Claude、Cursor 等 AI Agent 直接截图和识别文字</source>
        <translation>讓 Claude、Cursor 等 AI Agent 直接截圖和辨識文字</translation>
    </message>
    <message>
        <source>开启后，这台电脑上的命令行工具和 AI Agent 可以直接让 Mirvelta 截图、识别屏幕上的文字，不会每次询问。只在你信任这些工具时开启。</source>
        <translation>開啟後，這台電腦上的命令列工具和 AI Agent 可以直接讓 Mirvelta 截圖、辨識螢幕上的文字，不會每次詢問。只在你信任這些工具時開啟。</translation>
    </message>
    <message>
        <source>例如</source>
        <translation>例如</translation>
    </message>
    <message>
        <source>已安装，可在终端里使用 mirvelta 命令</source>
        <translation>已安裝，可在終端機裡使用 mirvelta 指令</translation>
    </message>
    <message>
        <source>安装后可在终端里使用 mirvelta 命令</source>
        <translation>安裝後可在終端機裡使用 mirvelta 指令</translation>
    </message>
    <message>
        <source>重新安装…</source>
        <translation>重新安裝…</translation>
    </message>
    <message>
        <source>安装…</source>
        <translation>安裝…</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>回復預設</translation>
    </message>
    <message>
        <source>恢复截图编辑时的单键快捷键</source>
        <translation>回復截圖編輯時的單鍵快速鍵</translation>
    </message>
    <message>
        <source>截图编辑快捷键</source>
        <translation>截圖編輯快速鍵</translation>
    </message>
    <message>
        <source>框选截图后按这些键即可切换工具或完成截图，无需按修饰键。若选择的按键已被占用，两项会互换。画图时按住 Shift 可画正方形、正圆或 45° 线条；输入文字时按 Alt+Enter 换行。</source>
        <translation>框選截圖後按這些鍵即可切換工具或完成截圖，無需按修飾鍵。若選擇的按鍵已被佔用，兩項會互換。畫圖時按住 Shift 可畫正方形、正圓或 45° 線條；輸入文字時按 Alt+Enter 換行。</translation>
    </message>
    <message>
        <source>%@快捷键</source>
        <translation>%@快速鍵</translation>
    </message>
    <message>
        <source>%@快捷键 %@</source>
        <translation>%@快速鍵 %@</translation>
    </message>
    <message>
        <source>截图和长截图存为 PNG：无损，文字最清晰，文件较大。</source>
        <translation>截圖和長截圖存為 PNG：無損，文字最清晰，檔案較大。</translation>
    </message>
    <message>
        <source>截图和长截图存为 JPG：文件较小，透明的地方会变成白色。</source>
        <translation>截圖和長截圖存為 JPG：檔案較小，透明的地方會變成白色。</translation>
    </message>
    <message>
        <source>截图和长截图存为 WebP：文件最小，保留透明，画质接近原图。</source>
        <translation>截圖和長截圖存為 WebP：檔案最小，保留透明，畫質接近原圖。</translation>
    </message>
    <message>
        <source>开机时自动启动</source>
        <translation>開機時自動啟動</translation>
    </message>
    <message>
        <source>截图时播放快门声</source>
        <translation>截圖時播放快門聲</translation>
    </message>
    <message>
        <source>框选时冻结画面</source>
        <translation>框選時凍結畫面</translation>
    </message>
    <message>
        <source>可以截到菜单、悬停提示等一碰就消失的内容。</source>
        <translation>可以截到選單、懸停提示等一碰就消失的內容。</translation>
    </message>
    <message>
        <source>在系统托盘显示图标</source>
        <translation>在系統匣顯示圖示</translation>
    </message>
    <message>
        <source>隐藏后快捷键照常可用；再次打开 Mirvelta 即可回到设置。</source>
        <translation>隱藏後快速鍵照常可用；再次打開 Mirvelta 即可回到設定。</translation>
    </message>
    <message>
        <source>在任务栏显示图标</source>
        <translation>在工作列顯示圖示</translation>
    </message>
    <message>
        <source>打开设置等窗口时显示在任务栏中；关闭后这些窗口不出现在任务栏里。</source>
        <translation>打開設定等視窗時顯示在工作列中；關閉後這些視窗不出現在工作列裡。</translation>
    </message>
    <message>
        <source>识别文字后打开编辑窗口</source>
        <translation>辨識文字後打開編輯視窗</translation>
    </message>
    <message>
        <source>可以先修改识别出的文字，再复制全部或其中一部分。关闭时，识别出的文字直接复制到剪贴板。</source>
        <translation>可以先修改辨識出的文字，再拷貝全部或其中一部分。關閉時，辨識出的文字直接拷貝到剪貼簿。</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>自动检查更新</source>
        <translation>自動檢查更新</translation>
    </message>
    <message>
        <source>自动下载并安装更新</source>
        <translation>自動下載並安裝更新</translation>
    </message>
    <message>
        <source>新版本在后台下载，退出 Mirvelta 时安装。</source>
        <translation>新版本在背景下載，結束 Mirvelta 時安裝。</translation>
    </message>
    <message>
        <source>记录截图历史</source>
        <translation>記錄截圖歷史</translation>
    </message>
    <message>
        <source>保留时间</source>
        <translation>保留時間</translation>
    </message>
    <message>
        <source>%ld 天</source>
        <translation>%ld 天</translation>
    </message>
    <message>
        <source>最多保留 %ld 张，收藏的截图不会自动清除。</source>
        <translation>最多保留 %ld 張，收藏的截圖不會自動清除。</translation>
    </message>
    <message>
        <source>清空历史…</source>
        <translation>清空歷史…</translation>
    </message>
    <message>
        <source>选择文件夹…</source>
        <translation>選擇資料夾…</translation>
    </message>
    <message>
        <source>文件格式</source>
        <translation>檔案格式</translation>
    </message>
    <message>
        <source>保存位置与格式</source>
        <translation>儲存位置與格式</translation>
    </message>
    <message>
        <source>启用权限…</source>
        <translation>啟用權限…</translation>
    </message>
    <message>
        <source>长截图锁定无需授权</source>
        <translation>長截圖鎖定無需授權</translation>
    </message>
    <message>
        <source>长截图时锁定框内内容，只能滚动，不会误点。</source>
        <translation>長截圖時鎖定框內內容，只能捲動，不會誤點。</translation>
    </message>
    <message>
        <source>登录后在后台运行，快捷键随时可用。</source>
        <translation>登入後在背景執行，快速鍵隨時可用。</translation>
    </message>
    <message>
        <source>只有安装好的 Mirvelta（软件包，或 ~/.local 里的）才能开机启动。</source>
        <translation>只有安裝好的 Mirvelta（套件，或 ~/.local 裡的）才能開機啟動。</translation>
    </message>
    <message>
        <source>当前版本 %@</source>
        <translation>目前版本 %@</translation>
    </message>
    <message>
        <source>复制、保存或钉住的截图会留在这台电脑上，按 %@ 或从托盘菜单找回。</source>
        <translation>拷貝、儲存或釘住的截圖會留在這台電腦上，按 %@ 或從系統匣選單找回。</translation>
    </message>
    <message>
        <source>已保存 %ld 张</source>
        <translation>已儲存 %ld 張</translation>
    </message>
    <message>
        <source>尚未选择文件夹</source>
        <translation>尚未選擇資料夾</translation>
    </message>
    <message>
        <source>首次保存时选择文件夹</source>
        <translation>首次儲存時選擇資料夾</translation>
    </message>
    <message>
        <source>可以截取屏幕</source>
        <translation>可以擷取螢幕</translation>
    </message>
    <message>
        <source>截图需要 X11 会话</source>
        <translation>截圖需要 X11 工作階段</translation>
    </message>
    <message>
        <source>截图、长截图和录屏都需要。</source>
        <translation>截圖、長截圖和錄影都需要。</translation>
    </message>
    <message>
        <source>删除 %ld 张更早的截图？</source>
        <translation>刪除 %ld 張更早的截圖？</translation>
    </message>
    <message>
        <source>保留时间改为「%@」后，更早的截图会立即删除（收藏的除外），无法恢复。</source>
        <translation>保留時間改為「%@」後，更早的截圖會立即刪除（收藏的除外），無法復原。</translation>
    </message>
    <message>
        <source>删除并修改</source>
        <translation>刪除並修改</translation>
    </message>
    <message>
        <source>无法在 %@ 创建 mirvelta 命令的链接。</source>
        <translation>無法在 %@ 建立 mirvelta 指令的連結。</translation>
    </message>
    <message>
        <source>可以在终端里运行：%@</source>
        <translation>可以在終端機裡執行：%@</translation>
    </message>
    <message>
        <source>通用</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>快速鍵</translation>
    </message>
    <message>
        <source>截图编辑</source>
        <translation>截圖編輯</translation>
    </message>
    <message>
        <source>美化</source>
        <translation>美化</translation>
    </message>
    <message>
        <source>命令行与 AI</source>
        <translation>命令列與 AI</translation>
    </message>
    <message>
        <source>Mirvelta 设置</source>
        <translation>Mirvelta 設定</translation>
    </message>
    <message>
        <source>恢复所有截图快捷键</source>
        <translation>回復所有截圖快速鍵</translation>
    </message>
    <message>
        <source>忽略</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>不再提示和这些 App 的冲突，直到你改了这个快捷键</source>
        <translation>不再提示和這些 App 的衝突，直到你改了這個快速鍵</translation>
    </message>
    <message>
        <source>此快捷键当前不可用</source>
        <translation>此快速鍵目前無法使用</translation>
    </message>
    <message>
        <source>快捷键不可用</source>
        <translation>快速鍵無法使用</translation>
    </message>
    <message>
        <source>全局快捷键</source>
        <translation>全域快速鍵</translation>
    </message>
    <message>
        <source>按下组合键…</source>
        <translation>按下組合鍵…</translation>
    </message>
    <message>
        <source>标出的快捷键和别的快捷键用了同样的按键，按下时可能没反应。点按右侧按键可换一个组合。</source>
        <translation>標出的快速鍵和別的快速鍵用了同樣的按鍵，按下時可能沒反應。點按右側按鍵可換一個組合。</translation>
    </message>
    <message>
        <source>点按右侧按键即可修改。设置时按 Esc 取消。</source>
        <translation>點按右側按鍵即可修改。設定時按 Esc 取消。</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Mirvelta 已是最新版本</source>
        <translation>Mirvelta 已是最新版本</translation>
    </message>
    <message>
        <source>Mirvelta %@ 可以更新，在设置里点“检查更新…”即可下载</source>
        <translation>Mirvelta %@ 可以更新，在設定裡點「檢查更新…」即可下載</translation>
    </message>
    <message>
        <source>Mirvelta %@ 已下载，退出时安装</source>
        <translation>Mirvelta %@ 已下載，結束時安裝</translation>
    </message>
    <message>
        <source>Mirvelta %@ 已下载</source>
        <translation>Mirvelta %@ 已下載</translation>
    </message>
    <message>
        <source>新版本将在退出 Mirvelta 时安装，也可以现在重新打开。</source>
        <translation>新版本將在結束 Mirvelta 時安裝，也可以現在重新開啟。</translation>
    </message>
    <message>
        <source>现在重新打开</source>
        <translation>現在重新開啟</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>稍後</translation>
    </message>
    <message>
        <source>没能检查更新：%@</source>
        <translation>沒能檢查更新：%@</translation>
    </message>
    <message>
        <source>这一段的倍数（跟随整体）</source>
        <translation>這一段的倍數（跟隨整體）</translation>
    </message>
    <message>
        <source>这一段的倍数</source>
        <translation>這一段的倍數</translation>
    </message>
    <message>
        <source>恢复这段缩放</source>
        <translation>恢復這段縮放</translation>
    </message>
    <message>
        <source>删除这段缩放</source>
        <translation>刪除這段縮放</translation>
    </message>
    <message>
        <source>放大的位置</source>
        <translation>放大的位置</translation>
    </message>
    <message>
        <source>横向 %ld%%，纵向 %ld%%</source>
        <translation>橫向 %ld%%，縱向 %ld%%</translation>
    </message>
    <message>
        <source>已删除</source>
        <translation>已刪除</translation>
    </message>
    <message>
        <source>已关闭</source>
        <translation>已關閉</translation>
    </message>
    <message>
        <source>时间线</source>
        <translation>時間軸</translation>
    </message>
    <message>
        <source>拖动修剪视频开头</source>
        <translation>拖動修剪影片開頭</translation>
    </message>
    <message>
        <source>拖动修剪视频结尾</source>
        <translation>拖動修剪影片結尾</translation>
    </message>
    <message>
        <source>拖动调整放大开始的时间</source>
        <translation>拖動調整放大開始的時間</translation>
    </message>
    <message>
        <source>拖动调整开始缩回的时间</source>
        <translation>拖動調整開始縮回的時間</translation>
    </message>
    <message>
        <source>手动添加的缩放：拖动移动，拖动两端调整时长</source>
        <translation>手動加入的縮放：拖動移動，拖動兩端調整時長</translation>
    </message>
    <message>
        <source>点击产生的缩放：拖动移动，拖动两端调整时长</source>
        <translation>點按產生的縮放：拖動移動，拖動兩端調整時長</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>影片</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>縮放</translation>
    </message>
    <message>
        <source>视频  </source>
        <translation>影片  </translation>
    </message>
    <message>
        <source>添加缩放</source>
        <translation>加入縮放</translation>
    </message>
    <message>
        <source>导出录屏</source>
        <translation>匯出螢幕錄影</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>录屏导出失败</source>
        <translation>螢幕錄影匯出失敗</translation>
    </message>
    <message>
        <source>录屏 </source>
        <translation>螢幕錄影 </translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>顏色</translation>
    </message>
    <message>
        <source>背景图</source>
        <translation>背景圖</translation>
    </message>
    <message>
        <source>系统壁纸</source>
        <translation>系統桌布</translation>
    </message>
    <message>
        <source>无背景</source>
        <translation>無背景</translation>
    </message>
    <message>
        <source>%@ 像素</source>
        <translation>%@ 像素</translation>
    </message>
    <message>
        <source>%@（像素）</source>
        <translation>%@（像素）</translation>
    </message>
    <message>
        <source>4:5 竖版</source>
        <translation>4:5 直式</translation>
    </message>
    <message>
        <source>9:16 竖屏</source>
        <translation>9:16 直屏</translation>
    </message>
    <message>
        <source>上边距</source>
        <translation>上邊距</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>保存当前尺寸（%@）</source>
        <translation>儲存目前尺寸（%@）</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>停止录制</source>
        <translation>停止錄製</translation>
    </message>
    <message>
        <source>准备中…</source>
        <translation>準備中…</translation>
    </message>
    <message>
        <source>取消录屏（esc）</source>
        <translation>取消錄影（esc）</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>寬度</translation>
    </message>
    <message>
        <source>左边距</source>
        <translation>左邊距</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>已儲存</translation>
    </message>
    <message>
        <source>常用尺寸</source>
        <translation>常用尺寸</translation>
    </message>
    <message>
        <source>开始录制</source>
        <translation>開始錄製</translation>
    </message>
    <message>
        <source>录制</source>
        <translation>錄製</translation>
    </message>
    <message>
        <source>录制区域</source>
        <translation>錄製區域</translation>
    </message>
    <message>
        <source>录制系统声音：关</source>
        <translation>錄製系統聲音：關</translation>
    </message>
    <message>
        <source>录制系统声音：开</source>
        <translation>錄製系統聲音：開</translation>
    </message>
    <message>
        <source>录制麦克风：关</source>
        <translation>錄製麥克風：關</translation>
    </message>
    <message>
        <source>录制麦克风：开</source>
        <translation>錄製麥克風：開</translation>
    </message>
    <message>
        <source>录屏暂存在临时文件夹，下次启动时可以再打开</source>
        <translation>錄影暫存在暫存檔案夾，下次啟動時可以再打開</translation>
    </message>
    <message>
        <source>录屏已中断，保留了已录制的部分</source>
        <translation>錄影已中斷，保留了已錄製的部分</translation>
    </message>
    <message>
        <source>上次有一段录屏没有导出</source>
        <translation>上次有一段錄影沒有匯出</translation>
    </message>
    <message>
        <source>上次有 %ld 段录屏没有导出</source>
        <translation>上次有 %ld 段錄影沒有匯出</translation>
    </message>
    <message>
        <source>可以在录屏编辑器中打开它，或者放弃它。</source>
        <translation>可以在錄影編輯器中打開它，或者放棄它。</translation>
    </message>
    <message>
        <source>可以在录屏编辑器中打开它们，或者放弃它们。</source>
        <translation>可以在錄影編輯器中打開它們，或者放棄它們。</translation>
    </message>
    <message>
        <source>在录屏编辑器中打开</source>
        <translation>在錄影編輯器中打開</translation>
    </message>
    <message>
        <source>录屏已保存到「%@」</source>
        <translation>錄影已儲存到「%@」</translation>
    </message>
    <message>
        <source>放弃录制</source>
        <translation>放棄錄製</translation>
    </message>
    <message>
        <source>放弃这次录制</source>
        <translation>放棄這次錄製</translation>
    </message>
    <message>
        <source>方形</source>
        <translation>方形</translation>
    </message>
    <message>
        <source>正在完成…</source>
        <translation>正在完成…</translation>
    </message>
    <message>
        <source>无法录制系统声音和麦克风，这次只录画面</source>
        <translation>無法錄製系統聲音和麥克風，這次只錄畫面</translation>
    </message>
    <message>
        <source>无法录制系统声音，这次不录系统声音</source>
        <translation>無法錄製系統聲音，這次不錄系統聲音</translation>
    </message>
    <message>
        <source>无法录制麦克风，这次不录麦克风</source>
        <translation>無法錄製麥克風，這次不錄麥克風</translation>
    </message>
    <message>
        <source>清除已保存的尺寸</source>
        <translation>清除已儲存的尺寸</translation>
    </message>
    <message>
        <source>画面比例</source>
        <translation>畫面比例</translation>
    </message>
    <message>
        <source>系统声音</source>
        <translation>系統聲音</translation>
    </message>
    <message>
        <source>自由比例</source>
        <translation>自由比例</translation>
    </message>
    <message>
        <source>调整尺寸、位置和比例</source>
        <translation>調整尺寸、位置和比例</translation>
    </message>
    <message>
        <source>录制栏在录制区域内，会出现在录像中</source>
        <translation>錄製欄在錄製區域內，會出現在錄影中</translation>
    </message>
    <message>
        <source>超出这块屏幕的尺寸</source>
        <translation>超出這塊螢幕的尺寸</translation>
    </message>
    <message>
        <source>重新框选</source>
        <translation>重新框選</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>麦克风</source>
        <translation>麥克風</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>收藏</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>或双击</source>
        <translation>或按兩下</translation>
    </message>
    <message>
        <source>切换</source>
        <translation>切換</translation>
    </message>
    <message>
        <source>钉住</source>
        <translation>釘住</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>預覽</translation>
    </message>
    <message>
        <source>切换到轮播</source>
        <translation>切換到輪播</translation>
    </message>
    <message>
        <source>切换到平铺</source>
        <translation>切換到平鋪</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>轮播</source>
        <translation>輪播</translation>
    </message>
    <message>
        <source>平铺</source>
        <translation>平鋪</translation>
    </message>
    <message>
        <source>搜索截图里的文字或 App</source>
        <translation>搜尋截圖裡的文字或 App</translation>
    </message>
    <message>
        <source>清除搜索</source>
        <translation>清除搜尋</translation>
    </message>
    <message>
        <source>点按复制</source>
        <translation>點按複製</translation>
    </message>
    <message>
        <source>还没有截图历史</source>
        <translation>還沒有截圖歷史</translation>
    </message>
    <message>
        <source>复制、保存或钉住的截图会出现在这里。</source>
        <translation>複製、儲存或釘住的截圖會出現在這裡。</translation>
    </message>
    <message>
        <source>没有截图含有「%@」</source>
        <translation>沒有截圖含有「%@」</translation>
    </message>
    <message>
        <source>没有符合条件的截图</source>
        <translation>沒有符合條件的截圖</translation>
    </message>
    <message>
        <source>录屏编辑</source>
        <translation>錄影編輯</translation>
    </message>
    <message>
        <source>已修剪</source>
        <translation>已修剪</translation>
    </message>
    <message>
        <source>在播放头添加缩放</source>
        <translation>在播放頭加入縮放</translation>
    </message>
    <message>
        <source>从播放头位置开始放大（Z）</source>
        <translation>從播放頭位置開始放大（Z）</translation>
    </message>
    <message>
        <source>删除所选缩放</source>
        <translation>刪除所選縮放</translation>
    </message>
    <message>
        <source>暂停（空格）</source>
        <translation>暫停（空白鍵）</translation>
    </message>
    <message>
        <source>播放（空格）</source>
        <translation>播放（空白鍵）</translation>
    </message>
    <message>
        <source>这段录屏还没有导出</source>
        <translation>這段錄影還沒有匯出</translation>
    </message>
    <message>
        <source>这段录屏的最新改动还没有导出</source>
        <translation>這段錄影的最新改動還沒有匯出</translation>
    </message>
    <message>
        <source>正在导出，确定关闭吗？</source>
        <translation>正在匯出，確定要關閉嗎？</translation>
    </message>
    <message>
        <source>关闭后这段录屏会被删除。</source>
        <translation>關閉後這段錄影會被刪除。</translation>
    </message>
    <message>
        <source>关闭并删除</source>
        <translation>關閉並刪除</translation>
    </message>
    <message>
        <source>录屏已导出</source>
        <translation>錄影已匯出</translation>
    </message>
    <message>
        <source>背景模糊</source>
        <translation>背景模糊</translation>
    </message>
    <message>
        <source>显示光标</source>
        <translation>顯示游標</translation>
    </message>
    <message>
        <source>光标大小</source>
        <translation>游標大小</translation>
    </message>
    <message>
        <source>移动平滑</source>
        <translation>移動平滑</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>解析度</translation>
    </message>
    <message>
        <source>导出到保存文件夹</source>
        <translation>匯出到儲存資料夾</translation>
    </message>
    <message>
        <source>正在导出…</source>
        <translation>正在匯出…</translation>
    </message>
    <message>
        <source>取消导出</source>
        <translation>取消匯出</translation>
    </message>
    <message>
        <source>  ·  MP4（%@）  ·  60 帧</source>
        <translation>  ·  MP4（%@）  ·  60 幀</translation>
    </message>
    <message>
        <source>光标</source>
        <translation>游標</translation>
    </message>
    <message>
        <source>背景</source>
        <translation>背景</translation>
    </message>
    <message>
        <source>画面</source>
        <translation>畫面</translation>
    </message>
    <message>
        <source>恢复%@默认值</source>
        <translation>恢復%@預設值</translation>
    </message>
    <message>
        <source>%.1f 秒</source>
        <translation>%.1f 秒</translation>
    </message>
    <message>
        <source>需先选择背景</source>
        <translation>需先選擇背景</translation>
    </message>
    <message>
        <source>选择背景后可调整比例、边距、圆角和阴影</source>
        <translation>選擇背景後可調整比例、邊距、圓角和陰影</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>圆角</source>
        <translation>圓角</translation>
    </message>
    <message>
        <source>阴影</source>
        <translation>陰影</translation>
    </message>
    <message>
        <source>取消选择</source>
        <translation>取消選擇</translation>
    </message>
    <message>
        <source>停留时长</source>
        <translation>停留時長</translation>
    </message>
    <message>
        <source>固定位置</source>
        <translation>固定位置</translation>
    </message>
    <message>
        <source>跟随鼠标</source>
        <translation>跟隨滑鼠</translation>
    </message>
    <message>
        <source>在画面上点按或拖动，选择要放大的地方</source>
        <translation>在畫面上點按或拖動，選擇要放大的地方</translation>
    </message>
    <message>
        <source>点击缩放已关闭，这一段不会出现在视频里</source>
        <translation>點擊縮放已關閉，這一段不會出現在影片裡</translation>
    </message>
    <message>
        <source>第 %ld 段</source>
        <translation>第 %ld 段</translation>
    </message>
    <message>
        <source>手动添加</source>
        <translation>手動新增</translation>
    </message>
    <message>
        <source>%ld 次点击</source>
        <translation>%ld 次點擊</translation>
    </message>
    <message>
        <source>放大 %@ – %@</source>
        <translation>放大 %@ – %@</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>恢復</translation>
    </message>
    <message>
        <source>删除（Delete）</source>
        <translation>刪除（Delete）</translation>
    </message>
    <message>
        <source>点击鼠标时自动放大</source>
        <translation>點擊滑鼠時自動放大</translation>
    </message>
    <message>
        <source>放大倍数</source>
        <translation>放大倍數</translation>
    </message>
    <message>
        <source>停止点击后复原</source>
        <translation>停止點擊後復原</translation>
    </message>
    <message>
        <source>点缩放轨道的空白处可添加缩放；拖动缩放两端可调时长，拖动中间可移动</source>
        <translation>點縮放軌道的空白處可新增縮放；拖動縮放兩端可調時長，拖動中間可移動</translation>
    </message>
    <message>
        <source>视频开头</source>
        <translation>影片開頭</translation>
    </message>
    <message>
        <source>视频结尾</source>
        <translation>影片結尾</translation>
    </message>
    <message>
        <source>缩放 %@</source>
        <translation>縮放 %@</translation>
    </message>
    <message>
        <source>%@ 到 %@</source>
        <translation>%@ 到 %@</translation>
    </message>
    <message>
        <source>%@：图片（%ld×%ld）超过支持的最大尺寸（每边 %ld 像素，%ld MP）。</source>
        <translation>%@：圖片（%ld×%ld）超過支援的最大尺寸（每邊 %ld 像素，%ld MP）。</translation>
    </message>
    <message>
        <source>窗口菜单</source>
        <translation>視窗選單</translation>
    </message>
    <message>
        <source>关闭窗口</source>
        <translation>關閉視窗</translation>
    </message>
    <message>
        <source>最小化窗口</source>
        <translation>最小化視窗</translation>
    </message>
    <message>
        <source>最大化窗口</source>
        <translation>最大化視窗</translation>
    </message>
    <message>
        <source>最大化或还原窗口</source>
        <translation>最大化或還原視窗</translation>
    </message>
    <message>
        <source>全屏或还原窗口</source>
        <translation>全螢幕或還原視窗</translation>
    </message>
    <message>
        <source>切换到下一个窗口</source>
        <translation>切換到下一個視窗</translation>
    </message>
    <message>
        <source>切换到上一个窗口</source>
        <translation>切換到上一個視窗</translation>
    </message>
    <message>
        <source>切换桌面</source>
        <translation>切換桌面</translation>
    </message>
    <message>
        <source>把窗口移到另一个桌面</source>
        <translation>把視窗移到另一個桌面</translation>
    </message>
    <message>
        <source>显示桌面</source>
        <translation>顯示桌面</translation>
    </message>
    <message>
        <source>重新载入窗口管理器设置</source>
        <translation>重新載入視窗管理器設定</translation>
    </message>
    <message>
        <source>重新启动窗口管理器</source>
        <translation>重新啟動視窗管理器</translation>
    </message>
    <message>
        <source>退出窗口管理器</source>
        <translation>結束視窗管理器</translation>
    </message>
    <message>
        <source>卷起或展开窗口</source>
        <translation>捲起或展開視窗</translation>
    </message>
    <message>
        <source>窗口置顶或取消置顶</source>
        <translation>視窗置頂或取消置頂</translation>
    </message>
    <message>
        <source>移动窗口</source>
        <translation>移動視窗</translation>
    </message>
    <message>
        <source>调整窗口大小</source>
        <translation>調整視窗大小</translation>
    </message>
    <message>
        <source>导入屏幕区域透明的外框 PNG，例如 Apple 官方产品外框</source>
        <translation>匯入螢幕區域透明的外框 PNG，例如 Apple 官方產品外框</translation>
    </message>
    <message>
        <source>在 Apple Design Resources 下载官方产品外框（Product Bezels），解压后导入其中的 PNG</source>
        <translation>在 Apple Design Resources 下載官方產品外框（Product Bezels），解壓縮後匯入其中的 PNG</translation>
    </message>
    <message>
        <source>下载官方外框</source>
        <translation>下載官方外框</translation>
    </message>
    <message>
        <source>自定义图片（右键可删除）</source>
        <translation>自訂圖片（按右鍵可刪除）</translation>
    </message>
    <message>
        <source>自定义图片</source>
        <translation>自訂圖片</translation>
    </message>
    <message>
        <source>%@：%@</source>
        <translation>%@：%@</translation>
    </message>
    <message>
        <source>已经有一个 mirvelta 命令</source>
        <translation>已經有一個 mirvelta 指令</translation>
    </message>
    <message>
        <source>无法安装命令行工具</source>
        <translation>無法安裝命令列工具</translation>
    </message>
    <message>
        <source>%@ 是一个文件夹，Mirvelta 不会改动它。把它移走后再安装。</source>
        <translation>%@ 是一個檔案夾，Mirvelta 不會改動它。把它移走後再安裝。</translation>
    </message>
    <message>
        <source>%@ 属于另一个程序。替换后，它会改为 Mirvelta 的命令行工具。</source>
        <translation>%@ 屬於另一個程式。取代後，它會改為 Mirvelta 的命令列工具。</translation>
    </message>
    <message>
        <source>命令行工具已安装</source>
        <translation>命令列工具已安裝</translation>
    </message>
    <message>
        <source>命令行工具已经安装好，%@ 指向 Mirvelta</source>
        <translation>命令列工具已經安裝好，%@ 指向 Mirvelta</translation>
    </message>
    <message>
        <source>没有错误</source>
        <translation>沒有錯誤</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>不是一般檔案</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>沒有權限</translation>
    </message>
    <message>
        <source>不允许此操作</source>
        <translation>不允許此操作</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>檔案或檔案夾不存在</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>檔案已存在</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>這是一個檔案夾</translation>
    </message>
    <message>
        <source>路径中有一项不是文件夹</source>
        <translation>路徑中有一項不是檔案夾</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>磁碟空間不足</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>超出了磁碟配額</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>檔案系統是唯讀的</translation>
    </message>
    <message>
        <source>读写出错</source>
        <translation>讀寫出錯</translation>
    </message>
    <message>
        <source>名称太长</source>
        <translation>名稱太長</translation>
    </message>
    <message>
        <source>符号链接层数太多</source>
        <translation>符號連結層數太多</translation>
    </message>
    <message>
        <source>正被使用</source>
        <translation>正被使用</translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation>開啟的檔案太多</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>記憶體不足</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>檔案太大</translation>
    </message>
    <message>
        <source>不能跨文件系统移动</source>
        <translation>不能跨檔案系統移動</translation>
    </message>
    <message>
        <source>操作超时</source>
        <translation>操作逾時</translation>
    </message>
    <message>
        <source>连接被拒绝</source>
        <translation>連線被拒絕</translation>
    </message>
    <message>
        <source>文件夹不是空的</source>
        <translation>檔案夾不是空的</translation>
    </message>
    <message>
        <source>参数无效</source>
        <translation>參數無效</translation>
    </message>
    <message>
        <source>系统不支持此操作</source>
        <translation>系統不支援此操作</translation>
    </message>
    <message>
        <source>系统错误 %ld（%@）</source>
        <translation>系統錯誤 %ld（%@）</translation>
    </message>
    <message>
        <source>内容不是有效的 JSON</source>
        <translation>內容不是有效的 JSON</translation>
    </message>
    <message>
        <source>设置无法保存（%@）：%@</source>
        <translation>設定無法儲存（%@）：%@</translation>
    </message>
    <message>
        <source>更新源的签名与公钥不符</source>
        <translation>更新來源的簽章與公鑰不符</translation>
    </message>
    <message>
        <source>更新源不是 JSON 对象</source>
        <translation>更新來源不是 JSON 物件</translation>
    </message>
    <message>
        <source>更新源缺少某一项，或某一项的类型不对</source>
        <translation>更新來源缺少某一項，或某一項的類型不對</translation>
    </message>
    <message>
        <source>更新源给出的安装包无法安全下载</source>
        <translation>更新來源給出的安裝包無法安全下載</translation>
    </message>
    <message>
        <source>安装包的大小与更新源不符</source>
        <translation>安裝包的大小與更新來源不符</translation>
    </message>
    <message>
        <source>安装包的 SHA-256 与更新源不符</source>
        <translation>安裝包的 SHA-256 與更新來源不符</translation>
    </message>
    <message>
        <source>安装包的签名与公钥不符</source>
        <translation>安裝包的簽章與公鑰不符</translation>
    </message>
    <message>
        <source>拒绝从 %@ 下载</source>
        <translation>拒絕從 %@ 下載</translation>
    </message>
    <message>
        <source>无法下载 %@：%@</source>
        <translation>無法下載 %@：%@</translation>
    </message>
    <message>
        <source>拒绝跳转到 %@</source>
        <translation>拒絕跳轉到 %@</translation>
    </message>
    <message>
        <source>%@ 超过了允许的大小</source>
        <translation>%@ 超過了允許的大小</translation>
    </message>
    <message>
        <source>不会以 root 身份安装更新</source>
        <translation>不會以 root 身分安裝更新</translation>
    </message>
    <message>
        <source>无法删除之前下载的版本 %@</source>
        <translation>無法刪除之前下載的版本 %@</translation>
    </message>
    <message>
        <source>无法保存安装包：%@</source>
        <translation>無法保存安裝包：%@</translation>
    </message>
    <message>
        <source>无法创建 %@</source>
        <translation>無法建立 %@</translation>
    </message>
    <message>
        <source>无法解开安装包：%@</source>
        <translation>無法解開安裝包：%@</translation>
    </message>
    <message>
        <source>安装包的顶层没有 Mirvelta 和它的命令行工具</source>
        <translation>安裝包的頂層沒有 Mirvelta 和它的命令列工具</translation>
    </message>
    <message>
        <source>无法标记下载的版本：%@</source>
        <translation>無法標記下載的版本：%@</translation>
    </message>
    <message>
        <source>图标来自 Lucide，ISC 许可证；其中源自 Feather 的图标为 MIT 许可证。</source>
        <translation>圖示來自 Lucide，ISC 授權條款；其中源自 Feather 的圖示為 MIT 授權條款。</translation>
    </message>
    <message>
        <source>内置背景图由 Mirvelta 自带的生成器绘制，不含第三方素材。</source>
        <translation>內建背景圖由 Mirvelta 內附的產生器繪製，不含第三方素材。</translation>
    </message>
</context>
</TS>
