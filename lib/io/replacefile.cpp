#include "lib/io/replacefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Attempts at a free name for the new file before giving up.
constexpr int temporaryNames = 100;

// The new files not yet renamed, for removeUnfinished(): copies of their
// names in fixed places, since a signal handler may neither allocate nor
// read a string that another thread is changing. A place is free (0), being
// filled (1) or holds a name (2). A file that finds no free place is still
// written; only an interruption would leave it behind.
constexpr int unfinishedPlaces = 16;
struct UnfinishedPlace {
    std::atomic<int> state{0};
    char name[PATH_MAX];
};
UnfinishedPlace unfinished[unfinishedPlaces];

int noteUnfinished(const std::string& name)
{
    if (name.size() >= PATH_MAX)
        return -1;
    for (int k = 0; k < unfinishedPlaces; ++k) {
        int expected = 0;
        if (unfinished[k].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(unfinished[k].name, name.c_str(), name.size() + 1);
            unfinished[k].state.store(2);
            return k;
        }
    }
    return -1;
}

void forgetUnfinished(int place)
{
    if (place >= 0)
        unfinished[place].state.store(0);
}

// The folder of a path ("." for a bare name) and the name in it.
void split(const std::string& path, std::string& folder, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

} // namespace

void ReplaceFile::removeUnfinished()
{
    for (UnfinishedPlace& place : unfinished)
        if (place.state.load() == 2)
            ::unlink(place.name);
}

ReplaceFile::ReplaceFile()
    : fd(-1), unfinishedPlace(-1)
{
}

ReplaceFile::~ReplaceFile()
{
    if (fd >= 0) {
        noteFailure(ECANCELED);
        commit();
    }
}

bool ReplaceFile::open(const std::string& name)
{
    if (fd >= 0) {
        noteFailure(ECANCELED);
        commit();
    }
    failureReason.clear();
    target = name;
    temporary.clear();
    if (name.empty()) {
        noteFailure(ENOENT);
        return false;
    }

    bool inPlace = false;
    bool exists = false;
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) {
        exists = true;
        if (S_ISLNK(st.st_mode)) {
            // Replace the file the link points to, not the link itself. A
            // link that leads nowhere is written through: that creates its
            // target, as opening it always did.
            if (char* real = ::realpath(name.c_str(), nullptr)) {
                target = real;
                std::free(real);
                if (::stat(target.c_str(), &st) != 0)
                    inPlace = true;
            } else {
                inPlace = true;
            }
        }
        if (!inPlace && !S_ISREG(st.st_mode))
            inPlace = true;  // a device or a pipe: writing is all it takes
    }

    if (inPlace)
        return openInPlace();

    // The rename needs only the folder to be writable; a file the user
    // protected against writing must not be replaced behind its back.
    if (exists) {
        errno = 0;
        if (::access(target.c_str(), W_OK) != 0) {
            noteFailure(errno);
            return false;
        }
    }
    // "<name>.tmp<process>-<n>", its name shortened to fit the folder's
    // longest name: a target whose own name is that long still gets a new
    // file beside it.
    std::string folder;
    std::string base;
    split(target, folder, base);
    const std::string suffix = ".tmp" + std::to_string(::getpid()) + "-";
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room = nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255;
    const std::size_t keep = room > suffix.size() + 3 ? room - suffix.size() - 3 : 0;
    const std::string stem = target.substr(0, target.size() - base.size())
                             + base.substr(0, std::min(base.size(), keep)) + suffix;
    // A replacement starts private and gets the old file's permissions once
    // it carries the old file's owner; a new file gets the usual ones (0666
    // less the process's umask).
    const mode_t startMode = exists ? 0600 : 0666;
    for (int n = 0; n < temporaryNames && fd < 0; ++n) {
        const std::string candidate = stem + std::to_string(n);
        errno = 0;
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, startMode);
        if (fd >= 0) {
            temporary = candidate;
            unfinishedPlace = noteUnfinished(temporary);
        } else if (errno != EEXIST || n + 1 == temporaryNames) {
            noteFailure(errno);
            return false;
        }
    }
    if (exists) {
        // Owner and group as far as the system lets this process give them
        // (only the superuser may give a file away; a member of the old
        // group may keep it); what cannot be kept stays this process's own.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        // Without the old permissions a private file would come back
        // readable by others: that is a failure, not a detail.
        errno = 0;
        if (::fchmod(fd, st.st_mode & 07777) != 0) {
            noteFailure(errno);
            commit();
            return false;
        }
    }
    return true;
}

// A device or a pipe: opened where it is, without waiting, since a named
// pipe that no program reads would otherwise hold the caller until one does.
bool ReplaceFile::openInPlace()
{
    struct stat st;
    const bool pipe = ::stat(target.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    // A folder of that name: opening it for writing answers EISDIR, which
    // is the reason a user needs.
    errno = 0;
    fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        if (pipe && errno == ENXIO)
            failureReason = "it is a named pipe that no program is reading";
        else
            noteFailure(errno);
        return false;
    }
    // Once open, writes wait for a slow reader as they would on a file.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

bool ReplaceFile::write(const char* data, std::size_t size)
{
    if (fd < 0 || !failureReason.empty())
        return false;
    while (size > 0) {
        errno = 0;
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            noteFailure(n < 0 ? errno : 0);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReplaceFile::commit()
{
    if (fd < 0)
        return false;
    // Only a new file is synced: it must be on the disk before it takes the
    // old file's place, or a crash could leave the name with neither.
    if (failureReason.empty() && !temporary.empty()) {
        errno = 0;
        if (::fsync(fd) != 0)
            noteFailure(errno);
    }
    errno = 0;
    if (::close(fd) != 0)
        noteFailure(errno);
    fd = -1;
    if (!temporary.empty()) {
        bool renamed = false;
        if (failureReason.empty()) {
            errno = 0;
            renamed = std::rename(temporary.c_str(), target.c_str()) == 0;
            if (renamed)
                syncFolder();
            else
                noteFailure(errno);
        }
        if (!renamed)
            ::unlink(temporary.c_str());
        forgetUnfinished(unfinishedPlace);
        unfinishedPlace = -1;
        temporary.clear();
    }
    return failureReason.empty();
}

// The rename lives in the folder: until the folder is on the disk, a power
// loss may bring back the old file, or no file at all, after a save that was
// reported done.
void ReplaceFile::syncFolder()
{
    std::string folder;
    std::string base;
    split(target, folder, base);
    errno = 0;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        noteFailure(errno);
        return;
    }
    errno = 0;
    // Some file systems cannot sync a folder and say so (EINVAL); they
    // keep the rename by other means.
    if (::fsync(dir) != 0 && errno != EINVAL)
        noteFailure(errno);
    ::close(dir);
}

bool ReplaceFile::isOpen() const
{
    return fd >= 0;
}

const std::string& ReplaceFile::failure() const
{
    return failureReason;
}

// 'error' is the system's error number as the failed call left it, read
// right after that call (errno is cleared before each call examined, so a
// value left by an earlier, unrelated call never explains this one); 0 when
// the call gave no reason.
void ReplaceFile::noteFailure(int error)
{
    if (!failureReason.empty())
        return;
    failureReason = error != 0 ? std::strerror(error) : "the file could not be written";
}
