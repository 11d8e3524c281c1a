#pragma once
// The run's private folder. Every run of the program (a window session or one command-line
// run) keeps its intermediate files in a folder of its own under the work folder, and holds
// a lock on a file inside it for its whole life: a folder whose lock is free belongs to a run
// whose process is gone, and only such folders are ever removed by another run.
//
// Layout: "<work folder>/run-<pid>-<random>/" holding ".owner" (the locked file), ".staged"
// (the hidden files and folders the run placed beside its outputs, one path a line) and
// "w/" (the jobs' own files, Ghostscript's temporary files).

#include <QString>

class RunFolder
{
public:
    // Removes what dead runs left (see removeAbandoned), then creates this run's folder and,
    // when `current`, makes it the process's current run folder. ok() tells whether that
    // worked.
    explicit RunFolder(const QString& workFolder, bool current = true);
    // Removes the folder, with every file the run staged beside its outputs and left there.
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool ok() const { return lockFd_ >= 0; }
    // The folder itself, with a trailing separator.
    const QString& root() const { return root_; }
    // The jobs' folder inside it, with a trailing separator.
    QString jobFolder() const;

    // Points TMPDIR at the jobs' folder, so that Ghostscript's and Qt's temporary files stay
    // inside the run. Call it before the run starts threads.
    void useForTemporaryFiles() const;

    // From SIGINT, SIGTERM and SIGHUP on: the current run folder and what it staged beside
    // its outputs are removed, then the process ends with the signal's own status.
    static void removeOnSignals();

    // The jobs' folder of the current run (trailing separator). Without a current run folder
    // (a test, a library caller): a folder of this process under `workFolder` (empty:
    // AppPaths::workFolder()), made when first asked for and kept until the process ends.
    static QString privateFolder(const QString& workFolder = {});
    // The current run's root folder (trailing separator), or "" when there is none.
    static QString currentRoot();

    // Records a hidden file or folder placed beside an output while it is being written
    // ("." + name + ... ".tmp", or a ".zolvane-" folder), so that the next run removes it
    // when this one is killed before it could. Does nothing without a current run folder.
    static void noteStaged(const QString& path);
    // Takes `path` off the list again (it was never made, or is gone).
    static void forgetStaged(const QString& path);

    // In `workFolder`: removes the run folders whose lock is free, with the staged files
    // they list, half-made run folders older than a minute, and loose files. Folders of live
    // runs (this process's included) and other sub-folders are left alone.
    static void removeAbandoned(const QString& workFolder);

private:
    QString work_;
    QString root_;
    int lockFd_ = -1;
};

// A hidden folder placed beside outputs while they are written ("<prefix>" followed by a random
// name, such as "<folder>/.zolvane-dividir-k3f9..."). Its name is journalled (noteStaged) before
// the folder is made, so a signal at any moment leaves nothing that the run's own removal or the
// next run would miss. It goes, with everything left in it, when this object goes.
class StagedFolder
{
public:
    explicit StagedFolder(const QString& prefix);
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    // The folder, without a trailing separator ("" when it could not be made).
    const QString& path() const { return path_; }

private:
    QString path_;
};
