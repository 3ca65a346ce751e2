#pragma once

// A message on the launcher's socket with the one descriptor that it may
// carry (SCM_RIGHTS), built alike by the launcher, which sends the answer
// file, and the arena, which receives it.

#include <cstddef>
#include <cstring>

#include <sys/socket.h>

namespace arena::launch {

class PassedDescriptor {
public:
    // The message's `size` bytes at `data`, without a descriptor.
    PassedDescriptor(void *data, std::size_t size) : part{data, size} {
        header.msg_iov = &part;
        header.msg_iovlen = 1;
    }
    PassedDescriptor(const PassedDescriptor &) = delete;
    PassedDescriptor &operator=(const PassedDescriptor &) = delete;

    // Room for a descriptor to come with the message that recvmsg reads.
    void makeRoom() {
        header.msg_control = room.buffer;
        header.msg_controllen = sizeof room.buffer;
    }
    // `fd` goes with the message that sendmsg sends.
    void attach(int fd) {
        makeRoom();
        cmsghdr *rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof fd);
        std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
    }
    // The descriptor that came with the message read, or -1.
    int received() {
        int fd = -1;
        for (cmsghdr *c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
                std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
        return fd;
    }

    msghdr header = {};

private:
    iovec part;
    union {
        char buffer[CMSG_SPACE(sizeof(int))];
        cmsghdr align;
    } room = {};
};

}  // namespace arena::launch
