// A FIFO fed from a thread, as `cat DOC /dev/zero |` feeds a pipe: the
// bytes, then zeros up to a limit (so that a reader that reads on does not
// run forever), counting what the reader took.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace clitest {

class Feeder {
public:
    // Makes the FIFO at path (which must not exist) and starts writing.
    Feeder(std::string path, std::string bytes, std::uint64_t zeros = 0);
    // The bytes of a file, read as they are written (so that a child
    // started meanwhile does not inherit them).
    struct File {
        std::string path;
    };
    Feeder(std::string path, File file);
    ~Feeder();
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    // Once the reader is done: how many bytes it took (written into the
    // FIFO, less what was left in it unread).
    std::uint64_t Written();

private:
    void Start();
    void Finish();

    std::string path_, bytes_, file_;
    std::uint64_t zeros_;
    std::uint64_t written_ = 0;
    std::atomic<bool> stop_{false};   // the reader is done (or never came)
    std::thread writer_;
};

}  // namespace clitest
