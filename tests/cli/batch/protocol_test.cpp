// The batch's worker protocol on its own: answers survive the trip whole or
// are refused, jobs carry their descriptors, and an answer too long for
// the socket arrives through the shared file.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/batch/protocol.h"

namespace {

using pfsconv::FdGuard;
using pfsconv::WorkerAnswer;

// Gives each field that ExpectSame compares a value of its own, so a field lost or swapped on the
// way shows. warningBytes changes the first warning alone, which is how a caller makes the answer
// too long for the socket.
WorkerAnswer Sample(std::size_t warningBytes = 10) {
    WorkerAnswer a;
    a.status = 3;
    // The colon matters: the encoding writes a length, a colon and then the bytes, so text with a
    // colon must not be taken for a new length.
    a.message = "cannot read a:b.pfs; check it";
    // The empty warning in the middle must come back as an element, not vanish and shift the third
    // one forward.
    a.warnings = {std::string(warningBytes, 'w'), "", "second: with a colon"};
    a.kind = "PFS: WRITE A";
    a.typeId = 1012;
    a.lost = {"bold", "tab stops"};
    // The largest size Decode takes, 2^32 - 1; the first test shows that one more is refused.
    a.size = 4294967295u;
    a.sha256 = std::string(64, 'a');
    a.outputSha256 = std::string(64, 'b');
    a.last = true;
    return a;
}

// Uses EXPECT throughout, so one run reports every field that differs. A field added to
// WorkerAnswer needs a line here and a value in Sample, or its loss goes unnoticed.
void ExpectSame(const WorkerAnswer& a, const WorkerAnswer& b) {
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.message, b.message);
    EXPECT_EQ(a.warnings, b.warnings);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.typeId, b.typeId);
    EXPECT_EQ(a.lost, b.lost);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.sha256, b.sha256);
    EXPECT_EQ(a.outputSha256, b.outputSha256);
    EXPECT_EQ(a.last, b.last);
}

TEST(BatchProtocol, AnAnswerComesBackWholeOrNotAtAll) {
    const std::string encoded = pfsconv::Encode(Sample());
    WorkerAnswer back;
    ASSERT_TRUE(pfsconv::Decode(encoded, back));
    ExpectSame(Sample(), back);
    // Every shorter piece, and anything after the answer, is refused.
    for (std::size_t cut = 0; cut < encoded.size(); ++cut) {
        // A new answer for each cut, from the empty string up to one byte short of the whole.
        WorkerAnswer partial;
        EXPECT_FALSE(pfsconv::Decode(encoded.substr(0, cut), partial)) << cut;
    }
    WorkerAnswer longer;
    // The extra piece is well formed by itself, a length of 1 and one byte, so it is refused for
    // being left over.
    EXPECT_FALSE(pfsconv::Decode(encoded + "1:x", longer));
    WorkerAnswer huge = Sample();
    huge.size = std::uint64_t{1} << 32;
    WorkerAnswer manyWarnings = Sample();
    // Grows the list from 3 to 100001 with empty strings. Encode still writes it; the refusal is
    // Decode's.
    manyWarnings.warnings.resize(100001);
    const std::pair<const char*, std::string> refused[] = {
        {"a status out of range", "3:101"},
        {"a length that is no number", "x:1"},
        {"a length past the end", "99:1"},
        {"a size over 4 GiB", pfsconv::Encode(huge)},
        {"more warnings than any document gives", pfsconv::Encode(manyWarnings)},
    };
    for (const auto& [what, bytes] : refused) {
        SCOPED_TRACE(what);
        WorkerAnswer a;
        EXPECT_FALSE(pfsconv::Decode(bytes, a));
    }
}

TEST(BatchProtocol, AJobCarriesItsPathAndBothDescriptors) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    // The guards own the descriptors from here on, so an ASSERT that leaves the test early leaks
    // none.
    FdGuard batch(pair[0]), worker(pair[1]);
    FdGuard in(memfd_create("in", MFD_CLOEXEC)), out(memfd_create("out", MFD_CLOEXEC));
    ASSERT_TRUE(pfsconv::WriteAll(in.Get(), "input bytes"));
    // The newline in the path must arrive unchanged: no separator inside the message may depend on
    // it.
    ASSERT_TRUE(pfsconv::SendJob(batch.Get(), 7, "dir/a\nb.pfs", in.Get(), out.Get()));
    std::string path;
    FdGuard gotIn, gotOut;
    ASSERT_TRUE(pfsconv::ReceiveJob(worker.Get(), path, gotIn, gotOut));
    EXPECT_EQ(path, "dir/a\nb.pfs");
    std::string bytes;
    // The received descriptor shares its file offset with in, and WriteAll left that at the end,
    // so reading has to go back to the start.
    ASSERT_TRUE(pfsconv::ReadFromStart(gotIn.Get(), bytes));
    EXPECT_EQ(bytes, "input bytes");
    ASSERT_TRUE(pfsconv::WriteAll(gotOut.Get(), "output"));
    // Written through the received descriptor and read through the original: both must be the same
    // open file, not a copy.
    ASSERT_TRUE(pfsconv::ReadFromStart(out.Get(), bytes));
    EXPECT_EQ(bytes, "output");
    // A job that only hashes its input carries no output.
    ASSERT_TRUE(pfsconv::SendJob(batch.Get(), 8, "c.bin", in.Get(), -1));
    ASSERT_TRUE(pfsconv::ReceiveJob(worker.Get(), path, gotIn, gotOut));
    EXPECT_EQ(path, "c.bin");
    EXPECT_GE(gotIn.Get(), 0);
    // gotOut still held the first job's descriptor, so ReceiveJob has to clear it when a job
    // brings no output.
    EXPECT_EQ(gotOut.Get(), -1);
    // The batch closing its end is the end of the work.
    batch.Reset();
    EXPECT_FALSE(pfsconv::ReceiveJob(worker.Get(), path, gotIn, gotOut));
}

TEST(BatchProtocol, ShortAnswersOnTheSocketLongOnesThroughTheFile) {
    for (std::size_t warning : {std::size_t{10}, std::size_t{100} << 10}) {
        SCOPED_TRACE(warning);
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
        FdGuard batch(pair[0]), worker(pair[1]);
        FdGuard shared(memfd_create("answer", MFD_CLOEXEC));
        ASSERT_TRUE(pfsconv::SendAnswer(worker.Get(), shared.Get(), Sample(warning)));
        // A SOCK_SEQPACKET read cuts off what does not fit in the buffer, so it must have room for
        // the longest message.
        std::vector<char> message(pfsconv::MaxAnswerMessage());
        const ssize_t got = recv(batch.Get(), message.data(), message.size(), 0);
        ASSERT_GT(got, 0);
        // A one-byte message means that the answer lies in the shared file: expected for the
        // warning of 102400 bytes, not for the one of 10.
        EXPECT_EQ(got == 1, warning > 1000);
        WorkerAnswer back;
        ASSERT_TRUE(pfsconv::ReadAnswer(std::span<const char>(message.data(), static_cast<std::size_t>(got)),
                                        shared.Get(), back));
        ExpectSame(Sample(warning), back);
        // A message that is neither form is no answer.
        EXPECT_FALSE(pfsconv::ReadAnswer(std::span<const char>("z", 1), shared.Get(), back));
        EXPECT_FALSE(pfsconv::ReadAnswer(std::span<const char>(), shared.Get(), back));
    }
}

TEST(BatchProtocol, TheDigestGoesAheadOfTheAnswer) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    FdGuard batch(pair[0]), worker(pair[1]);
    FdGuard shared(memfd_create("answer", MFD_CLOEXEC));
    ASSERT_TRUE(pfsconv::SendDigest(worker.Get(), 1234, std::string(64, 'c')));
    ASSERT_TRUE(pfsconv::SendAnswer(worker.Get(), shared.Get(), Sample()));
    std::vector<char> message(pfsconv::MaxAnswerMessage());
    ssize_t got = recv(batch.Get(), message.data(), message.size(), 0);
    ASSERT_GT(got, 0);
    // A view into message, which the next recv overwrites; everything asked of the digest must
    // come before that.
    const std::span<const char> digest(message.data(), static_cast<std::size_t>(got));
    std::uint64_t size = 0;
    std::string sha;
    ASSERT_TRUE(pfsconv::ReadDigest(digest, size, sha));
    EXPECT_EQ(size, 1234u);
    EXPECT_EQ(sha, std::string(64, 'c'));
    WorkerAnswer answer;
    EXPECT_FALSE(pfsconv::ReadAnswer(digest, shared.Get(), answer)) << "a digest is no answer";
    got = recv(batch.Get(), message.data(), message.size(), 0);
    ASSERT_GT(got, 0);
    const std::span<const char> reply(message.data(), static_cast<std::size_t>(got));
    EXPECT_FALSE(pfsconv::ReadDigest(reply, size, sha)) << "an answer is no digest";
    EXPECT_TRUE(pfsconv::ReadAnswer(reply, shared.Get(), answer));
}

}  // namespace
