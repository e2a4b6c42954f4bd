// What a worker has found so far of the input it opened itself: kept in
// memory it shares with the batch, which reads it only once the worker
// has ended (crashed, killed, stopped at the time limit) to make that
// input's record and to take back an output the worker had already named.
// Written as the worker goes, so that nothing costs the batch a message
// or a wake-up while all goes well.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace pfsconv {

struct JobFindings {
    std::uint64_t job = 0;        // the input's index and 1; 0 before the first
    std::uint64_t size = 0;       // with sha256, once hashed
    std::uint16_t typeId = 0;
    std::uint8_t hashed = 0;
    std::uint8_t output = 0;      // outputDev and outputIno name its output, which may have been named
    std::uint64_t outputDev = 0;
    std::uint64_t outputIno = 0;
    char sha256[65] = {};
    char kind[111] = {};

    // Begins the input index: nothing found yet.
    void Begin(std::size_t index);
    void Identified(const std::string& kindName, std::uint16_t id);
    void Hashed(std::uint64_t bytes, const std::string& digest);
    void Output(dev_t dev, ino_t ino);

    bool Of(std::size_t index) const { return job == static_cast<std::uint64_t>(index) + 1; }
    std::string Kind() const;
    std::string Sha256() const;
};

// A worker's findings, shared with the processes it forks.
class FindingsPage {
public:
    FindingsPage();
    ~FindingsPage();
    FindingsPage(const FindingsPage&) = delete;
    FindingsPage& operator=(const FindingsPage&) = delete;
    FindingsPage(FindingsPage&& other) noexcept : page_(other.page_) { other.page_ = nullptr; }
    FindingsPage& operator=(FindingsPage&& other) noexcept;

    // nullptr when no memory could be mapped.
    JobFindings* Get() const { return page_; }

private:
    void Unmap();
    JobFindings* page_ = nullptr;
};

}  // namespace pfsconv
