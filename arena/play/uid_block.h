#pragma once

#include <cstdint>
#include <string>

namespace arena {

// A block of user ids that this arena alone holds while it runs, so that
// the seats of two arenas run as root on one machine (shards of one
// tournament, say) never share a user, and with it a process count or a
// right to signal each other. A block is held by a lock on a file of its
// own in a folder that only root may write; the lock goes with the arena
// however it ends.
class UidBlock {
public:
    // Each block holds this many ids: two seats for each of up to 1024
    // game slots.
    static constexpr std::uint32_t kSize = 2048;

    UidBlock() = default;
    ~UidBlock();
    UidBlock(const UidBlock &) = delete;
    UidBlock &operator=(const UidBlock &) = delete;

    // Takes the first free block at or after `from`, looking in `lockDir`
    // (made, for root only, when missing). False, with `error` saying why,
    // when none could be taken.
    bool claim(std::uint32_t from, const std::string &lockDir, std::string *error);

    // The first id of the block.
    std::uint32_t first() const { return start; }

    // Where the blocks' locks lie.
    static constexpr char kLockDir[] = "/run/tincta-arena";

private:
    int lock = -1;
    std::uint32_t start = 0;
};

}  // namespace arena
