#include "base/SafeFile.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Portable.h"

namespace grovanta {

constexpr size_t kBufSize = 1 << 16;

// The temporary files of the writers that are open, for a signal handler
// to remove. Slots are claimed and released with atomic operations only,
// so writers on several threads and a handler can use them at once. The
// slots come in blocks chained one after another: a block is added (by a
// writer, never by the handler) when all are in use, and never freed, so
// the handler can walk the chain at any moment.
struct LiveTemporary {
    std::atomic<int> State{0}; // 0 free, 1 being filled, 2 live
    char Path[4096];
};

namespace {

struct SlotBlock {
    static constexpr int kSlots = 64;
    LiveTemporary Slots[kSlots];
    std::atomic<SlotBlock*> Next{nullptr};
};
SlotBlock gFirstBlock;
// Files being created right now, and whether a signal is ending the
// program: once it is, no new temporary file is made, and the handler
// waits for those being made, so each is listed before it is removed.
std::atomic<int> gCreating{0};
std::atomic<bool> gEnding{false};

LiveTemporary* ClaimSlot(const std::string& path)
{
    if (path.size() >= sizeof gFirstBlock.Slots[0].Path) return nullptr;
    for (SlotBlock* block = &gFirstBlock;;) {
        for (LiveTemporary& slot : block->Slots) {
            int expected = 0;
            if (slot.State.compare_exchange_strong(expected, 1)) {
                std::memcpy(slot.Path, path.c_str(), path.size() + 1);
                slot.State.store(2);
                return &slot;
            }
        }
        SlotBlock* next = block->Next.load();
        if (next == nullptr) {
            SlotBlock* fresh = new (std::nothrow) SlotBlock;
            if (fresh == nullptr) return nullptr; // no memory: this one is not removed by a signal
            if (block->Next.compare_exchange_strong(next, fresh))
                next = fresh;
            else
                delete fresh; // another writer chained one first: `next` is that
        }
        block = next;
    }
}

void ReleaseSlot(LiveTemporary*& slot)
{
    if (slot == nullptr) return;
    slot->State.store(0);
    slot = nullptr;
}

} // namespace

std::string TemporaryTag(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    static const char hex[] = "0123456789abcdef";
    std::string t(8, '0');
    for (int i = 7; i >= 0; --i, h >>= 4) t[i] = hex[h & 15];
    return t;
}

std::string TemporaryPrefix(const std::string& tag) { return ".grovanta-" + tag + ".tmp-"; }

void RemoveLiveTemporaries()
{
    gEnding.store(true);
    // Bounded: the handler may run on the very thread that is creating one.
    // (By the clock, not by spins: a batch's many threads on few cores may
    // each wait long for a turn.)
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (gCreating.load() > 0 && std::chrono::steady_clock::now() < until) {
    }
    for (SlotBlock* block = &gFirstBlock; block != nullptr; block = block->Next.load())
        for (LiveTemporary& t : block->Slots)
            if (t.State.load() == 2) RemoveFileInHandler(t.Path);
}

MakingListedFile::MakingListedFile()
{
    gCreating.fetch_add(1);
    FOk = !gEnding.load();
}

MakingListedFile::~MakingListedFile() { gCreating.fetch_sub(1); }

RemovedOnSignal::RemovedOnSignal(const std::string& path) : FSlot(ClaimSlot(path)) {}

RemovedOnSignal::~RemovedOnSignal() { ReleaseSlot(FSlot); }

void InstallTemporaryCleanup() { OnEndRequest(RemoveLiveTemporaries); }

SafeFileWriter::~SafeFileWriter()
{
    Abandon();
    delete[] FBuf;
}

bool SafeFileWriter::Fail(const char* what, int err)
{
    FError = std::string(what) + " \"" + FPath + "\": " + std::strerror(err);
    Abandon();
    return false;
}

bool SafeFileWriter::Open(const std::string& path, const std::string& tag)
{
    Abandon();
    // Everything this writer needs is had before the temporary file exists,
    // so running out of memory never leaves one behind.
    if (FBuf == nullptr) FBuf = new char[kBufSize];
    FPath = path;
    FError.clear();
    FUsed = 0;
    if (path.empty()) return Fail("Cannot create file", ENOENT);
    // A directory in the way is reported up front: the rename would fail with
    // a less telling reason after all the writing.
    const PathKind st = KindOf(path);
    const bool replacing = st.Exists;
    if (replacing && st.Folder) return Fail("Cannot create file", EISDIR);
    // A device, a pipe or a socket of that name is never replaced by a file
    // (renaming over /dev/full would take it from the system).
    if (replacing && !st.Regular) {
        FError = "Cannot replace \"" + FPath + "\": it is " + st.Other + ", not a regular file";
        return false;
    }

    // The temporary file beside the target, in its folder.
    const size_t slash = LastPathSeparator(path);
    const std::string folderPart = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    std::string temp = folderPart + TemporaryPrefix(tag.empty() ? TemporaryTag(path.substr(slash + 1)) : tag) + "XXXXXX";
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    int fd = -1, err = EEXIST;
    const EndSignalsHeld held; // (no cleanup on this thread while the file is made)
    gCreating.fetch_add(1);
    for (int attempt = 0; attempt < 100 && fd < 0 && !gEnding.load(); ++attempt) {
        unsigned char random[6];
        if (!RandomBytes(random, sizeof random))
            for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(::rand());
        for (size_t i = 0; i < 6; ++i) temp[temp.size() - 6 + i] = letters[random[i] % 62];
        // Listed before it exists, so a signal never misses it.
        FSlot = ClaimSlot(temp);
        fd = CreateNewFile(temp);
        if (fd < 0) {
            err = errno;
            ReleaseSlot(FSlot);
            if (err != EEXIST) break;
        } else if (gEnding.load()) {
            // Made as a signal's cleanup walked the list: ours to remove.
            CloseFile(fd);
            RemoveFile(temp);
            ReleaseSlot(FSlot);
            fd = -1;
        }
    }
    if (gEnding.load()) err = EINTR;
    gCreating.fetch_sub(1);
    if (fd < 0) return Fail("Cannot create file", err);
    FFd = fd;
    FFinished = false;
    FTemp = temp;
    // A replaced file keeps its permission bits.
    if (replacing && st.Regular && !KeepPermissions(fd, st.Permissions)) return Fail("Cannot create file", errno);
    return true;
}

bool SafeFileWriter::Flush()
{
    if (!WriteAllBytes(FFd, FBuf, FUsed)) return Fail("Cannot write file", errno);
    FUsed = 0;
    return true;
}

bool SafeFileWriter::Write(const void* data, size_t size)
{
    if (FFd < 0) return false;
    FFinished = false;
    const char* p = static_cast<const char*>(data);
    if (FUsed + size > kBufSize) {
        if (!Flush()) return false;
        if (size >= kBufSize) { // large blocks go straight through
            if (!WriteAllBytes(FFd, p, size)) return Fail("Cannot write file", errno);
            return true;
        }
    }
    std::memcpy(FBuf + FUsed, p, size);
    FUsed += size;
    return true;
}

bool SafeFileWriter::Finish()
{
    if (FFinished) return true;
    if (FFd < 0) return false;
    if (!Flush()) return false;
    // On the disk before it takes the target's name: a crash of the machine
    // then leaves the old file or the new one, never an empty one.
    if (Sync && !SyncFile(FFd)) return Fail("Cannot write file", errno);
    // (Closed: a set's files wait for their names together, many sets at once in a batch.)
    if (!CloseFile(FFd)) {
        FFd = -1;
        return Fail("Cannot write file", errno);
    }
    FFd = -1;
    FFinished = true;
    return true;
}

bool SafeFileWriter::Commit()
{
    if (!Finish()) return false;
    if (!MoveIntoPlace(FTemp, FPath)) return Fail("Cannot replace file", errno);
    ReleaseSlot(FSlot);
    FTemp.clear();
    return true;
}

void SafeFileWriter::Abandon()
{
    FFinished = false;
    if (FFd >= 0) {
        CloseFile(FFd);
        FFd = -1;
    }
    if (!FTemp.empty()) {
        RemoveFile(FTemp);
        FTemp.clear();
    }
    ReleaseSlot(FSlot);
}

Status WriteWholeFile(const std::string& path, const std::string& text)
{
    SafeFileWriter out;
    if (out.Open(path) && out.Write(text.data(), text.size()) && out.Commit()) return {};
    return Status::Failure(out.Error());
}

} // namespace grovanta
