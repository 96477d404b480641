// The registry functions over one REGEDIT4 file. The process keeps the tree it read plus a log of its own
// changes; a save locks the file (flock on registry.reg.lock), reads what is on disk now, replays the log on
// it and replaces the file atomically, so two processes never lose each other's values or tear the file.
#include "platform/Registry.h"
#include "platform/core/RegistryAnswers.h"

#include "platform/FileReplace.h"
#include "platform/Files.h"
#include "platform/posix/RegistryText.h"
#include "platform/posix/UserFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <variant>

namespace {

// Serves the registry calls from an in-memory tree, turning handles into key paths and queueing
// edits as Change records. A call takes the store's mutex, resolves its HKEY through BasePath and
// Child, then reads the tree or passes a change to Record, which applies it at once and keeps it
// pending. Closing a changed handle, flushing, deleting a key or ending the process leads to Save,
// which replays the pending list on a fresh read of the file. Opening and creating keys call
// Refresh first, so edits made by other processes show up there.
struct SetOp {
    std::string key;
    RegistryValue value;
};
// Replaying this record never creates its key: if another process removed the key meanwhile,
// nothing is left to delete.
struct DeleteValueOp {
    std::string key;
    std::string name;
};
struct CreateKeyOp {
    std::string key;
};
struct DeleteKeyOp {
    std::string key;
};
using Change = std::variant<SetOp, DeleteValueOp, CreateKeyOp, DeleteKeyOp>;

// Allocated by NewHandle and freed by RegCloseKey. It holds a path and no pointer into the tree,
// because Refresh and Save replace the whole tree and would leave such a pointer dangling.
struct KeyHandle {
    std::string path; // normalised, below HKEY_CURRENT_USER
    // Set once a call through this handle has recorded a change; without it RegCloseKey does not
    // save.
    bool changed = false;
};

// Stat data by which Refresh notices a replaced file. A missing file keeps all the defaults, so
// two looks at a missing file compare equal and cause no new read.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// Something is at `path` also when it cannot be stat'ed through (a symlink loop, a dangling link): lstat
// tells it apart from nothing at all, so such a file is kept rather than taken for a missing one.
FileIdentity Identify(const std::string& path)
{
    FileIdentity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = st.st_mtim;
    }
    return id;
}

// A registry file of ours holds a few kilobytes; one larger than this is not read (and is kept aside when
// the registry is next saved).
constexpr std::size_t kMaxRegistryFileBytes = 16u << 20;

// write may take only part of the text, so the loop goes on from `done` until all is out. Empty
// text succeeds without a call.
bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too; retrying on it could loop forever without progress.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// "/x/a" gives "/x", "/a" gives "/" and a bare "a" gives ".", so the result can always be opened
// as a folder name.
std::string ParentFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
                                      : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

// Creates each prefix in turn: "/home/u/.config" tries "/home", "/home/u", then the whole path.
// Results of mkdir are ignored because existing folders fail as well; a folder that is really
// absent shows up when Save opens the lock file.
void MakeFolders(const std::string& folder)
{
    std::string current;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        const std::size_t slash = folder.find('/', pos + 1);
        current = folder.substr(0, slash);
        if (!current.empty()) {
            ::mkdir(current.c_str(), 0700);
        }
        pos = slash;
    }
}

// Empty when the user has no home folder: the values then live in this process only.
std::string DefaultFile()
{
    const std::string base = XdgBaseFolder("XDG_CONFIG_HOME", "/.config");
    return base.empty() ? base : base + "/aquarium/registry.reg";
}

// Runs both on the live tree and when replaying on a newer file, so each case must cope with a
// tree that other processes have changed since the record was made.
void Apply(RegistryTree& tree, const Change& change)
{
    if (const auto* set = std::get_if<SetOp>(&change)) {
        // Recreates the key if it has gone in the meantime; a null result means the path is too
        // deep, and the change is dropped.
        if (RegistryKey* key = tree.EnsureKey(set->key)) {
            RegistryTree::SetValue(*key, set->value);
        }
    } else if (const auto* del = std::get_if<DeleteValueOp>(&change)) {
        if (RegistryKey* key = tree.Find(del->key)) {
            RegistryTree::RemoveValue(*key, del->name);
        }
    } else if (const auto* create = std::get_if<CreateKeyOp>(&change)) {
        tree.Ensure(create->key);
    } else if (const auto* remove = std::get_if<DeleteKeyOp>(&change)) {
        // RegDeleteKey checked this once, but another process may have added a subkey before the
        // replay. The key then stays, so that the subkey is not lost with it.
        if (!tree.HasSubkeys(remove->key)) {
            tree.Remove(remove->key);
        }
    }
}

class RegistryStore {
public:
    static RegistryStore& Get()
    {
        static RegistryStore store;
        return store;
    }

    // Saves what no close or flush has written yet, such as values set directly on
    // HKEY_CURRENT_USER, which has no KeyHandle to mark as changed.
    ~RegistryStore()
    {
        std::lock_guard lock(mutex);
        if (!pending_.empty()) {
            Save();
        }
    }

    // Guards the store and the handle set. The methods do not lock it themselves, so callers hold
    // it across the whole call; only the destructor takes it on its own.
    std::mutex mutex;

    // Starts over with another file: unsaved changes are dropped, and the new file is read on next
    // use. An empty path selects the default one.
    void SetFile(const std::string& path)
    {
        file_ = path.empty() ? DefaultFile() : path;
        pending_.clear();
        loaded_ = false;
        tree_ = RegistryTree{};
    }

    const std::string& File()
    {
        if (file_.empty()) {
            file_ = DefaultFile();
        }
        return file_;
    }

    // Brings the tree up to date with the file when another process replaced it.
    void Refresh()
    {
        const FileIdentity now = Identify(File());
        if (loaded_ && now == identity_) {
            return;
        }
        // The identity was taken before reading. If the file is replaced in between, the stored
        // identity is the older one and the next Refresh reads again instead of missing the
        // change.
        tree_ = ReadTree(now);
        // The new tree holds only what is on disk, so this process's unsaved edits are put back on
        // top.
        for (const Change& c : pending_) {
            Apply(tree_, c);
        }
        loaded_ = true;
    }

    // Reads the file only the first time; later calls return the tree in memory without looking at
    // the disk. Use Refresh where changes by others must be seen.
    RegistryTree& Tree()
    {
        if (!loaded_) {
            Refresh();
        }
        return tree_;
    }

    // Tree() comes before the push because a first load replays pending_; a change queued earlier
    // would be applied twice.
    void Record(Change change)
    {
        Apply(Tree(), change);
        pending_.push_back(std::move(change));
    }

    bool HasPending() const { return !pending_.empty(); }

    LONG Save()
    {
        const std::string& path = File();
        if (path.empty()) {
            return ERROR_ACCESS_DENIED;
        }
        MakeFolders(ParentFolder(path));
        const std::string lockPath = path + ".lock";
        const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0) {
            return ERROR_ACCESS_DENIED;
        }
        while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
        }
        const LONG result = SaveLocked(path);
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
        return result;
    }

private:
    // Reads the file as it is now. `diskWhole_` tells whether all of it was understood: false for a file
    // that is there but could not be read (no permission, a symlink loop, a FIFO, too large) or that stops
    // being valid part way, which the next save keeps aside instead of overwriting.
    RegistryTree ReadTree(const FileIdentity& id)
    {
        identity_ = id;
        diskWhole_ = true;
        if (!id.exists) {
            return RegistryTree{};
        }
        std::vector<char> bytes;
        int error = 0;
        if (ReadRegularFile(File(), kMaxRegistryFileBytes, bytes, error) != FileReadError::None) {
            diskWhole_ = false;
            return RegistryTree{};
        }
        RegistryParseResult parsed = ParseRegistryText(std::string_view(bytes.data(), bytes.size()));
        diskWhole_ = parsed.complete;
        return std::move(parsed.tree);
    }

    // Moves a file that was not read whole out of the way, under the first free name of registry.reg.bad,
    // registry.reg.bad.2, ...: every such file is kept, a second bad one as well as the first.
    bool KeepAside(const std::string& path)
    {
        for (int n = 1; n < 1000; ++n) {
            const std::string bad = path + ".bad" + (n == 1 ? std::string() : "." + std::to_string(n));
            struct stat st {};
            if (::lstat(bad.c_str(), &st) == 0) {
                continue;
            }
            // The first name not in use is taken, so rename does not overwrite an earlier bad
            // file. When .bad and .bad.2 to .bad.999 all exist, the method fails and the save is
            // refused.
            return ::rename(path.c_str(), bad.c_str()) == 0;
        }
        return false;
    }

    // Temporary files are only made under the lock, so one that is there while we hold it was left by a
    // writer that died mid-save.
    static void RemoveStaleTemporaries(const std::string& path)
    {
        const std::string folder = ParentFolder(path);
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the file
        // name.
        const std::string prefix = path.substr(path.rfind('/') + 1) + ".tmp.";
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) {
            return;
        }
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
                ::unlink((folder + "/" + entry->d_name).c_str());
            }
        }
        ::closedir(dir);
    }

    LONG SaveLocked(const std::string& path)
    {
        RegistryTree merged = ReadTree(Identify(path));
        for (const Change& c : pending_) {
            Apply(merged, c);
        }
        // A symbolic link stays a link: the file it leads to is kept aside and replaced (a dangling link
        // itself is kept aside).
        const std::string linked = FollowLinks(path);
        struct stat st {};
        if (!diskWhole_ && !KeepAside(::lstat(linked.c_str(), &st) == 0 ? linked : path)) {
            tree_ = std::move(merged);
            return ERROR_ACCESS_DENIED; // never replace what could not be read without keeping it
        }
        const std::string target = FollowLinks(path);
        RemoveStaleTemporaries(target);
        const std::string text = FormatRegistryText(merged);
        const std::string temp = target + ".tmp." + std::to_string(::getpid());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            tree_ = std::move(merged);
            return ERROR_ACCESS_DENIED;
        }
        const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
            ::unlink(temp.c_str());
            tree_ = std::move(merged);
            return ERROR_WRITE_FAULT; // the changes stay pending and are saved by the next attempt
        }
        const int dirFd = ::open(ParentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        pending_.clear();
        tree_ = std::move(merged);
        identity_ = Identify(path);
        diskWhole_ = true;
        loaded_ = true;
        return ERROR_SUCCESS;
    }

    std::string file_;
    RegistryTree tree_;
    bool loaded_ = false;
    // Describes the file that tree_ was last built from; Refresh compares it with the disk.
    FileIdentity identity_;
    bool diskWhole_ = true;
    // Changes in the order they were made, which the replay must keep: a set followed by a delete
    // of the same value differs from the reverse.
    std::vector<Change> pending_;
};

// The live handles. A HKEY passed in is looked up here by its address before it is dereferenced,
// so a closed or made-up handle gives an error and not a read of freed memory.
std::set<KeyHandle*>& Handles()
{
    static std::set<KeyHandle*> handles;
    return handles;
}

// The key path a handle stands for; false for an invalid handle.
bool BasePath(HKEY key, std::string& path)
{
    if (key == HKEY_CURRENT_USER) {
        path.clear();
        return true;
    }
    auto* handle = reinterpret_cast<KeyHandle*>(key);
    if (Handles().count(handle) == 0) {
        return false;
    }
    path = handle->path;
    return true;
}

KeyHandle* HandleOf(HKEY key)
{
    auto* handle = reinterpret_cast<KeyHandle*>(key);
    return Handles().count(handle) != 0 ? handle : nullptr;
}

// HKEY_CURRENT_USER is the one root served here. Other values in this range are told apart from
// broken handles so that callers can return a fitting error.
bool IsOtherRoot(HKEY key)
{
    const auto v = reinterpret_cast<std::uintptr_t>(key);
    return v >= 0x80000000u && v <= 0x800000FFu && key != HKEY_CURRENT_USER;
}

// Joins a handle's path and a subkey without stray separators: base "A" with "\B\" gives "A\B". A
// null or empty subkey names the base itself.
std::string Child(const std::string& base, LPCSTR subKey)
{
    const std::string sub = RegistryTree::NormalizePath(subKey != nullptr ? subKey : "");
    if (base.empty()) {
        return sub;
    }
    return sub.empty() ? base : base + "\\" + sub;
}

void MarkChanged(HKEY key)
{
    if (KeyHandle* h = HandleOf(key)) {
        h->changed = true;
    }
}

HKEY NewHandle(const std::string& path)
{
    auto* handle = new KeyHandle{path, false};
    Handles().insert(handle);
    return reinterpret_cast<HKEY>(handle);
}

} // namespace

LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*keyClass*/, DWORD /*options*/,
                    REGSAM /*access*/, LPVOID /*security*/, HKEY* result, DWORD* disposition)
{
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    if (IsOtherRoot(key)) {
        return ERROR_ACCESS_DENIED;
    }
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    std::string base;
    if (!BasePath(key, base)) {
        return ERROR_INVALID_HANDLE;
    }
    const std::string path = Child(base, subKey);
    if (RegistryTree::Depth(path) > RegistryTree::kMaxDepth) {
        return ERROR_INVALID_PARAMETER; // deeper than a registry key may be
    }
    store.Refresh();
    const bool exists = store.Tree().Find(path) != nullptr;
    if (!exists) {
        store.Record(CreateKeyOp{path});
    }
    if (disposition != nullptr) {
        *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    }
    *result = NewHandle(path);
    // Creating a key is a change as well: marking the new handle makes its close save the key even
    // when no value is set.
    if (!exists) {
        MarkChanged(*result);
    }
    return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM /*access*/, HKEY* result)
{
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    if (IsOtherRoot(key)) {
        return ERROR_ACCESS_DENIED;
    }
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    std::string base;
    if (!BasePath(key, base)) {
        return ERROR_INVALID_HANDLE;
    }
    const std::string path = Child(base, subKey);
    // Opening is where other processes' edits are picked up; RegQueryValueEx reads the tree as it
    // stands.
    store.Refresh();
    if (!path.empty() && store.Tree().Find(path) == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    *result = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER) {
        return ERROR_SUCCESS;
    }
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    KeyHandle* handle = HandleOf(key);
    if (handle == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    // Copied before the delete. The handle is gone afterwards even when the save fails and its
    // error is returned.
    const bool changed = handle->changed;
    Handles().erase(handle);
    delete handle;
    // One save writes the changes of all handles, so closing another changed handle later may find
    // nothing pending and just succeed.
    if (changed && store.HasPending()) {
        return store.Save();
    }
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key)
{
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    std::string base;
    if (!BasePath(key, base)) {
        return ERROR_INVALID_HANDLE;
    }
    return store.HasPending() ? store.Save() : ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, LPCSTR valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* size)
{
    if (data != nullptr && size == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    std::string path;
    if (!BasePath(key, path)) {
        return IsOtherRoot(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    }
    RegistryKey* k = store.Tree().Find(path);
    RegistryValue* v =
        k != nullptr ? RegistryTree::FindValue(*k, valueName != nullptr ? valueName : "") : nullptr;
    if (v == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    return CopyRegistryValueOut(v->type, v->data.data(), v->data.size(), type, data, size);
}

LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD size)
{
    if (data == nullptr && size != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    if (type == REG_DWORD && size != 4) {
        return ERROR_INVALID_PARAMETER;
    }
    if (IsOtherRoot(key)) {
        return ERROR_ACCESS_DENIED;
    }
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    std::string path;
    if (!BasePath(key, path)) {
        return ERROR_INVALID_HANDLE;
    }
    RegistryValue value;
    value.name = valueName != nullptr ? valueName : "";
    value.type = type;
    if (size > 0) {
        value.data.assign(data, data + size);
    }
    // Stored strings always end in a zero byte: "ab" passed with size 2 becomes 3 bytes, and an
    // empty string becomes one zero. PlainString relies on it to write readable text.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && (value.data.empty() || value.data.back() != 0)) {
        value.data.push_back(0);
    }
    store.Record(SetOp{path, std::move(value)});
    MarkChanged(key);
    return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, LPCSTR valueName)
{
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    std::string path;
    if (!BasePath(key, path)) {
        return ERROR_INVALID_HANDLE;
    }
    RegistryKey* k = store.Tree().Find(path);
    const std::string name = valueName != nullptr ? valueName : "";
    if (k == nullptr || RegistryTree::FindValue(*k, name) == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    store.Record(DeleteValueOp{path, name});
    MarkChanged(key);
    return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey)
{
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    std::string base;
    if (!BasePath(key, base)) {
        return ERROR_INVALID_HANDLE;
    }
    const std::string path = Child(base, subKey);
    // Testing subKey alone is not enough: "\" under HKEY_CURRENT_USER normalises to an empty path,
    // which is the root.
    if (path.empty() || subKey == nullptr || *subKey == '\0') {
        return ERROR_INVALID_PARAMETER;
    }
    if (store.Tree().Find(path) == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (store.Tree().HasSubkeys(path)) {
        return ERROR_ACCESS_DENIED;
    }
    store.Record(DeleteKeyOp{path});
    // Saved at once, because the deleted key may have no open handle whose close would do it.
    return store.Save();
}

LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameSize)
{
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    std::string path;
    if (!BasePath(key, path)) {
        return ERROR_INVALID_HANDLE;
    }
    const std::vector<std::string> names = store.Tree().Subkeys(path);
    if (index >= names.size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    const std::string& n = names[index];
    // The terminator counts: "Fish" needs a nameSize of 5. Nothing is copied when it does not fit.
    if (name == nullptr || nameSize < n.size() + 1) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, n.c_str(), n.size() + 1);
    return ERROR_SUCCESS;
}

void SetRegistryFile(const std::string& path)
{
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    store.SetFile(path);
}

std::string RegistryFile()
{
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    return store.File();
}
