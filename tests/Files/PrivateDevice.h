#pragma once
// A character device for tests of what is never written over. Made in the test's own folder when
// this process may make device nodes (as root, where a fault would replace the system's own
// /dev/full); otherwise /dev/full itself, which an ordinary user cannot replace.
#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <sys/sysmacros.h>

inline QString privateDevice(const QString &folder)
{
    QString node = folder + QStringLiteral("/full");
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        return node;
    return QStringLiteral("/dev/full");
}
