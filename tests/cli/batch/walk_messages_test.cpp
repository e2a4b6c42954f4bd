// What the walk of an image and the batch send each other: where an entry
// lies survives the trip whole or is refused, an entry carries its copy as
// a descriptor, and a job to a worker carries where its document lies.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "cli/batch/origin_codec.h"
#include "cli/batch/protocol.h"
#include "cli/batch/walk_protocol.h"

namespace {

using pfsconv::FdGuard;
using pfsconv::WalkMessage;
using pfsconv::WalkTag;

// Gives most fields a value other than their default, so that a field lost in encoding shows up in
// ExpectSame. `accessed` is left unset on purpose of comparison too: it must come back as empty as
// it went. A field added to SourceOrigin needs a value here and a check in ExpectSame.
pfshost::SourceOrigin Sample() {
    pfshost::SourceOrigin o;
    // The two levels complement each other: the first has a digest of 64 characters and default
    // partition and deleted flag, the second an empty digest, partition 2 and the flag set.
    o.levels = {{"disks/floppy 1.img", "raw", std::string(64, 'c')}, {"ARC/OLD.ZIP", "zip", "", 2, true}};
    o.fileSystem = "fat12";
    o.partition = -1;
    o.partitionOffset = 0;
    // A colon inside a name and an empty last name must both survive, although a colon also
    // separates parts of the encoded text, as in the "1:x" and "0:" used below.
    o.path = {"DOCS", "LET:TER.DOC", ""};
    // This is 2^64 - 1, the largest 64-bit value, which a trip through a signed or narrower number
    // would spoil.
    o.address = 18446744073709551615u;
    o.size = 2084;
    o.modified = {"1991-03-04T10:15:30", true};
    o.created = {"1990-01-01T00:00:00Z", false};
    o.deleted = true;
    o.nameGuessed = true;
    o.carved = true;
    o.carvedOffset = 12800;
    return o;
}

// Compares field by field, so that a failure names the field. The ASSERT on the sizes keeps the
// loop from indexing past the end of b.levels; it leaves only this helper, and the calling test
// goes on.
void ExpectSame(const pfshost::SourceOrigin& a, const pfshost::SourceOrigin& b) {
    ASSERT_EQ(a.levels.size(), b.levels.size());
    for (std::size_t i = 0; i < a.levels.size(); ++i) {
        EXPECT_EQ(a.levels[i].name, b.levels[i].name);
        EXPECT_EQ(a.levels[i].type, b.levels[i].type);
        EXPECT_EQ(a.levels[i].sha256, b.levels[i].sha256);
        EXPECT_EQ(a.levels[i].partition, b.levels[i].partition);
        EXPECT_EQ(a.levels[i].deleted, b.levels[i].deleted);
    }
    EXPECT_EQ(a.fileSystem, b.fileSystem);
    EXPECT_EQ(a.partition, b.partition);
    EXPECT_EQ(a.partitionOffset, b.partitionOffset);
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.address, b.address);
    EXPECT_EQ(a.size, b.size);
    for (auto time : {&pfshost::SourceOrigin::modified, &pfshost::SourceOrigin::accessed,
                      &pfshost::SourceOrigin::created}) {
        EXPECT_EQ((a.*time).value, (b.*time).value);
        EXPECT_EQ((a.*time).local, (b.*time).local);
    }
    EXPECT_EQ(a.deleted, b.deleted);
    EXPECT_EQ(a.nameGuessed, b.nameGuessed);
    EXPECT_EQ(a.carved, b.carved);
    EXPECT_EQ(a.carvedOffset, b.carvedOffset);
}

TEST(WalkMessages, WhereAnEntryLiesComesBackWholeOrNotAtAll) {
    pfshost::SourceOrigin partitioned = Sample();
    partitioned.partition = 3;
    // 2^40 does not fit in 32 bits, so an offset cut to that width would be noticed.
    partitioned.partitionOffset = std::uint64_t{1} << 40;
    for (const pfshost::SourceOrigin& origin : {Sample(), partitioned, pfshost::SourceOrigin{}}) {
        const std::string encoded = pfsconv::EncodeOrigin(origin);
        pfshost::SourceOrigin back;
        ASSERT_TRUE(pfsconv::DecodeOrigin(encoded, back));
        ExpectSame(origin, back);
        // Tries every proper prefix, from the empty string to all but the last byte. Even the
        // default origin must not decode from less than its full encoding.
        for (std::size_t cut = 0; cut < encoded.size(); ++cut) {
            pfshost::SourceOrigin partial;
            EXPECT_FALSE(pfsconv::DecodeOrigin(encoded.substr(0, cut), partial)) << cut;
        }
        pfshost::SourceOrigin longer;
        // The decoder has to use up its whole input: a well-formed extra piece after a complete
        // origin is still an error.
        EXPECT_FALSE(pfsconv::DecodeOrigin(encoded + "1:x", longer));
    }
}

// Each message of the walk's conversation, through a real socket.
TEST(WalkMessages, EveryMessageCrossesTheSocketAndAnEntryBringsItsCopy) {
    int pair[2];
    // SOCK_SEQPACKET keeps message boundaries, so one send is matched by one receive and the raw
    // bytes sent further down arrive as a message of their own.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    FdGuard walk(pair[0]), batch(pair[1]);
    FdGuard copy(memfd_create("entry", MFD_CLOEXEC));
    ASSERT_TRUE(pfsconv::WriteAll(copy.Get(), "entry bytes"));

    WalkMessage ask;
    ask.tag = WalkTag::Ask;
    ask.size = std::uint64_t{5} << 32;
    WalkMessage entry;
    entry.tag = WalkTag::Entry;
    // The length of "entry bytes", the text written into the copy above.
    entry.size = 11;
    entry.origin = Sample();
    entry.content = std::move(copy);
    // An entry without a copy: it has a message instead of content, and the receiver must see no
    // descriptor.
    WalkMessage refused;
    refused.tag = WalkTag::Entry;
    refused.origin = Sample();
    refused.message = "its 5000 bytes need more temporary space than --temp-limit allows; give a larger --temp-limit";
    WalkMessage problem;
    problem.tag = WalkTag::Problem;
    problem.problem = pfshost::ContainerProblemKind::DirectoryLoop;
    problem.origin = Sample();
    problem.message = "floppy.img: a loop; image the disk again";
    WalkMessage end;
    end.tag = WalkTag::End;
    end.opened = true;
    end.entries = 7;
    end.problems = 1;
    for (const WalkMessage* sent : {&ask, &entry, &refused, &problem, &end}) {
        SCOPED_TRACE(static_cast<char>(sent->tag));
        ASSERT_TRUE(pfsconv::SendWalkMessage(walk.Get(), *sent));
        WalkMessage got;
        ASSERT_TRUE(pfsconv::ReceiveWalkMessage(batch.Get(), got));
        EXPECT_EQ(got.tag, sent->tag);
        EXPECT_EQ(got.size, sent->size);
        EXPECT_EQ(got.message, sent->message);
        EXPECT_EQ(got.problem, sent->problem);
        EXPECT_EQ(got.opened, sent->opened);
        EXPECT_EQ(got.entries, sent->entries);
        EXPECT_EQ(got.problems, sent->problems);
        ExpectSame(got.origin, sent->origin);
        // A received descriptor may have another number, so only its presence is compared. It
        // shares its file offset with the sender's, which is why the bytes are then read from the
        // start.
        EXPECT_EQ(got.content.Get() >= 0, sent->content.Get() >= 0);
        if (got.content.Get() >= 0) {
            std::string bytes;
            ASSERT_TRUE(pfsconv::ReadFromStart(got.content.Get(), bytes));
            EXPECT_EQ(bytes, "entry bytes");
        }
    }
    // What is no message of the walk is refused, and so is the end of the socket.
    for (const std::string& bytes : {std::string("x"), std::string("q"), std::string("q2:12extra"),
                                    std::string("p2:99") + pfsconv::EncodeOrigin(Sample()) + "0:"}) {
        SCOPED_TRACE(bytes);
        // Sent directly, past SendWalkMessage, to deliver malformed bytes. The last case contains
        // a correctly encoded origin, so its refusal must come from the rest of the message.
        ASSERT_EQ(send(walk.Get(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        WalkMessage got;
        EXPECT_FALSE(pfsconv::ReceiveWalkMessage(batch.Get(), got));
    }
    // Closes the sending end, so that the receive below meets the end of the socket instead of
    // waiting for a message.
    walk.Reset();
    WalkMessage none;
    EXPECT_FALSE(pfsconv::ReceiveWalkMessage(batch.Get(), none));
}

TEST(WalkMessages, AJobToAWorkerCarriesWhereItsDocumentLies) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    FdGuard batch(pair[0]), worker(pair[1]);
    FdGuard in(memfd_create("in", MFD_CLOEXEC)), out(memfd_create("out", MFD_CLOEXEC));
    const std::string origin = pfsconv::EncodeOrigin(Sample());
    // The second round sends no origin, which must arrive as an empty string and not make the job
    // fail. The results are declared inside the loop, so nothing from the first round can pass for
    // the second's.
    for (const std::string& sent : {origin, std::string()}) {
        ASSERT_TRUE(pfsconv::SendJob(batch.Get(), 3, "floppy.img/DOCS/LETTER.DOC", in.Get(), out.Get(), sent));
        std::string path, got;
        FdGuard gotIn, gotOut;
        ASSERT_TRUE(pfsconv::ReceiveJob(worker.Get(), path, gotIn, gotOut, got));
        EXPECT_EQ(path, "floppy.img/DOCS/LETTER.DOC");
        EXPECT_EQ(got, sent);
        EXPECT_GE(gotOut.Get(), 0);
    }
}

}  // namespace
