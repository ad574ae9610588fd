/*
 * Draws a whole application window, with its text and truth, from a single number. generated()
 * seeds one Rng, picks the script, lets lookOf() choose fonts, size and theme, and calls one of
 * the layout functions, which paints on a Canvas with texts from a Writer. Look, Writer and
 * layouts share that Rng, so the order of draws is part of what a seed means: one draw more or
 * less changes the rest of the page. Layouts measure in multiples of the font size and cut the
 * canvas to the height used; generated() then adds fringes and the descriptive fields. The seed
 * lists at the end keep tuning and held-out pages apart.
 */
#include "OcrCanvas.h"

#include <functional>
#include <numeric>
#include <QLocale>
#include <SimpleConverter.hpp>

// Window-like pages drawn by seed, so that there are more of them than anyone could tune for.
// Texts are written in Simplified Chinese and turned into Traditional (Taiwan forms) with OpenCC,
// so both scripts say the same. The truth lists the texts in the order the recogniser puts them:
// a side pane before the pane beside it, a table column by column.
namespace OcrCorpus {
namespace {

// splitmix64: the same pages on every machine and library, unlike the standard distributions.
class Rng {
public:
    // The seed is widened to 64 bits before 1 is added, so the largest seed does not wrap to zero,
    // and seed 0 starts from a state other than zero.
    explicit Rng(quint32 seed) : m_state(0x9E3779B97F4A7C15ull * (quint64(seed) + 1)) {}
    quint64 next()
    {
        // The state only moves by a fixed step; the shifts and multiplications below scramble a
        // copy. Overflow is intended and well defined for unsigned values.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be positive, since a remainder by zero is undefined.
    int below(int n) { return int(next() % quint64(n)); }
    // Both ends are included: between(4, 7) can give 4, 5, 6 or 7.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // Returns a reference into the list, which must not be empty and must outlive the use of the
    // result.
    template <typename T> const T &pick(const QList<T> &list) { return list.at(below(int(list.size()))); }

private:
    quint64 m_state;
};

// Splitting at the empty string makes one entry per character and also empty ones at the ends,
// which are skipped so that no name lacks its surname.
const QStringList surnames = QString("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾萧田董袁潘蒋蔡余杜叶程苏"
                                     "魏吕丁沈姚卢姜崔钟谭陆汪范金石廖贾夏韦方白邹孟熊秦邱江薛雷侯龙史陶黎贺顾毛郝龚邵钱严")
                                 .split("", Qt::SkipEmptyParts);
const QStringList givenNames = {"伟",   "芳",   "娜",   "敏",   "静",   "丽",   "强",   "磊",   "军",   "洋",
                                "勇",   "艳",   "杰",   "涛",   "明",   "超",   "霞",   "华",   "建国", "志强",
                                "晓东", "雪",   "琳",   "欣怡", "子涵", "浩然", "梓萱", "宇轩", "思远", "佳怡",
                                "俊杰", "嘉欣", "文博", "雨桐", "国庆", "丽华", "长江", "晓红", "海涛", "凤英"};
const QStringList groups = {"产品组", "设计部",   "技术交流群", "家庭群", "周末读书会", "团队聊天", "市场部",
                            "项目群", "运维值班", "前端开发",   "同学会", "羽毛球队",   "财务报销", "客户服务"};
const QStringList folders = {"收件箱", "已发送", "草稿箱", "垃圾邮件", "归档",   "星标邮件", "已删除", "订阅",
                             "通知",   "工作",   "个人",   "发票",     "旅行",   "重要",     "待办",   "项目资料"};
const QStringList menuBar = {"文件", "编辑", "视图", "插入", "格式", "工具", "窗口", "帮助", "书签", "历史"};
const QStringList menuItems = {"新建",   "打开",     "保存",   "另存为", "打印",   "关闭窗口", "撤销", "重做",
                               "剪切",   "复制",     "粘贴",   "删除",   "全选",   "查找",     "替换", "设置",
                               "刷新",   "导出",     "导入",   "属性",   "重命名", "最近打开", "退出", "显示标尺",
                               "放大",   "缩小",     "全屏",   "锁定",   "收藏",   "检查更新"};
const QStringList shortcuts = {"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+P", "Ctrl+W", "Ctrl+Z",   "Ctrl+Y",
                               "Ctrl+X", "Ctrl+C", "Ctrl+V", "Delete", "Ctrl+A", "Ctrl+F",   "Ctrl+H",
                               "F5",     "F2",     "F11",    "Alt+F4", "Ctrl+Q", "Shift+F3", "Ctrl+Shift+S"};
const QStringList toolLabels = {"上传", "下载", "分享", "搜索", "筛选", "排序", "返回", "前进", "主页", "同步",
                                "通知", "账户", "打印", "截图", "录屏", "标注", "裁剪", "旋转", "撤销", "发送",
                                "附件", "表情", "图片", "链接", "加粗", "删除", "归档", "新建", "刷新", "设置"};
const QStringList sections = {"通用", "显示",   "声音", "网络",   "蓝牙", "电源",     "存储", "日期与时间",
                              "语言", "键盘",   "鼠标", "隐私",   "安全", "软件更新", "账户", "通知",
                              "外观", "快捷键", "截图", "录屏",   "关于", "辅助功能", "备份", "文字识别"};
const QStringList checks = {"截图后复制到剪贴板", "在历史记录中保留七天", "截取窗口时包含阴影", "开机时自动启动",
                            "显示桌面通知",       "自动检查更新",         "录制时显示鼠标指针", "使用深色外观",
                            "关闭窗口时最小化",   "发送匿名使用数据",     "保存前询问文件名",   "同时录制麦克风"};
const QStringList labels = {"保存位置", "文件格式", "文件名", "图片质量", "语言",     "字体大小",
                            "延迟时间", "用户名",   "服务器", "端口",     "代理地址", "默认应用"};
const QStringList statuses = {"已完成", "进行中", "待审核", "已取消", "已发货", "未付款", "退款中", "正常", "暂停"};
const QStringList departments = {"华东", "华南", "华北", "西南", "东北", "西北", "华中", "总部", "研发", "销售", "财务"};
const QStringList kinds = {"文档", "文件夹", "表格", "图像", "演示文稿", "压缩包", "视频", "音频", "应用程序"};
const QStringList fileStems = {"会议记录", "产品照片",   "预算表",   "屏幕截图", "安装说明", "年度总结", "合同草案",
                               "发票",     "旅行计划",   "课程表",   "员工名单", "测试报告", "设计稿",   "日志",
                               "备份",     "新建文件夹", "项目计划", "用户反馈", "数据导出", "演讲稿"};
const QStringList extensions = {".docx", ".xlsx", ".png", ".pdf", ".zip", ".txt", ".pptx", ".mp4", ".csv", ".md"};
const QStringList sentencesSimplified = {
    "早上好，昨天的截图我已经放到共享文件夹里了。",
    "收到，谢谢！我下午再看。",
    "第三张图里的按钮文字好像被遮住了，你能帮忙确认一下吗？",
    "好的，我重新截一张发给你。",
    "会议改到明天下午两点，地点不变。",
    "新版本已经发布，请大家更新以后再反馈问题。",
    "这个周末有人一起去爬山吗？",
    "报销单据请在月底之前交到财务部。",
    "服务器今晚十点开始维护，预计两个小时。",
    "我在路上了，大概二十分钟到。",
    "客户说发货时间太晚，希望我们提前三天。",
    "附件是修改后的设计稿，颜色按照你们的意见调整过了。",
    "请在周四之前把修改意见写在文档里，我会在周五上午发出最终版本。",
    "第四页和第七页的图表还是去年的数据，我明天会更新。",
    "感谢大家这个季度的努力，销售额比去年增长了百分之十二。",
    "打印机又没纸了，谁去仓库拿一下？",
    "孩子们放学以后直接去奶奶家吃晚饭。",
    "明天的天气预报说有大雨，出门记得带伞。",
    "系统升级以后，旧的账号需要重新登录一次。",
    "这本书的第三章写得特别好，推荐大家读一读。",
    "图书馆的开放时间调整为每天上午九点到晚上九点。",
    "请确认订单里的收货地址和联系电话是否正确。",
    "测试环境的数据库已经恢复，可以继续测试了。",
    "下周一开始实行新的考勤制度，请各部门通知到每个人。",
};
// Writer returns these as they stand, without conversion, because they are picked on mixed pages,
// whose Chinese is Simplified.
const QStringList sentencesMixed = {
    "新版本的 build 已经上传到 CI 了，大家可以开始测试。",
    "收到，我先在 Ubuntu 22.04 上跑一遍。",
    "注意 config.json 里的 timeout 改成了 30 秒。",
    "测试通过，PR #482 可以合并了。",
    "使用 Python 脚本把 PDF 文件转换成 Markdown 格式。",
    "在设置页面打开 OCR 功能，然后按 Ctrl+Shift+T 开始识别。",
    "这台笔记本的屏幕分辨率是 2560×1600，刷新率为 120Hz。",
    "请在 3 月 15 日之前把 CSV 表格发给项目经理 David。",
    "这个 API 每分钟最多处理 600 个请求，超过以后返回错误 429。",
    "用 Docker 部署服务时，记得检查 nginx.conf 里的端口设置。",
    "新版本支持 WebP 和 JPEG 两种格式，文件体积减少了 40%。",
    "我把 Figma 链接发到群里了，密码是 design2024。",
};
const QStringList sentencesEnglish = {
    "Good morning, I put yesterday's screenshots in the shared folder.",
    "Thanks, I will look at them this afternoon.",
    "The meeting moved to 2 pm tomorrow, same room.",
    "The new build is on the server; please update before reporting issues.",
    "Please send your comments by Thursday so I can finish on Friday.",
    "Server maintenance starts at 10 pm and takes about two hours.",
    "The charts on pages 4 and 7 still use last year's numbers.",
    "Anyone up for a hike this weekend?",
    "Please check the delivery address and phone number on the order.",
    "Version 2.4 fixes 17 issues and improves battery life by 12%.",
};
const QStringList englishNames = {"Alice", "Mark Davis", "Tom", "Emma Wilson", "Build Server", "Support", "Lucas",
                                  "Olivia", "Noah Kim", "Team Bot"};
const QStringList englishLabels = {"Inbox", "Sent", "Drafts", "Archive", "Starred", "Trash", "File", "Edit", "View",
                                   "Help", "New", "Open", "Save", "Print", "Share", "Search", "Filter", "Sync",
                                   "General", "Display", "Sound", "Network", "Privacy", "About", "Upload", "Export"};
const QStringList identifiers = {"config", "timeout", "buffer", "index", "result", "user_id", "path", "items", "count",
                                 "retry", "width", "height", "name", "total", "offset", "limit", "cache", "token"};
const QStringList codeComments = {"读取配置文件，缺少的键使用默认值", "超时时间以秒为单位", "把每一行的空白去掉以后再比较",
                                  "如果缓存过期就重新下载",         "这里的顺序不能改",   "返回第一个可见的窗口",
                                  "用户取消时直接退出",             "最多重试三次",       "宽度和高度都以像素为单位"};

// The three are produced in different places: grey is the default, none is a style strategy set on
// the font in lookOf(), and subpixel is applied to the finished image by generated().
enum class Antialiasing { grey, subpixel, none };

// What stays the same across one page. lookOf() fills it and the layouts read it.
struct Look {
    Script script = Script::simplified;
    QString family; // the page's main font
    // Carries families, weight, hinting and strategy but no size; px goes to the Canvas
    // separately.
    QFont base;
    int px = 14;
    int scale = 1;
    QString themeName;
    Theme theme;
    Antialiasing antialiasing = Antialiasing::grey;
};

// Texts of a page in its script: written in Simplified, shown in Traditional on Traditional pages.
class Writer {
public:
    // Keeps a reference to the page's generator, which must outlive the writer. The const methods
    // therefore still advance the shared stream.
    Writer(Script script, Rng &rng) : m_script(script), rng(rng) {}

    QString operator()(const QString &simplified) const
    {
        if (m_script != Script::traditional)
            return simplified;
        // Made when the first Traditional text is needed and kept for the rest of the run, so the
        // conversion tables are not loaded again for each text.
        static const opencc::SimpleConverter converter(OPENCC_DATA_DIR "/s2tw.json");
        return QString::fromStdString(converter.Convert(simplified.toStdString()));
    }
    bool english() const { return m_script == Script::english; }
    QString name() const
    {
        // Surname and given name are joined before conversion, so the converter sees the full
        // name.
        return english() ? rng.pick(englishNames) : (*this)(rng.pick(surnames) + rng.pick(givenNames));
    }
    QString label(const QStringList &chinese) const
    {
        // On English pages the list passed in is ignored and a common pool of interface words is
        // used.
        return english() ? rng.pick(englishLabels) : (*this)(rng.pick(chinese));
    }
    QString sentence() const
    {
        if (english())
            return rng.pick(sentencesEnglish);
        // Mixed pages still show plain Chinese sentences in 40 of 100 cases.
        if (m_script == Script::mixed && rng.chance(60))
            return rng.pick(sentencesMixed);
        return (*this)(rng.pick(sentencesSimplified));
    }
    QString time() const
    {
        const int h = rng.between(7, 22), m = rng.below(60);
        // Hour 15 and minute 5 give either "15:05" or the afternoon form with 3:05; 12 stays 12
        // and counts as afternoon. English pages make no draw for the choice.
        if (!english() && rng.chance(40))
            return (*this)(QString(h < 12 ? "上午 %1:%2" : "下午 %1:%2").arg(h > 12 ? h - 12 : h).arg(m, 2, 10, QChar('0')));
        return QString("%1:%2").arg(h).arg(m, 2, 10, QChar('0'));
    }
    QString date() const
    {
        // Days stop at 28 so that the date exists in any month. Month and day are padded to two
        // digits, as in 2021/03/07.
        return QString("%1/%2/%3")
            .arg(rng.between(2019, 2025))
            .arg(rng.between(1, 12), 2, 10, QChar('0'))
            .arg(rng.between(1, 28), 2, 10, QChar('0'));
    }
    QString amount() const
    {
        // The C locale keeps the machine's regional settings from changing how the number is
        // written.
        return QLocale::c().toString(rng.between(1000, 2000000)) + (rng.chance(30) ? ".00" : "");
    }
    QString fileName() const
    {
        const QString stem = english() ? rng.pick(englishLabels) + "_" + QString::number(rng.between(1, 99))
                                       : (*this)(rng.pick(fileStems));
        return rng.chance(80) ? stem + rng.pick(extensions) : stem;
    }
    QString path() const
    {
        // The identifier is copied first, so taking out the underscore ("user_id" to "userid")
        // leaves the shared list as it was.
        return "/home/" + QString(rng.pick(identifiers)).remove('_') + "/" + label(fileStems) + "/" + fileName();
    }

private:
    Script m_script;
    Rng &rng;
};

// The page cut to the height it used, plus a margin.
Page finished(Canvas &c, const Look &look, double usedHeight, const QString &layout)
{
    // The layout functions leave family, theme, seed and name to generated(), which knows them for
    // all layouts.
    Page page = c.finish({}, look.script, usedHeight);
    page.layout = layout;
    return page;
}

double avatar(Canvas &c, double x, double y, double size, Rng &rng)
{
    // The circle holds no letters, so it adds nothing for the truth to list. Its colour takes one
    // draw.
    static const QList<QColor> colours = {QColor(0xe5, 0x73, 0x73), QColor(0x64, 0xb5, 0xf6), QColor(0x81, 0xc7, 0x84),
                                          QColor(0xff, 0xb7, 0x4d), QColor(0xba, 0x68, 0xc8), QColor(0x90, 0xa4, 0xae)};
    c.painter.setPen(Qt::NoPen);
    c.painter.setBrush(rng.pick(colours));
    c.painter.drawEllipse(QRectF(x, y, size, size));
    return x + size;
}

Page chat(const Look &look, Rng &rng, const Writer &w)
{
    const int px = look.px;
    const bool contacts = rng.chance(50);
    // Widths follow the font size: at 14 px the contact pane is 210 wide and the window 210 + 504
    // = 714. Without contacts side is 0 and the same formulas place the messages at the left edge.
    const double side = contacts ? px * 15 : 0, width = side + px * 36, bubbleMax = px * 24, a = px * 2.4;
    // The height is only room to draw in; finished() cuts the page below the last message.
    Canvas c(QSize(int(width), px * 120), look.theme, look.base, px, look.scale);
    const QString title = w.english() ? QString("Team") : w(rng.pick(groups));
    const double top = frame(c, title, width);
    // The pane comes before the messages, matching the order in which a side pane is read.
    if (contacts) {
        c.box(QRectF(0, top, side, px * 120), c.theme.panel);
        double y = top + px;
        for (int i = rng.between(4, 7); i > 0; --i) {
            avatar(c, px * 0.8, y, a, rng);
            c.text(px * 0.8 + a + px * 0.6, y, w.name());
            // Five characters are enough for the clock time and drop the words for morning or
            // afternoon from the longer form: 12:30 remains.
            c.text(side - px * 4.2, y, w.time().right(5), c.theme.muted, c.font(0.8));
            y += px * 3.4;
        }
    }
    double y = top + px;
    for (int i = rng.between(3, 6); i > 0; --i) {
        if (rng.chance(25)) {
            const QString t = w.time();
            // Centred in the message pane, not the window, and measured with the same small font
            // it is drawn in.
            c.text(side + (width - side) / 2 - QFontMetricsF(c.font(0.8)).horizontalAdvance(t) / 2, y, t, c.theme.muted,
                   c.font(0.8));
            y += px * 2;
        }
        const bool mine = rng.chance(40);
        const QString text = w.sentence();
        // Wrapped here just to learn the number of lines and the widest one; the bubble is sized
        // from these before any text is painted.
        const QStringList lines = Canvas::wrapped(text, bubbleMax - px * 1.6, c.font());
        double textWidth = 0;
        for (const QString &l : lines)
            textWidth = std::max(textWidth, QFontMetricsF(c.font()).horizontalAdvance(l));
        const double bubble = textWidth + px * 1.6, step = std::round(px * 1.5);
        // Own messages hang from the right edge with the bubble left of the avatar; the others
        // mirror this from the left.
        const double ax = mine ? width - px * 0.8 - a : side + px * 0.8;
        avatar(c, ax, y, a, rng);
        const double bx = mine ? ax - px * 0.6 - bubble : ax + a + px * 0.6;
        if (!mine) {
            c.text(bx, y, w.name(), c.theme.muted, c.font(0.85));
            // The name pushes the bubble down, while the avatar, already drawn, stays level with
            // the name.
            y += px * 1.5;
        }
        // At 14 px a line step is 21, so two lines need 42 plus 11.2 of padding, 53.2 in all.
        const double h = double(lines.size()) * step + px * 0.8;
        c.box(QRectF(bx, y, bubble, h), mine ? c.theme.accent : c.theme.panel, px * 0.5);
        // paragraph() receives the unwrapped text and the width of the widest line. The extra
        // pixel keeps rounding from breaking that line again, which would overflow the bubble.
        c.paragraph(bx + px * 0.8, y + px * 0.45, textWidth + 1, text, mine ? c.theme.onAccent : c.theme.text, c.font());
        // The avatar can be taller than the bubble: at 14 px one line gives 32.2 against 33.6, and
        // the next message must clear the larger.
        y += std::max(h, a) + px * 1.2;
    }
    return finished(c, look, y + px, "chat");
}

Page mail(const Look &look, Rng &rng, const Writer &w)
{
    const int px = look.px;
    const bool folderPane = rng.chance(60);
    // fw and list are the right edges of the folder pane and the message list. Without folders fw
    // is 0 and the list moves to the left edge.
    const double fw = folderPane ? px * 8 : 0, list = fw + px * 18, width = list + px * 36, height = px * 34;
    Canvas c(QSize(int(width), int(height)), look.theme, look.base, px, look.scale);
    // English subjects are the first four words of a sentence. The subject is kept, as it serves
    // both as window title and as heading of the open message.
    const QString subject = w.english() ? rng.pick(sentencesEnglish).section(' ', 0, 3) : w(rng.pick(fileStems));
    const double top = frame(c, subject, width);
    if (folderPane) {
        c.box(QRectF(0, top, fw, height - top), c.theme.panel);
        double y = top + px;
        for (int i = rng.between(4, 8); i > 0; --i) {
            c.text(px, y, w.label(folders));
            y += px * 2.2;
        }
    }
    double y = top + px;
    for (int i = rng.between(3, 5); i > 0; --i) {
        c.text(fw + px, y, w.name(), c.theme.text, c.font(1, true));
        c.text(list - px * 5, y, w.time().right(5), c.theme.muted, c.font(0.85));
        c.text(fw + px, y + px * 1.6, w.english() ? rng.pick(englishLabels) : w.label(fileStems));
        y += px * 3.8;
        // The rule lies inside the gap that y has just skipped, 0.8 of the font size above the
        // next entry.
        c.rule(QPointF(fw, y - px * 0.8), QPointF(list, y - px * 0.8));
    }
    const double x = list + px * 2;
    // The open message stands beside the list, so y starts again at the top.
    y = top + px;
    c.text(x, y, subject, c.theme.text, c.font(1.3, true));
    y += px * 2.6;
    c.text(x, y, (w.english() ? QString("From ") : w("发件人：")) + w.name(), c.theme.muted, c.font(0.9));
    y += px * 2.6;
    // No paragraph begins in the last six font sizes of the window: at 14 px the height is 476 and
    // the limit 392.
    for (int i = rng.between(2, 3); i > 0 && y < height - px * 6; --i)
        y = c.paragraph(x, y, width - x - px * 2, w.sentence() + w.sentence(), c.theme.text, c.font()) + px * 0.6;
    return finished(c, look, height, "mail");
}

// A table read column by column; `cells` makes one column's cell for a row.
Page table(const Look &look, Rng &rng, const Writer &w, bool files)
{
    const int px = look.px;
    // The width is in multiples of the font size. The cell function makes a fresh value on each
    // call, so it is called once per row and its result stored.
    struct Column {
        QString header;
        double width;
        std::function<QString()> cell;
    };
    QList<Column> columns;
    auto h = [&](const char *chinese, const char *english) { return w.english() ? QString(english) : w(chinese); };
    if (files) {
        // The lambdas refer to w and rng and take their draws when called, not here; the columns
        // must not outlive this function.
        columns = {{h("名称", "Name"), 15, [&] { return w.fileName(); }},
                   {h("修改日期", "Modified"), 9, [&] { return w.date(); }},
                   {h("大小", "Size"), 7, [&] { return QString("%1 %2").arg(rng.between(1, 999)).arg(rng.chance(50) ? "KB" : "MB"); }},
                   {h("类型", "Kind"), 7, [&] { return w.label(kinds); }}};
    } else {
        columns = {{h("姓名", "Name"), 8, [&] { return w.name(); }},
                   {h("地区", "Region"), 6, [&] { return w.label(departments); }},
                   {h("金额", "Amount"), 10, [&] { return w.amount(); }},
                   {h("日期", "Date"), 9, [&] { return w.date(); }},
                   {h("状态", "Status"), 7, [&] { return w.label(statuses); }}};
        // Half the tables lose one column for variety. Index 0, the name, is never the one
        // removed.
        if (rng.chance(50))
            columns.removeAt(rng.between(1, 4));
    }
    const int rows = rng.between(4, 8);
    QList<QStringList> cells(columns.size());
    QList<QList<Drawn>> drawn(columns.size());
    // Cells are made before the canvas exists, row by row, so the order in which they are painted
    // does not affect the draws.
    for (int r = 0; r < rows; ++r)
        for (qsizetype k = 0; k < columns.size(); ++k)
            cells[k] << columns[k].cell();
    double width = px * 2;
    for (const Column &col : columns)
        width += col.width * px;
    const double rowHeight = std::round(px * 2.4);
    // Room for the header and all rows plus eight font sizes for the frame and margins.
    Canvas c(QSize(int(width), int(px * 8 + rowHeight * (rows + 1))), look.theme, look.base, px, look.scale);
    // A file list is titled with its folder: the section up to the last slash, without the file
    // name.
    double y = frame(c, files ? w.path().section('/', 0, -2) : h("销售报表", "Sales"), width) + px;
    // Row -1 is the header, which takes its texts from the columns instead of the cells.
    auto drawRow = [&](int r) {
        double x = px;
        for (qsizetype k = 0; k < columns.size(); ++k) {
            const bool head = r < 0;
            if (files && k == 0 && !head) {
                // The tile shifts a file's name by 1.2 font sizes, and the step to the next column
                // below is shortened by as much, so the columns stay aligned with the header.
                c.box(QRectF(x + px * 0.4, y + rowHeight * 0.25, px, rowHeight * 0.5), c.theme.accent, 2);
                x += px * 1.2;
            }
            // Painting goes along the row, but the results are kept by column, because the truth
            // needs them in that order.
            drawn[k] << c.draw(x + px * 0.5, y + (rowHeight - px * 1.3) / 2, head ? columns[k].header : cells[k][r],
                               head ? c.theme.muted : c.theme.text, c.font(1, head));
            x += columns[k].width * px - (files && k == 0 && !head ? px * 1.2 : 0);
        }
        y += rowHeight;
        c.rule(QPointF(px, y), QPointF(width - px, y));
    };
    // Painted before the rows, or it would cover the header's text.
    c.box(QRectF(px, y, width - 2 * px, rowHeight), c.theme.panel);
    for (int r = -1; r < rows; ++r)
        drawRow(r);
    // Appends whole columns, header first: with two columns and two rows the truth runs header,
    // cell, cell, header, cell, cell.
    for (qsizetype k = 0; k < columns.size(); ++k)
        c.truth << drawn[k];
    return finished(c, look, y + px, files ? "files" : "table");
}

Page settings(const Look &look, Rng &rng, const Writer &w)
{
    const int px = look.px;
    const double width = px * 48, side = px * 10;
    Canvas c(QSize(int(width), px * 60), look.theme, look.base, px, look.scale);
    const double top = frame(c, w.english() ? QString("Settings") : w("设置"), width);
    c.box(QRectF(0, top, side, px * 60), c.theme.panel);
    double y = top + px;
    // One of the entries drawn is selected; its label is kept in heading and repeated over the
    // form.
    const int count = rng.between(4, 8), selected = rng.below(count);
    QString heading;
    for (int i = 0; i < count; ++i) {
        const QString s = w.label(sections);
        if (i == selected) {
            c.box(QRectF(px * 0.5, y - px * 0.45, side - px, px * 2), c.theme.accent, px * 0.4);
            heading = s;
        }
        c.text(px * 1.4, y, s, i == selected ? c.theme.onAccent : c.theme.text, c.font());
        y += px * 2.6;
    }
    // The side pane's end is remembered, because y starts again at the top for the form and either
    // of them may be the longer.
    const double bottom = y;
    const double x = side + px * 2;
    y = top + px;
    c.text(x, y, heading, c.theme.text, c.font(1.25, true));
    y += px * 2.8;
    for (int i = rng.between(2, 4); i > 0; --i) {
        c.text(x, y, w.label(labels), c.theme.muted, c.font());
        c.box(QRectF(x + px * 9, y - px * 0.5, px * 25, px * 2.1), c.theme.window, px * 0.3, c.theme.line);
        const int kind = rng.below(3);
        // A field shows a path cut to 30 characters, a number or a name, each with equal odds.
        c.text(x + px * 9.8, y, kind == 0 ? w.path().left(30) : kind == 1 ? QString::number(rng.between(1, 9000)) : w.name());
        y += px * 3;
    }
    for (int i = rng.between(1, 3); i > 0; --i) {
        c.box(QRectF(x, y + px * 0.1, px * 1.1, px * 1.1), c.theme.accent, 3);
        // English options are the first five words of a sentence; the Chinese ones are real
        // setting names.
        c.text(x + px * 1.8, y, w.english() ? rng.pick(sentencesEnglish).section(' ', 0, 4) : w(rng.pick(checks)));
        y += px * 2.2;
    }
    y += px;
    const QString cancel = w.english() ? QString("Cancel") : w("取消"), ok = w.english() ? QString("OK") : w("确定");
    // Both buttons are placed from the right edge: this one covers 15.5 to 9.5 font sizes from it
    // and the next 8.5 to 2, leaving a gap of one.
    c.box(QRectF(width - px * 15.5, y - px * 0.5, px * 6, px * 2.2), c.theme.panel, 6, c.theme.line);
    c.text(width - px * 14.3, y, cancel);
    c.box(QRectF(width - px * 8.5, y - px * 0.5, px * 6.5, px * 2.2), c.theme.accent, 6);
    c.text(width - px * 7.3, y, ok, c.theme.onAccent, c.font());
    // Whichever of pane and form reaches lower sets the height, so neither is cut.
    return finished(c, look, std::max(bottom, y + px * 2.5), "settings");
}

Page code(const Look &look, Rng &rng, const Writer &w)
{
    const int px = look.px;
    const double width = px * 46;
    const int count = rng.between(7, 13);
    QFont mono = look.base;
    // The page's own family follows the monospaced one to supply the Chinese characters in
    // comments and strings.
    mono.setFamilies({rng.chance(50) ? "DejaVu Sans Mono" : "Liberation Mono", look.family});
    Canvas c(QSize(int(width), int(px * (5 + 1.6 * count))), look.theme, mono, px, look.scale);
    double y = frame(c, QString(rng.pick(identifiers)) + (rng.chance(50) ? ".py" : ".cpp"), width) + px;
    const QColor comment = c.theme.muted;
    for (int i = 0; i < count; ++i) {
        // Both are drawn for each line, even for comments that use neither.
        const QString a = rng.pick(identifiers), b = rng.pick(identifiers);
        QString line;
        QColor colour = c.theme.text;
        switch (rng.below(5)) {
        case 0:
            line = "# " + (w.english() ? rng.pick(sentencesEnglish).section(' ', 0, 5) : w(rng.pick(codeComments)));
            colour = comment;
            break;
        // The three strings go in together and the number then fills the remaining %4, giving for
        // instance config = cache.get("config", 30).
        case 1: line = QString("%1 = %2.get(\"%3\", %4)").arg(a, b, a).arg(rng.between(0, 600)); break;
        case 2: line = QString("if %1 > %2:").arg(a).arg(rng.between(1, 99)); break;
        case 3: line = QString("    return %1(%2, \"%3\")").arg(a, b, w.english() ? a : w(rng.pick(menuItems))); break;
        default: line = QString("def %1_%2(%3):").arg(a, b, rng.pick(identifiers)); break;
        }
        c.text(px * 1.5, y, line, colour, c.font());
        // The rounded step keeps baselines on whole pixels: 22.4 becomes 22 at 14 px.
        y += std::round(px * 1.6);
    }
    return finished(c, look, y + px, "code");
}

Page menu(const Look &look, Rng &rng, const Writer &w)
{
    const int px = look.px;
    const double width = px * 40;
    Canvas c(QSize(int(width), px * 40), look.theme, look.base, px, look.scale);
    double y = frame(c, w.fileName(), width);
    c.box(QRectF(0, y, width, px * 2.2), c.theme.panel);
    double x = px;
    // The open menu is one of the first three titles, and at least four are drawn, so openAt is
    // always set in the loop below.
    const int open = rng.below(3);
    double openAt = x;
    QList<int> order(int(menuBar.size()));
    std::iota(order.begin(), order.end(), 0);
    // The bound is drawn anew on each pass, so these draws are part of the page's sequence as
    // well.
    for (int i = 0; i < rng.between(4, 7); ++i) {
        // A shuffle of just as many places as are needed: each step swaps in one of the titles not
        // yet used, so a Chinese menu bar repeats none. The swap runs for English too, where
        // labels come from a pool and may repeat.
        std::swap(order[i], order[i + rng.below(int(order.size()) - i)]);
        const QString label = w.english() ? rng.pick(englishLabels) : w(menuBar.at(order[i]));
        if (i == open)
            openAt = x;
        // The value text() returns is used as the label's advance, so spacing follows the text's
        // real width.
        x += c.text(x, y + px * 0.45, label) + px * 1.6;
    }
    y += px * 2.2;
    const double mw = px * 14, item = std::round(px * 2.1);
    const int items = rng.between(5, 9);
    // The box is painted before its items and is as tall as they are plus one font size, half of
    // it above and half below.
    c.box(QRectF(openAt - px * 0.4, y, mw, items * item + px), c.theme.window, px * 0.3, c.theme.line);
    double iy = y + px * 0.5;
    for (int i = 0; i < items; ++i) {
        c.text(openAt + px * 0.6, iy + (item - px * 1.3) / 2, w.label(menuItems));
        if (rng.chance(60)) {
            const QString s = rng.pick(shortcuts);
            // Shortcuts end at a common right edge, so each is measured in its 0.9 font and moved
            // left by its width. They are picked independently of the item they stand beside.
            c.text(openAt + mw - px * 1.2 - QFontMetricsF(c.font(0.9)).horizontalAdvance(s), iy + (item - px * 1.3) / 2, s,
                   c.theme.muted, c.font(0.9));
        }
        iy += item;
    }
    return finished(c, look, iy + px * 1.5, "menu");
}

Page toolbar(const Look &look, Rng &rng, const Writer &w)
{
    const int px = look.px;
    const int buttons = rng.between(5, 8);
    // Up to six buttons fit the minimum of 36 font sizes; seven need 7 * 5 + 2 = 37 and widen the
    // window.
    const double slot = px * 5, width = std::max(px * 36.0, buttons * slot + px * 2);
    Canvas c(QSize(int(width), px * 40), look.theme, look.base, px, look.scale);
    double y = frame(c, w.english() ? QString("Viewer") : w(rng.pick(fileStems)), width) + px * 0.6;
    for (int i = 0; i < buttons; ++i) {
        const double x = px + i * slot;
        c.box(QRectF(x + slot / 2 - px, y, px * 2, px * 2), c.theme.accent, px * 0.4);
        const QString label = w.label(toolLabels);
        // Icon and label are centred on the middle of the same slot, the label by its measured
        // width.
        c.text(x + slot / 2 - QFontMetricsF(c.font(0.85)).horizontalAdvance(label) / 2, y + px * 2.4, label,
               c.theme.text, c.font(0.85));
    }
    y += px * 5;
    c.rule(QPointF(0, y), QPointF(width, y));
    y += px;
    for (int i = rng.between(1, 3); i > 0; --i)
        y = c.paragraph(px * 1.5, y, width - px * 3, w.sentence(), c.theme.text, c.font()) + px * 0.6;
    // The Chinese line is converted after the numbers are filled in, so the whole status passes
    // through the converter at once.
    const QString status = w.english() ? QString("%1 items, %2 selected").arg(rng.between(2, 90)).arg(rng.between(1, 9))
                                       : w(QString("共 %1 项，已选择 %2 项").arg(rng.between(2, 90)).arg(rng.between(1, 9)));
    c.text(px, y + px * 0.5, status, c.theme.muted, c.font(0.85));
    return finished(c, look, y + px * 2.5, "toolbar");
}

Theme themeNamed(const QString &name)
{
    if (name == "dark")
        return dark;
    // The seven colours are given by position and must follow the order of Theme's fields.
    if (name == "coloured")
        return Theme{QColor(0xf5, 0xf5, 0xf5), QColor(0xe3, 0xee, 0xfa), QColor(0x95, 0xec, 0x69),
                     QColor(0xcf, 0xd8, 0xdc), QColor(0x1b, 0x1b, 0x1b), QColor(0x5f, 0x6b, 0x73),
                     QColor(0x11, 0x11, 0x11)};
    if (name == "low-contrast")
        return Theme{QColor(0xc9, 0xc9, 0xc9), QColor(0xbd, 0xbd, 0xbd), QColor(0x9e, 0x9e, 0x9e),
                     QColor(0xaa, 0xaa, 0xaa), QColor(0x55, 0x55, 0x55), QColor(0x6b, 0x6b, 0x6b),
                     QColor(0x2e, 0x2e, 0x2e)};
    // Any name not handled above gives the light theme, so a mistyped name goes unnoticed.
    return light;
}

Look lookOf(Script script, Rng &rng)
{
    static const QStringList simplifiedFamilies = {"Noto Sans CJK SC",    "Noto Serif CJK SC", "WenQuanYi Zen Hei",
                                                   "WenQuanYi Micro Hei", "AR PL UMing CN",    "AR PL UKai CN",
                                                   "Droid Sans Fallback", "LXGW WenKai"};
    static const QStringList traditionalFamilies = {"Noto Sans CJK TC",    "Noto Serif CJK TC", "WenQuanYi Zen Hei",
                                                    "WenQuanYi Micro Hei", "AR PL UMing TW",    "AR PL UKai TW",
                                                    "Droid Sans Fallback", "LXGW WenKai"};
    static const QStringList latinFamilies = {"DejaVu Sans", "Liberation Sans", "Noto Sans"};
    Look look;
    look.script = script;
    // Only the main family is kept in look.family and reported; a Latin font put in front of it on
    // mixed pages is not.
    look.family = rng.pick(script == Script::english       ? latinFamilies
                           : script == Script::traditional ? traditionalFamilies
                                                           : simplifiedFamilies);
    QStringList families = {look.family};
    if (script == Script::mixed && rng.chance(50))
        families.prepend(rng.pick(latinFamilies)); // a Latin interface font, Chinese from the fallback
    look.base.setFamilies(families);
    const int weight = rng.below(10);
    // Of ten outcomes seven are normal, two medium and one bold.
    look.base.setWeight(weight < 7 ? QFont::Normal : weight < 9 ? QFont::Medium : QFont::Bold);
    look.base.setHintingPreference(
        QList{QFont::PreferNoHinting, QFont::PreferVerticalHinting, QFont::PreferFullHinting}.at(rng.below(3)));
    const int aa = rng.below(20);
    // Half the pages are grey, 35% subpixel and 15% without antialiasing.
    look.antialiasing = aa < 10 ? Antialiasing::grey : aa < 17 ? Antialiasing::subpixel : Antialiasing::none;
    if (look.antialiasing == Antialiasing::none)
        look.base.setStyleStrategy(QFont::NoAntialias);
    look.px = rng.between(11, 18);
    look.scale = rng.chance(25) ? 2 : 1;
    // Light and dark are listed twice and so come up in a third of pages each, the other two
    // themes in a sixth each.
    look.themeName = QStringList{"light", "light", "dark", "dark", "coloured", "low-contrast"}.at(rng.below(6));
    look.theme = themeNamed(look.themeName);
    return look;
}

// Colour fringes as an LCD's subpixel rendering leaves them: red a third of a pixel to the left,
// blue a third to the right.
QImage subpixelFringes(const QImage &image)
{
    // The source must have 32 bits per pixel, since its lines are read as QRgb. Writing to out
    // detaches it, so the source stays unchanged even if the conversion had nothing to do.
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        // The first and last columns keep their colours, as each lacks a neighbour on one side.
        for (int x = 1; x + 1 < out.width(); ++x) {
            // Values are read from the untouched source, so a changed pixel does not bleed into
            // the next. At an edge with red 30 here and 240 to the right the result is (60 + 240)
            // / 3 = 100.
            row[x] = qRgb((2 * qRed(in[x]) + qRed(in[x + 1])) / 3, qGreen(in[x]), (2 * qBlue(in[x]) + qBlue(in[x - 1])) / 3);
        }
    }
    return out;
}

} // namespace

Page generated(quint32 seed)
{
    // Font engines cached while earlier pages were drawn change how this one's glyphs come out,
    // so each page starts from an empty cache: a seed draws the same page in any order.
    QFont::cleanup();
    Rng rng(seed);
    const int s = rng.below(20);
    // Of twenty outcomes eight are Simplified, six Traditional, four mixed and two English: 40,
    // 30, 20 and 10%.
    const Script script = s < 8 ? Script::simplified : s < 14 ? Script::traditional : s < 18 ? Script::mixed : Script::english;
    // The look takes its draws before the layout is chosen, so an extra draw in lookOf() would
    // change layouts as well as fonts.
    const Look look = lookOf(script, rng);
    const Writer w(script, rng);
    Page page;
    // Table and file list are one function with a flag, so seven functions serve eight equally
    // likely layouts.
    switch (rng.below(8)) {
    case 0: page = chat(look, rng, w); break;
    case 1: page = mail(look, rng, w); break;
    case 2: page = table(look, rng, w, false); break;
    case 3: page = table(look, rng, w, true); break;
    case 4: page = settings(look, rng, w); break;
    case 5: page = code(look, rng, w); break;
    case 6: page = menu(look, rng, w); break;
    default: page = toolbar(look, rng, w); break;
    }
    if (look.antialiasing == Antialiasing::subpixel)
        page.image = subpixelFringes(page.image);
    // Set after the layout has run, because each layout function returns a new Page that replaces
    // this one.
    page.family = look.family;
    page.theme = look.themeName;
    page.seed = seed;
    page.pixelSize = look.px;
    page.dark = look.themeName == "dark";
    // Spaces are taken out of the family, "Noto Sans CJK SC" becoming "NotoSansCJKSC", so that the
    // name stays one word.
    page.name = QString("g%1-%2-%3-%4-%5px@%6x-%7")
                    .arg(seed)
                    .arg(page.layout, scriptName(script), QString(look.family).remove(' '))
                    .arg(look.px)
                    .arg(look.scale)
                    .arg(look.themeName);
    return page;
}

// The two sets come from ranges of seeds far apart, so neither grows into the other.
QList<quint32> tuningSeeds()
{
    // Seeds 1000 to 1239.
    QList<quint32> out(240);
    std::iota(out.begin(), out.end(), 1000u);
    return out;
}

// A second range to tune on, larger, for the kinds of page too few in the first.
QList<quint32> moreTuningSeeds()
{
    // Seeds 3000 to 3999. A longer list would have to stop before 5000, where the framed pages
    // begin.
    QList<quint32> out(1000);
    std::iota(out.begin(), out.end(), 3000u);
    return out;
}

// A third range to tune on, for failures the other two no longer show.
QList<quint32> freshSeeds()
{
    // Seeds 6000 to 6999, above the framed pages' 5000 to 5199.
    QList<quint32> out(1000);
    std::iota(out.begin(), out.end(), 6000u);
    return out;
}

// A wide range to tune on, for kinds of page that the others hold too few of (Traditional at 11 or
// 12 px): its pages are picked by name.
QList<quint32> wideTuningSeeds()
{
    // Seeds 700000 to 703999.
    QList<quint32> out(4000);
    std::iota(out.begin(), out.end(), 700000u);
    return out;
}

QList<quint32> heldOutSeeds()
{
    // Seeds 900000 to 900159. The held-out ranges start 20000 apart, so each can grow without
    // touching the next.
    QList<quint32> out(160);
    std::iota(out.begin(), out.end(), 900000u);
    return out;
}

// A second held-out range, drawn once the first had been read at the end of several rounds of
// tuning: its figures are those of pages no round has seen.
QList<quint32> laterHeldOutSeeds()
{
    // Seeds 920000 to 920159.
    QList<quint32> out(160);
    std::iota(out.begin(), out.end(), 920000u);
    return out;
}

// A third, drawn once the second had been read too.
QList<quint32> thirdHeldOutSeeds()
{
    // Seeds 940000 to 940159.
    QList<quint32> out(160);
    std::iota(out.begin(), out.end(), 940000u);
    return out;
}

// A fourth, drawn once the third had been read too.
QList<quint32> fourthHeldOutSeeds()
{
    // Seeds 960000 to 960159.
    QList<quint32> out(160);
    std::iota(out.begin(), out.end(), 960000u);
    return out;
}

// A fifth, drawn once the fourth had been read too.
QList<quint32> fifthHeldOutSeeds()
{
    // Seeds 980000 to 980159, the highest range in use here.
    QList<quint32> out(160);
    std::iota(out.begin(), out.end(), 980000u);
    return out;
}

} // namespace OcrCorpus
