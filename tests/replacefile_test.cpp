// Replacing a file whole: what must hold besides the content, where a
// failure would only show after a power loss, for a long name, or with a
// named pipe at the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "lib/io/replacefile.h"
#include "tests/testsupport.h"

namespace {

// Every fsync of this program passes here (the library is linked in
// statically, so this definition is the one its calls reach): the inode
// of each folder synced, and what the watched file held at that moment.
struct FolderSync {
    ino_t folder;
    std::string watchedContent;
};
std::vector<FolderSync> folderSyncs;
std::string watched;

} // namespace

extern "C" int fsync(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        folderSyncs.push_back({st.st_ino, testsupport::slurp(watched)});
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

class ReplaceFileTest : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        folder = testing::TempDir() + "replacefile_" + std::to_string(::getpid()) + "/";
        clear();
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0) << folder;
    }
    void TearDown() override { clear(); }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void put(const std::string& file, const std::string& text) const
    {
        std::ofstream(folder + file, std::ios::binary) << text;
    }

    // The reason of the failure, empty when 'text' replaced the file.
    static std::string replace(const std::string& path, const std::string& text)
    {
        ReplaceFile file;
        if (file.open(path))
            file.write(text.data(), text.size());
        file.commit();
        return file.failure();
    }

private:
    void clear() const
    {
        for (const std::string& e : entries())
            ::unlink((folder + e).c_str());
        ::rmdir(folder.c_str());
    }
};

// The rename is only durable once the folder that holds it is synced: a
// save reported done must not come back as the old file after a power loss.
TEST_F(ReplaceFileTest, TheFolderIsSyncedAfterTheRename)
{
    put("design.quon", "old\n");
    struct stat dir;
    ASSERT_EQ(::stat(folder.c_str(), &dir), 0);
    watched = folder + "design.quon";
    folderSyncs.clear();
    EXPECT_EQ(replace(folder + "design.quon", "new\n"), "");
    watched.clear();
    ASSERT_EQ(folderSyncs.size(), 1u);
    EXPECT_EQ(folderSyncs[0].folder, dir.st_ino);
    EXPECT_EQ(folderSyncs[0].watchedContent, "new\n") << "synced before the rename";
}

// A name as long as the folder allows leaves no room for ".tmp<process>-0"
// behind it; the new file's name is shortened instead.
TEST_F(ReplaceFileTest, ANameOfTheLongestLengthIsReplaced)
{
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 16);
    const std::string longest(static_cast<std::size_t>(nameMax), 'n');
    for (const std::string& name : {longest, longest.substr(0, static_cast<std::size_t>(nameMax) - 5)}) {
        SCOPED_TRACE(name.size());
        put(name, "old\n");
        EXPECT_EQ(replace(folder + name, "new\n"), "");
        EXPECT_EQ(testsupport::slurp(folder + name), "new\n");
        EXPECT_EQ(entries(), std::vector<std::string>{name});
        ::unlink((folder + name).c_str());
    }
}

// Owner and group stay with the file (only the superuser may give a new
// file to another user), and so do permissions beyond the usual ones.
TEST_F(ReplaceFileTest, OwnerGroupAndPermissionsAreKept)
{
    put("design.quon", "old\n");
    const std::string path = folder + "design.quon";
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 4321 : ::geteuid();
    const gid_t group = root ? 8765 : ::getegid();
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    EXPECT_EQ(replace(path, "new\n"), "");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(testsupport::slurp(path), "new\n");
}

// A named pipe is written where it is. Without a reader it is refused at
// once, in words a user understands, instead of holding the caller (the
// window) until some program opens it; with one, the reader gets the text.
TEST_F(ReplaceFileTest, ANamedPipeIsWrittenWhenReadAndRefusedAtOnceOtherwise)
{
    const std::string pipe = folder + "pipe.quon";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    // Were the open to wait, the alarm ends the test as a failure.
    ::alarm(20);
    EXPECT_EQ(replace(pipe, "text\n"), "it is a named pipe that no program is reading");

    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(replace(pipe, "text\n"), "");
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 5);
    EXPECT_STREQ(got, "text\n");
    ::close(reader);
    ::alarm(0);
    EXPECT_EQ(entries(), std::vector<std::string>{"pipe.quon"});
}

// What an interrupted program calls from its signal handler: the new
// files not yet in place go, a finished one stays.
TEST_F(ReplaceFileTest, UnfinishedNewFilesAreRemovedOnRequest)
{
    put("kept.dat", "old\n");
    ReplaceFile done;
    ASSERT_TRUE(done.open(folder + "done.dat"));
    ASSERT_TRUE(done.write("done\n", 5));
    ASSERT_TRUE(done.commit());
    ReplaceFile first;
    ReplaceFile second;
    ASSERT_TRUE(first.open(folder + "kept.dat"));
    ASSERT_TRUE(second.open(folder + "new.dat"));
    ASSERT_EQ(entries().size(), 4u) << "two new files beside kept.dat and done.dat";
    ReplaceFile::removeUnfinished();
    EXPECT_EQ(entries(), (std::vector<std::string>{"done.dat", "kept.dat"}));
    EXPECT_EQ(testsupport::slurp(folder + "kept.dat"), "old\n");
    EXPECT_FALSE(first.commit());
    EXPECT_FALSE(second.commit());
    EXPECT_EQ(entries(), (std::vector<std::string>{"done.dat", "kept.dat"}));
}

} // namespace
