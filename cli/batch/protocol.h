// What the batch and its workers say to each other over a worker's socket.
// A job: the input's index and path, with the open input and the open
// temporary output riding along as descriptors; or, with no descriptor,
// the indexes of inputs that the worker opens, converts and places itself
// (own_job.h).  An answer: on the socket
// after a tag byte, or, when it is longer than fits there, in an anonymous
// file that the worker and the batch share for the worker's life, with
// only the tag on the socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "outcome.h"
#include "system.h"

namespace pfsconv {

// A worker's status beyond the host's: the document needed more memory
// than the worker's limit.
inline constexpr int kStatusMemoryLimit = 100;

struct WorkerAnswer {
    int status = 0;               // a pfshost::Status, or kStatusMemoryLimit
    std::string message;
    std::vector<std::string> warnings;
    std::string kind;
    int typeId = 0;
    std::vector<std::string> lost;
    std::uint64_t size = 0;       // bytes of the input read
    std::string sha256;           // of the input; "" when it could not be read
    std::string outputSha256;     // of the output written; "" when none
    bool last = false;            // the worker ends after this answer
    // An input the worker opened and placed itself: what became of it
    // (-1: see status), the output it placed, whether it is an image that
    // only --images reads, and whether its conversion began (its record's
    // seconds count).
    int outcome = -1;
    std::uint64_t examined = 0;   // its size as the system told it, for a record made before it was read
    std::string output;
    bool imageSkipped = false;
    bool timed = false;
};

// A record's outcome for the status of a conversion.
Outcome OutcomeOfStatus(int status);

// The answer as bytes, and back; Decode answers false on anything that is
// not an answer whole and exact.
std::string Encode(const WorkerAnswer& answer);
bool Decode(const std::string& encoded, WorkerAnswer& answer);

// The batch hands a job to a worker; false when the socket did not take it.
// Without an output (outFd -1) the job is only to hash the input: one the
// batch does not convert, read by a worker so that no input's size holds
// up the batch.  origin: where a document of an image lies
// (origin_codec.h), "" for a file of its own.
bool SendJob(int socketFd, std::size_t index, const std::string& path, int inFd, int outFd,
             const std::string& origin = "");
// The worker takes its next job; false at the end of the batch (the socket
// closed) or on a message that is not a job.  out is closed (-1) for a job
// that only hashes its input.
bool ReceiveJob(int socketFd, std::string& path, FdGuard& in, FdGuard& out, std::string& origin);
bool ReceiveJob(int socketFd, std::string& path, FdGuard& in, FdGuard& out);

// Inputs the worker opens, converts and places itself, by their index in
// the batch's list (which the worker holds as the batch does): one message
// for all of them.
bool SendInputs(int socketFd, std::span<const std::size_t> indexes);
// The worker's next work: the inputs of a SendInputs, or else one job as
// ReceiveJob takes it (inputs left empty); false as ReceiveJob answers it.
bool ReceiveWork(int socketFd, std::vector<std::size_t>& inputs, std::string& path, FdGuard& in, FdGuard& out,
                 std::string& origin);

// A message with up to two descriptors riding along (-1: none), and the
// same received into buffer (whose size bounds the message); false when
// nothing whole came (the socket closed, or a message too long).
bool SendWithDescriptors(int socketFd, const std::string& message, int firstFd, int secondFd);
bool ReceiveWithDescriptors(int socketFd, std::vector<char>& buffer, std::string& message, FdGuard& first,
                            FdGuard& second);

// The worker answers a job on the socket, or into answerFd when it is long.
bool SendAnswer(int socketFd, int answerFd, const WorkerAnswer& answer);
// Before it converts, the worker tells the size and digest of the input it
// read, so that the batch knows them even if the worker dies; the batch
// never reads an input again itself.  ReadDigest answers false on any other
// message.
bool SendDigest(int socketFd, std::uint64_t size, const std::string& sha256);
bool ReadDigest(std::span<const char> message, std::uint64_t& size, std::string& sha256);

// A worker that opened an input itself and will only hash it (no document,
// or its output is not to be written) tells first what its record holds
// but the digest, so that the batch has it even if the worker dies.
bool SendSettled(int socketFd, const WorkerAnswer& settled);
bool ReadSettled(std::span<const char> message, WorkerAnswer& settled);

// The longest message an answer puts on the socket.
std::size_t MaxAnswerMessage();
// The batch reads the answer a worker's message announced; false when the
// message or the file holds no answer.
bool ReadAnswer(std::span<const char> message, int answerFd, WorkerAnswer& answer);

// Writes all of data to fd.
bool WriteAll(int fd, const std::string& data);
// Reads the whole of an open file from its start.
bool ReadFromStart(int fd, std::string& data);

}  // namespace pfsconv
