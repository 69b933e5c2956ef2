#include "render/image/OutputFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace quillon::render {
namespace {

// The signal handler may use nothing that allocates or locks, so the pending
// temporary files are kept in a fixed table of plain buffers, each marked
// pending only once its path is complete.
constexpr int kSlots = 32;
constexpr size_t kPathBytes = 4096;

struct PendingSlot {
    std::atomic<bool> pending{false};
    char path[kPathBytes];
};

PendingSlot pendingSlots[kSlots];
std::mutex slotsMutex;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int signal)
{
    OutputFile::removePending();
    // The signal is blocked while its handler runs; raised again with the
    // default action, it ends the program as soon as the handler returns.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

sigset_t handledSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals)
        sigaddset(&set, signal);
    return set;
}

void installHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kSignals) {
            struct sigaction previous {};
            sigaction(signal, nullptr, &previous);
            // An ignored signal (nohup) stays ignored; a program's own handler stays its own.
            if ((previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = onSignal;
            action.sa_mask = handledSignals();
            sigaction(signal, &action, nullptr);
        }
    });
}

// Holds off the handled signals while a temporary file is made and entered in
// the table, so that none can exist unrecorded.
class SignalsHeld {
public:
    SignalsHeld()
    {
        const sigset_t set = handledSignals();
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

int claimSlot(const std::string& path)
{
    if (path.size() >= kPathBytes)
        return -1;
    std::lock_guard lock(slotsMutex);
    for (int i = 0; i < kSlots; ++i) {
        PendingSlot& slot = pendingSlots[i];
        if (!slot.pending.load()) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.pending.store(true, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void releaseSlot(int slot)
{
    if (slot >= 0)
        pendingSlots[slot].pending.store(false, std::memory_order_release);
}

// mkstemp makes the file readable by its owner only; a picture gets the mode
// any new file of the user gets.
mode_t fileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string reason() { return std::strerror(errno); }

std::atomic<bool> unnamedRefused{false};

// Six letters or digits for a temporary name that linkat, unlike mkstemp,
// cannot choose itself.
std::string randomSuffix()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<uint64_t> drawn{0};
        uint64_t mixed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (drawn.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(::getpid());
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(mixed);
            mixed = (mixed >> 8) | (mixed << 56);
        }
    }
    std::string suffix;
    for (const unsigned char byte : bytes)
        suffix += kLetters[byte % (sizeof kLetters - 1)];
    return suffix;
}

}  // namespace

OutputFile::OutputFile(std::string finalPath, Temporary temporary) : finalPath_(std::move(finalPath))
{
    const std::filesystem::path final(finalPath_);
    if (!final.has_filename())
        throw std::runtime_error(finalPath_ + ": names a folder, not a file");
    installHandlers();
    std::error_code absoluteError;
    folder_ = std::filesystem::absolute(final.has_parent_path() ? final.parent_path() : ".", absoluteError).string();
    if (temporary == Temporary::Unnamed && makeUnnamed())
        return;
    makeNamed();
}

bool OutputFile::makeUnnamed()
{
    // Any refusal, whether the system's (no O_TMPFILE on this filesystem or
    // kernel) or the folder's, takes the named way, which tells the latter in
    // its own words.
    if (unnamedRefused.load())
        return false;
    // A program made undumpable keeps the programs it starts (ffmpeg) out of
    // its /proc/<pid>/fd.
    if (::prctl(PR_GET_DUMPABLE) != 1)
        return false;
    const int fd = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Writers, and the programs this one starts, open the file by this name:
    // without /proc, or with the /proc of another pid namespace, it names
    // nothing or another file.
    std::string path = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    tempPath_ = std::move(path);
    return true;
}

void OutputFile::makeNamed()
{
    const std::filesystem::path final(finalPath_);
    const std::string folder = final.has_parent_path() ? final.parent_path().string() : ".";
    std::string name =
        (std::filesystem::path(folder_) / ("." + final.filename().string() + ".partial-XXXXXX")).string();
    SignalsHeld held;
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        throw std::runtime_error("cannot write in " + folder + ": " + reason());
    ::fchmod(fd, fileMode());
    ::close(fd);
    slot_ = claimSlot(name);
    if (slot_ < 0) {
        ::unlink(name.c_str());
        throw std::runtime_error(finalPath_ + ": too many output files pending at once");
    }
    tempPath_ = std::move(name);
}

OutputFile::~OutputFile()
{
    if (unnamed())
        ::close(fd_);
    else if (!committed_)
        ::unlink(tempPath_.c_str());
    releaseSlot(slot_);
}

void OutputFile::write(const std::function<void(const std::string& path)>& write) const
{
    try {
        write(tempPath_);
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        const size_t n = tempPath_.size();
        const bool namesTemp = what.compare(0, n, tempPath_) == 0 &&
                               (what.size() == n || !std::isdigit(static_cast<unsigned char>(what[n])));
        if (!unnamed() || typeid(e) != typeid(std::runtime_error) || !namesTemp)
            throw;
        throw std::runtime_error(finalPath_ + what.substr(n));
    }
}

void OutputFile::commit()
{
    if (committed_)
        throw std::logic_error(finalPath_ + ": committed twice");
    if (unnamed())
        commitUnnamed();
    else
        commitNamed();
    committed_ = true;
}

void OutputFile::commitNamed()
{
    const std::string names = tempPath_ + " to " + finalPath_;
    // Written data first, then the new name: after a crash the final name
    // holds the old file or the whole new one.
    const int fd = ::open(tempPath_.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        const std::string why = reason();
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("cannot save " + names + ": " + why);
    }
    ::close(fd);
    if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0)
        throw std::runtime_error("cannot rename " + names + ": " + reason());
    releaseSlot(slot_);
    slot_ = -1;
}

void OutputFile::commitUnnamed()
{
    // The file was made readable and writable by its owner alone, so that a
    // writer can open it again whatever the umask; it leaves with the mode any
    // new file of the user gets. Written data first, then a name.
    if (::fchmod(fd_, fileMode()) != 0 || ::fsync(fd_) != 0)
        throw std::runtime_error("cannot save " + finalPath_ + ": " + reason());

    // linkat never replaces a file: the whole file gets a fresh temporary name,
    // renamed over the final one. Only now can a name be left behind, and only
    // by a kill that cannot be handled; it then names the whole file.
    const std::string stem =
        (std::filesystem::path(folder_) / ("." + std::filesystem::path(finalPath_).filename().string() + ".partial-"))
            .string();
    std::string linked;
    SignalsHeld held;
    for (int attempt = 0;; ++attempt) {
        linked = stem + randomSuffix();
        if (::linkat(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) == 0)
            break;
        const int error = errno;
        if (error == EEXIST && attempt < 100)
            continue;
        // Where /proc links are refused, the descriptor itself may be linked.
        if (error != EEXIST && ::linkat(fd_, "", AT_FDCWD, linked.c_str(), AT_EMPTY_PATH) == 0)
            break;
        errno = error;
        throw std::runtime_error("cannot save " + finalPath_ + ": " + reason());
    }
    // Entered only once it exists, lest a signal taken by another thread
    // unlink another program's file of the same name.
    slot_ = claimSlot(linked);
    if (::rename(linked.c_str(), finalPath_.c_str()) != 0) {
        const std::string why = reason();
        ::unlink(linked.c_str());
        releaseSlot(slot_);
        slot_ = -1;
        throw std::runtime_error("cannot rename " + linked + " to " + finalPath_ + ": " + why);
    }
    releaseSlot(slot_);
    slot_ = -1;
}

void OutputFile::refuseUnnamed(bool refuse) { unnamedRefused.store(refuse); }

void OutputFile::removePending()
{
    for (PendingSlot& slot : pendingSlots)
        if (slot.pending.load(std::memory_order_acquire))
            ::unlink(slot.path);
}

}  // namespace quillon::render
