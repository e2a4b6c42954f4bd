/*
 * A worker fills in one shared record per input, step by step, and may be killed between any two
 * steps. Begin wipes the last input's findings, then each step stores its values ahead of the flag
 * that vouches for them. The record lives in a mapping that FindingsPage owns and hands on when
 * moved.
 */
#include "findings.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace pfsconv {

namespace {

// Copies text into a field of n bytes, cut short and ended with a zero.
void Put(char* field, std::size_t n, const std::string& text) {
    const std::size_t length = std::min(text.size(), n - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

}  // namespace

void JobFindings::Begin(std::size_t index) {
    hashed = 0;
    output = 0;
    typeId = 0;
    kind[0] = '\0';
    sha256[0] = '\0';
    // Set last, so that the new index is not paired with the flags of the input before.
    job = static_cast<std::uint64_t>(index) + 1;
}

void JobFindings::Identified(const std::string& kindName, std::uint16_t id) {
    Put(kind, sizeof kind, kindName);
    typeId = id;
}

void JobFindings::Hashed(std::uint64_t bytes, const std::string& digest) {
    size = bytes;
    Put(sha256, sizeof sha256, digest);
    hashed = 1;
}

void JobFindings::Output(dev_t dev, ino_t ino) {
    outputDev = static_cast<std::uint64_t>(dev);
    outputIno = static_cast<std::uint64_t>(ino);
    output = 1;
}

// The length is bounded by the field, so reading stops there even without a final zero.
std::string JobFindings::Kind() const { return std::string(kind, strnlen(kind, sizeof kind)); }

std::string JobFindings::Sha256() const { return std::string(sha256, strnlen(sha256, sizeof sha256)); }

FindingsPage::FindingsPage() {
    // Shared and anonymous: what a child forked later writes here is seen by its parent, which a
    // private mapping would not give.
    void* mapped = mmap(nullptr, sizeof(JobFindings), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) page_ = new (mapped) JobFindings{};
}

FindingsPage::~FindingsPage() { Unmap(); }

FindingsPage& FindingsPage::operator=(FindingsPage&& other) noexcept {
    if (this != &other) {
        Unmap();
        page_ = other.page_;
        other.page_ = nullptr;
    }
    return *this;
}

void FindingsPage::Unmap() {
    if (page_ != nullptr) munmap(page_, sizeof(JobFindings));
    page_ = nullptr;
}

}  // namespace pfsconv
