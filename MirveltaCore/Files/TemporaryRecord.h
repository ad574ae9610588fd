#pragma once

#include "Files/FileToolkit.h"

#include <mutex>
#include <QString>
#include <QStringList>

// Temporaries that writes into the user's folders leave while they run, remembered in a private
// record so that those of a process that was killed, or quit before its write ended, are removed
// later. Only recorded names are ever removed: nothing is looked for by pattern in those folders.
//
// Each process keeps its own record (`<id>.json`) beside a lock file (`<id>.lock`) that it holds
// for its life; a record whose lock can be taken belongs to a process that is gone.
class TemporaryRecord {
public:
    // Opens the record in `folder` (made private) and removes the temporaries that processes which
    // are gone left behind, with their records.
    explicit TemporaryRecord(const QString &folder);
    ~TemporaryRecord();
    TemporaryRecord(const TemporaryRecord &) = delete;
    TemporaryRecord &operator=(const TemporaryRecord &) = delete;

    // Noted before the temporary at `path` (absolute) is created; dropped once it is placed or gone.
    void add(const QString &path);
    void drop(const QString &path);
    // Removes the temporaries still being written now (writes that a quit cuts off). They stay
    // recorded, in case a write creates its file after this.
    void removeRunning();
    QStringList running() const;

    // The record of this process, for writes into the user's folders; none until one is set.
    static TemporaryRecord *shared();
    static void setShared(TemporaryRecord *record);

private:
    void removeLeftovers();
    void save();

    QString m_folder;
    FileToolkit::Descriptor m_dir;
    FileToolkit::Descriptor m_lock;
    QString m_id;
    mutable std::mutex m_mutex;
    QStringList m_paths;
};
