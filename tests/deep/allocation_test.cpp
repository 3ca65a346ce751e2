// A move allocates nothing once the program has started: reading the
// command line and "tincta.in", comparing it with the memory of the last
// move, searching by depth and by clock with a trace, or taking the most, and
// writing "tincta.out" and the memory. This program counts every call into
// the heap while such a step runs: through AddressSanitizer's hooks when it
// is built with it, and otherwise through allocation functions of its own in
// front of the C library's, which the C++ operator new is built on as well.
#include <errno.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "deep/field_text.h"
#include "deep/options.h"
#include "deep/search.h"
#include "referee/players/exchange_files.h"
#include "tests/support/field_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temporary_folder.h"

namespace {

bool counting = false;
long allocations = 0;

void noteAllocation() {
    if (counting)
        ++allocations;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define DEEP_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DEEP_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef DEEP_TEST_ADDRESS_SANITIZER

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void *,
                                                                            std::size_t),
                                                         void (*onFree)(const volatile void *));

namespace {

void onAllocate(const volatile void *, std::size_t) {
    noteAllocation();
}
void onFree(const volatile void *) {}

// Once per process: every call adds another pair of hooks.
bool installCounter() {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree) != 0;
    return installed;
}

}  // namespace

#else

// The C library's own allocator, which it exports under these names; the
// definitions below take the place of the public ones in the whole program.
extern "C" {
void *__libc_malloc(std::size_t size) noexcept;
void *__libc_calloc(std::size_t count, std::size_t size) noexcept;
void *__libc_realloc(void *block, std::size_t size) noexcept;
void *__libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void *__libc_valloc(std::size_t size) noexcept;
void *__libc_pvalloc(std::size_t size) noexcept;

void *malloc(std::size_t size) noexcept {
    noteAllocation();
    return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size) noexcept {
    noteAllocation();
    return __libc_calloc(count, size);
}
void *realloc(void *block, std::size_t size) noexcept {
    noteAllocation();
    return __libc_realloc(block, size);
}
void *memalign(std::size_t alignment, std::size_t size) noexcept {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
void *valloc(std::size_t size) noexcept {
    noteAllocation();
    return __libc_valloc(size);
}
void *pvalloc(std::size_t size) noexcept {
    noteAllocation();
    return __libc_pvalloc(size);
}
int posix_memalign(void **block, std::size_t alignment, std::size_t size) noexcept {
    noteAllocation();
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *got = __libc_memalign(alignment, size);
    if (!got)
        return ENOMEM;
    *block = got;
    return 0;
}
}

namespace {

bool installCounter() {
    return true;
}

}  // namespace

#endif

namespace deep_test {
namespace {

namespace fs = std::filesystem;

// Runs `step` and returns how many allocations it made.
template <typename Step> long allocationsOf(Step &&step) {
    allocations = 0;
    counting = true;
    step();
    counting = false;
    return allocations;
}

void *volatile escaped = nullptr;  // keeps the probe's blocks from being elided

// Like the program's: in static storage, and reused for every move.
deep::Search search;
deep::Cells cells;

char traceLine[128];

void traceIteration(const deep::Report &report, double elapsedMs) {
    std::snprintf(traceLine, sizeof traceLine, "depth %d value %d colour %d nodes %llu ms %.1f",
                  report.depth, report.value, report.colour,
                  static_cast<unsigned long long>(report.nodes), elapsedMs);
}

class DeepAllocation : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installCounter());
        ASSERT_FALSE(folder_.path().empty());
    }

    tincta::TemporaryFolder folder_{"deep-allocation"};
};

// The count sees the C library's and the C++ allocations alike, and a
// stream opened the C way, so that a count of none below means something.
TEST_F(DeepAllocation, TheCountSeesEveryKindOfAllocation) {
    EXPECT_EQ(allocationsOf([] {
                  escaped = std::malloc(16);
                  std::free(escaped);
              }),
              1);
    EXPECT_EQ(allocationsOf([] {
                  escaped = reallocarray(nullptr, 4, 4);
                  std::free(escaped);
              }),
              1);
    EXPECT_EQ(allocationsOf([] {
                  escaped = valloc(16);
                  std::free(escaped);
              }),
              1);
    EXPECT_EQ(allocationsOf([] {
                  escaped = ::operator new(16);
                  ::operator delete(escaped);
              }),
              1);
    EXPECT_GE(allocationsOf([] {
                  std::FILE *file = std::fopen("/proc/self/stat", "r");
                  escaped = file;
                  if (file)
                      std::fclose(file);
              }),
              1);
    EXPECT_EQ(allocationsOf([] {}), 0);
}

TEST_F(DeepAllocation, AMoveAllocatesNothing) {
    const std::string sound = tincta::fieldToText(tincta::seededField(12));
    std::string damaged = sound;
    damaged.replace(300, 40, "x\r\n\0\xff", 5);
    const struct {
        const char *name;
        const char *text;  // nullptr: no field file at all
        std::size_t length;
    } cases[] = {
        {"sound", sound.data(), sound.size()},
        {"damaged", damaged.data(), damaged.size()},
        {"missing", nullptr, 0},
    };
    const std::string in = (folder_.path() / "tincta.in").string();
    const std::string out = (folder_.path() / "tincta.out").string();
    const std::string memory = (folder_.path() / "deep.memory").string();
    const char *const argv[] = {"deep", "--budget", "100", "--verbose"};

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(in);
        if (c.text) {
            ASSERT_TRUE(tincta::writeBytes(in, std::string(c.text, c.length)));
        }

        deep::Options options;
        char error[256];
        deep::Parse parse = deep::Parse::kError;
        EXPECT_EQ(allocationsOf(
                      [&] { parse = deep::parseOptions(4, argv, options, error, sizeof error); }),
                  0)
            << "reading the command line";
        EXPECT_EQ(parse, deep::Parse::kRun);
        EXPECT_EQ(allocationsOf([&] { deep::readField(in.c_str(), cells); }), 0)
            << "reading the field";
        EXPECT_EQ(allocationsOf([&] { deep::fieldFileHolds(memory.c_str(), cells); }), 0)
            << "comparing the field with the memory";

        int colour = 0;
        deep::Limits byDepth;
        byDepth.depth = 6;
        deep::Report report;
        EXPECT_EQ(
            allocationsOf([&] { colour = search.choose(cells, byDepth, report, traceIteration); }),
            0)
            << "searching six plies";
        // Without a file both corners lie in one inert region: nothing to search.
        EXPECT_EQ(report.depth, c.text ? 6 : 0);

        deep::Limits byClock;
        byClock.deadline = deep::Clock::now() + std::chrono::milliseconds(30);
        EXPECT_EQ(
            allocationsOf([&] { colour = search.choose(cells, byClock, report, traceIteration); }),
            0)
            << "searching by the clock";
        EXPECT_GE(colour, 1);
        EXPECT_LE(colour, 6);
        int most = 0;
        EXPECT_EQ(allocationsOf([&] { most = search.takeMost(cells, report); }), 0)
            << "taking the most";
        EXPECT_GE(most, 1);
        EXPECT_LE(most, 6);

        bool written = false;
        EXPECT_EQ(allocationsOf([&] { written = deep::writeAnswer(out.c_str(), colour); }), 0)
            << "writing the answer";
        EXPECT_TRUE(written);
        EXPECT_EQ(allocationsOf([&] {
                      search.playOnField(colour, cells);
                      written = deep::writeField(memory.c_str(), cells);
                  }),
                  0)
            << "writing the memory";
        EXPECT_TRUE(written);
    }
}

}  // namespace
}  // namespace deep_test
