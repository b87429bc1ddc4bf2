#include "lib/replacefile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Attempts at a free name for the new file before giving up.
constexpr int temporaryNames = 100;

} // namespace

ReplaceFile::ReplaceFile()
    : fd(-1)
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
    mode_t mode = 0;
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
        mode = st.st_mode & 0777;
    }

    if (inPlace) {
        // A folder of that name: opening it for writing answers EISDIR,
        // which is the reason a user needs.
        errno = 0;
        fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            noteFailure(errno);
        return fd >= 0;
    }

    // The rename needs only the folder to be writable; a file the user
    // protected against writing must not be replaced behind its back.
    if (exists) {
        errno = 0;
        if (::access(target.c_str(), W_OK) != 0) {
            noteFailure(errno);
            return false;
        }
    }
    const std::string stem = target + ".tmp" + std::to_string(::getpid()) + "-";
    for (int n = 0; n < temporaryNames && fd < 0; ++n) {
        const std::string candidate = stem + std::to_string(n);
        errno = 0;
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary = candidate;
        } else if (errno != EEXIST || n + 1 == temporaryNames) {
            noteFailure(errno);
            return false;
        }
    }
    // The replacement keeps the permissions of the file it replaces; a
    // new file gets the usual ones (0666 less the process's umask).
    if (exists)
        (void)::fchmod(fd, mode);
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
        if (failureReason.empty()) {
            errno = 0;
            if (std::rename(temporary.c_str(), target.c_str()) != 0)
                noteFailure(errno);
        }
        if (!failureReason.empty())
            ::unlink(temporary.c_str());
        temporary.clear();
    }
    return failureReason.empty();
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
