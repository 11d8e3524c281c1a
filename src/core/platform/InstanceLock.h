#pragma once
// The per-user single-instance lock "Zolvane": a lock on a file in the user's runtime
// folder, freed by the system when the process ends (also after a crash).

#include <QString>

class InstanceLock
{
public:
    // Tries to take the lock on `<folder>/Zolvane` (default folder: the user's runtime
    // folder). Never blocks.
    explicit InstanceLock(const QString& folder = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool acquired() const { return fd_ >= 0; }
    QString path() const { return path_; }

private:
    int fd_ = -1;
    QString path_;
};
