/*
 * Divides the processors that the arena may use among games played side by side. The affinity mask
 * is the common source: usableCpus() counts it, gameSlots() bounds the number of games by it, and
 * processorSlots() cuts it into shares. keepToSlot() later applies one share to the calling
 * thread.
 */
#include "arena/play/processor_slots.h"

#include <algorithm>
#include <ostream>
#include <thread>

#include <pthread.h>

namespace arena {

namespace {

// Gives CPU numbers in ascending order, or nothing when the mask cannot be read. It reads the
// calling thread's mask, so a thread already narrowed by keepToSlot() would see only its own
// share.
std::vector<int> ownProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> processors;
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            processors.push_back(cpu);
    return processors;
}

}  // namespace

int usableCpus() {
    const std::size_t own = ownProcessors().size();
    if (own > 0)
        return static_cast<int>(own);
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int gameSlots(int requested, long long games, std::ostream &err) {
    const int cpus = usableCpus();
    int jobs = requested > 0 ? requested : cpus;
    // Clamped before the warning, so 16 requested jobs for 3 games count as 3; with 0 games the
    // result is still 1.
    jobs = static_cast<int>(std::max(1LL, std::min<long long>(jobs, games)));
    if (jobs > cpus)
        err << "arena: --jobs " << jobs << " plays more games at once than the " << cpus
            << (cpus == 1 ? " CPU" : " CPUs")
            << " this arena may use; move times will suffer, and programs may run out of time\n";
    return jobs;
}

std::vector<std::vector<int>> processorSlots(int slots) {
    const std::vector<int> own = ownProcessors();
    std::vector<std::vector<int>> shares;
    if (own.empty() || slots < 1)
        return shares;
    const std::size_t count = own.size();
    const std::size_t n = static_cast<std::size_t>(slots);
    for (std::size_t slot = 0; slot < n; ++slot) {
        std::vector<int> share;
        if (n <= count) {
            // Each share ends where the next begins, so no processor is lost or given twice: 8
            // processors in 3 slots split as 0-1, 2-4 and 5-7.
            for (std::size_t i = slot * count / n; i < (slot + 1) * count / n; ++i)
                share.push_back(own[i]);
        } else {
            // With 2 processors and 5 slots, the slots get the first, second, first, second and
            // first.
            share.push_back(own[slot % count]);
        }
        shares.push_back(share);
    }
    return shares;
}

cpu_set_t processorSet(const std::vector<int> &processors) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : processors)
        CPU_SET(cpu, &set);
    return set;
}

void keepToSlot(const std::vector<std::vector<int>> &slots, int slot) {
    const std::size_t index = static_cast<std::size_t>(slot);
    // A negative slot turns into a huge index here and so also leaves the thread's affinity alone.
    if (index >= slots.size() || slots[index].empty())
        return;
    const cpu_set_t set = processorSet(slots[index]);
    ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set);
}

}  // namespace arena
