// A result written under a temporary name beside its final one and renamed
// over it when complete, so that no reader ever sees a half-written file:
// a failure, an exception or an interrupting signal leaves the old file (or
// none) and no temporary. Asked for, the temporary file has no name at all
// until it is whole, so that even a kill that cannot be handled (SIGKILL, the
// out-of-memory killer) leaves nothing behind.
#pragma once

#include <functional>
#include <string>

namespace quillon::render {

class OutputFile {
public:
    enum class Temporary {
        // ".<name>.partial-XXXXXX" from the start, removed by the signal handlers.
        Named,
        // A file without a name in the final file's folder (O_TMPFILE), written
        // through its /proc/<pid>/fd path and given a name only once whole;
        // Named where the filesystem, the kernel or a missing /proc refuse it.
        Unnamed,
    };

    // Makes the temporary file in the final file's folder. Throws
    // std::runtime_error naming the folder when it is missing or not writable.
    // The first one installs handlers for SIGINT, SIGTERM and SIGHUP (where
    // those are neither ignored nor handled already) that remove every pending
    // temporary file and then end the program by the signal as before.
    explicit OutputFile(std::string finalPath, Temporary temporary = Temporary::Named);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& finalPath() const { return finalPath_; }
    // Where the result is to be written; the file exists, empty, from the start.
    // An unnamed file's path is /proc/<this program's pid>/fd/<n>: this program
    // and the programs it starts can open it (by name, as a writer that takes a
    // path does) for as long as this object lives.
    const std::string& tempPath() const { return tempPath_; }
    bool unnamed() const { return fd_ >= 0; }

    // Runs write(tempPath()). An unnamed file's failure that begins with its
    // /proc path names the final file instead, which the user knows.
    void write(const std::function<void(const std::string& path)>& write) const;

    // Makes the result durable and renames it over the final name (an unnamed
    // file is first linked under a fresh ".<name>.partial-XXXXXX"). Throws
    // std::runtime_error naming the files; the temporary then goes with the
    // destructor.
    void commit();

    // Unlinks every pending temporary file; async-signal-safe, for a program
    // that handles these signals itself.
    static void removePending();

    // Makes the files made from now on refuse Temporary::Unnamed as a system
    // without it does, so that tests can take the named way where it exists.
    static void refuseUnnamed(bool refuse);

private:
    void makeNamed();
    bool makeUnnamed();
    void commitNamed();
    void commitUnnamed();

    std::string finalPath_;
    std::string folder_;  // absolute, where the temporary name goes
    std::string tempPath_;
    int fd_ = -1;    // the unnamed file, open until the object goes
    int slot_ = -1;  // in the table of pending files the signal handler walks
    bool committed_ = false;
};

}  // namespace quillon::render
