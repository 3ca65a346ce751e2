#include "referee/players/exchange_files.h"

#include <fstream>
#include <istream>
#include <sstream>
#include <streambuf>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tincta {

std::string fieldToText(const Field &field) {
    std::ostringstream text;
    for (const auto &row : field) {
        for (int cell : row)
            text << cell;
        text << std::endl;
    }
    return text.str();
}

void writeFieldFile(const std::string &path, const std::string &text) {
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    file << text;
    file.close();
}

namespace {

// Reads an open descriptor as a stream, a block at a time, so that a file
// of any size is read only as far as its number goes.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd(fd) {}
    ~DescriptorBuffer() override { ::close(fd); }
    DescriptorBuffer(const DescriptorBuffer &) = delete;
    DescriptorBuffer &operator=(const DescriptorBuffer &) = delete;

protected:
    int_type underflow() override {
        ssize_t got;
        do
            got = ::read(fd, block, sizeof block);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return traits_type::eof();
        setg(block, block, block + got);
        return traits_type::to_int_type(block[0]);
    }

private:
    int fd;
    char block[4096];
};

}  // namespace

std::optional<int> readAnswerFile(const std::string &path) {
    // O_NONBLOCK: a FIFO under the name must not hold the reader up; it is
    // refused below with everything else that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return readAnswerDescriptor(fd);
}

std::optional<int> readAnswerDescriptor(int fd) {
    DescriptorBuffer buffer(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::istream file(&buffer);
    return readAnswer(file);
}

std::optional<int> readAnswer(std::istream &text) {
    int value;
    // Extraction also fails on an unopened or empty stream; text after the number is ignored, so
    // "3x" gives 3.
    if (!(text >> value))
        return std::nullopt;
    return value;
}

}  // namespace tincta
