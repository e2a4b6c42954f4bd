// A worker's work on one input: hashing it first, then converting it into
// the output it was given (or only hashing it), within the worker's limits
// of memory and of CPU time for each document.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <string>

#include "pfshost/convert.h"
#include "protocol.h"

namespace pfsconv {

// Address space the worker holds back from its conversions, given back
// when one of them has used up the rest, so that the worker can still
// make and send its answer (which needs memory of its own).  Taken by a
// call of operator new, which, unlike a new-expression, is never left out.
class AnswerReserve {
public:
    AnswerReserve() : block_(::operator new(kSize, std::nothrow)) {}
    ~AnswerReserve() { Release(); }
    AnswerReserve(const AnswerReserve&) = delete;
    AnswerReserve& operator=(const AnswerReserve&) = delete;

    void Release() {
        ::operator delete(block_);
        block_ = nullptr;
    }

private:
    static constexpr std::size_t kSize = std::size_t{4} << 20;
    void* block_;
};

// Told the input's size and digest once it is hashed, before it is converted.
using HashedNote = std::function<void(std::uint64_t size, const std::string& sha256)>;

// Converts the document open as inFd into outFd, both read and written in
// pieces: the input is hashed first (hashed is told), then converted (a
// file that changes meanwhile is an input error).  Sets exhausted when the
// worker ran out of memory, after which it is not trusted with another;
// reserve is given back then.
WorkerAnswer ConvertOne(const std::string& path, int inFd, int outFd, const pfshost::ConvertOptions& options,
                        AnswerReserve& reserve, bool& exhausted, const HashedNote& hashed);

// Hashes an input that the batch does not convert (not a document, or its
// output is not to be written), read in pieces.
WorkerAnswer DigestOne(const std::string& path, int inFd);

// Raises the worker's CPU limit to what it has used so far plus the time
// one document may take, so that the limit holds for each document alone;
// only hashing (converting false) lifts it to the hard limit.
void LimitCpuForNextJob(double timeoutSeconds, bool converting);

}  // namespace pfsconv
