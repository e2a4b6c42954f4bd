// What the batch and its workers say to each other over a worker's socket.
// A job: the input's index and path, with the open input and the open
// temporary output riding along as descriptors.  An answer: on the socket
// after a tag byte, or, when it is longer than fits there, in an anonymous
// file that the worker and the batch share for the worker's life, with
// only the tag on the socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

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
};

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
