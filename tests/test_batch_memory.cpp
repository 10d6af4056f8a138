// A batch whose memory runs short at any one allocation goes on: no
// exception escapes a worker (which would end the program), the set that
// failed is made again alone. This program's operator new fails on demand,
// the one allocation counted down to, on whichever thread makes it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "tests/TestUtil.h"

namespace {

// Allocations left before one fails; below 0: none fails.
std::atomic<long> gCountdown{-1};
std::atomic<long> gCounted{0};

void* Allocate(std::size_t size)
{
    gCounted.fetch_add(1, std::memory_order_relaxed);
    if (gCountdown.load(std::memory_order_relaxed) >= 0 && gCountdown.fetch_sub(1) == 0) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(BatchMemory, AnAllocationThatFailsAnywhereLeavesTheBatchToGoOn)
{
    testutil::TempDir dir("grovanta_batch_memory");
    const std::string out = (dir.path / "sets").string();
    const std::vector<std::string> args = {"grovanta-cli", "--seeds", "100-103", "-j", "4", "--formats", "svg",
                                           "--groove-sets", "1", "--panel-width", "2", "--panel-height", "2",
                                           "--lock-wait", "0", "--out", out};
    // How many allocations the arguments' parsing makes (a failure there
    // stops the run before the batch), and a whole run.
    gCounted = 0;
    ASSERT_TRUE(grovanta::ParseCli(args, '.').Ok());
    const long parsing = gCounted.load();
    gCounted = 0;
    ASSERT_EQ(grovanta::RunCli(args, '.'), 0);
    const long total = gCounted.load();
    ASSERT_GT(total, 100);
    // Each of a few hundred allocations spread over the run fails in turn
    // (the threads' order varies; the spread meets every part of the run).
    const long step = std::max(1L, total / 400);
    int failures = 0;
    for (long k = 0; k < total; k += step) {
        std::filesystem::remove_all(out);
        gCountdown = k;
        int code = -1;
        try {
            code = grovanta::RunCli(args, '.');
        } catch (const std::bad_alloc&) {
            code = -2; // out of the run: the program's main says so and stops, but nothing may escape a batch
        }
        gCountdown = -1;
        // Up to the batch (the parse, the folder) a failure stops the run with
        // exit code 1; from there every set is written.
        const bool expected = code == 0 || (code == 1 && k < parsing + 100);
        if (!expected && failures++ < 5)
            ADD_FAILURE() << "the allocation " << k << " of " << total << " that failed ended the batch with " << code;
    }
    EXPECT_EQ(failures, 0);
}
