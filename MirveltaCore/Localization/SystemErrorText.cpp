/*
 * Turns a system error number into a short translated reason, looked up on each call so it follows
 * the running language.
 */
#include "Localization/SystemErrorText.h"

#include "Files/FileToolkit.h"
#include "Localization/Localization.h"

#include <cerrno>
#include <cstring>

QString systemErrorText(int error)
{
    switch (error) {
    case 0: return L("没有错误");
    // This project constant must differ from every errno listed here, or the duplicate case label
    // will not compile.
    case FileToolkit::notRegularFile: return L("不是普通文件");
    case EACCES: return L("没有权限");
    case EPERM: return L("不允许此操作");
    case ENOENT: return L("文件或文件夹不存在");
    case EEXIST: return L("文件已存在");
    case EISDIR: return L("这是一个文件夹");
    case ENOTDIR: return L("路径中有一项不是文件夹");
    case ENOSPC: return L("磁盘空间不足");
    case EDQUOT: return L("超出了磁盘配额");
    case EROFS: return L("文件系统是只读的");
    case EIO: return L("读写出错");
    case ENAMETOOLONG: return L("名称太长");
    case ELOOP: return L("符号链接层数太多");
    case EBUSY:
    case ETXTBSY: return L("正被使用");
    case EMFILE:
    case ENFILE: return L("打开的文件太多");
    case ENOMEM: return L("内存不足");
    case EFBIG: return L("文件太大");
    case EXDEV: return L("不能跨文件系统移动");
    case ETIMEDOUT: return L("操作超时");
    case ECONNREFUSED: return L("连接被拒绝");
    case ENOTEMPTY: return L("文件夹不是空的");
    case EINVAL: return L("参数无效");
    case ENOSYS:
    case EOPNOTSUPP: return L("系统不支持此操作");
    default:
        // Rare errors keep the system's own words, marked by their number.
        return L("系统错误 %ld（%@）", error, QString::fromLocal8Bit(std::strerror(error)));
    }
}
