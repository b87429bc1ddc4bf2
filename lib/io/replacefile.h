// A file replaced whole or not at all.
//
// The bytes go to a new file next to the target ("<name>.tmp<process>-<n>",
// the name shortened where that would pass the folder's longest name), which
// is flushed to the disk and then renamed over the target, and the folder is
// synced so that the rename survives a power loss; if anything fails, the
// new file is removed and a file already at the target keeps its old
// content. Renaming over a device or a pipe would replace it by a plain
// file, so a target that exists and is neither a regular file nor a link to
// one (/dev/null, /dev/full, a named pipe) is written in place, with no such
// protection; it is opened without waiting, so a named pipe that no program
// reads is refused at once ("it is a named pipe that no program is reading")
// instead of holding the caller. A link to a regular file stays a link: the
// file it points to is replaced. The replacement keeps the permissions of
// the file it replaces (a replacement that cannot be given them is a
// failure), and its owner and group where the process may give them.
//
// Failures are not thrown but kept: the first one since open() is what
// failure() explains, in the system's words, and every later call after a
// failure does nothing.
#ifndef QUON_LIB_IO_REPLACEFILE_H
#define QUON_LIB_IO_REPLACEFILE_H

#include <cstddef>
#include <string>

class ReplaceFile {
public:
    ReplaceFile();           // no file open
    ~ReplaceFile();          // an unfinished file is abandoned: the target stays as it was
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    // Starts the new content of 'name', abandoning a file still open. An
    // existing regular file that the process may not write is not replaced.
    // False when no file could be started (see failure()).
    bool open(const std::string& name);
    // Hands 'size' bytes to the system; false once anything has failed.
    bool write(const char* data, std::size_t size);
    // Finishes the file: on the disk, then in the target's place, unless a
    // failure was seen, in which case the target is left as it was. False
    // when the target did not receive the new content.
    bool commit();

    // Removes every new file of this process that has not yet been renamed
    // or abandoned. Only unlink() is called, so a handler of SIGINT or
    // SIGTERM may call it before the process ends.
    static void removeUnfinished();

    bool isOpen() const;
    // Empty while everything since open() succeeded.
    const std::string& failure() const;

private:
    int fd;                  // -1 while no file is open
    std::string target;      // the file that gets the content
    std::string temporary;   // where it is written first; empty when in place
    std::string failureReason;
    int unfinishedPlace;     // where removeUnfinished() finds 'temporary'; -1: nowhere

    bool openInPlace();
    void syncFolder();
    void noteFailure(int error);
};

#endif // QUON_LIB_IO_REPLACEFILE_H
