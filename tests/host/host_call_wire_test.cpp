/*
 * Tests the wire form of host calls carried as a GVariant tuple with a GUnixFDList. Requests and
 * answers are built by host_call_request_parameters and host_call_answer_parameters and read back
 * by read_host_call_request and read_host_call_answer. A body up to kInlineBodyLimit bytes travels
 * inline; a larger one goes in a memory file whose seals and size the reader checks before it
 * reads anything. The sealed memory file helpers (make, check, read, add_seals_patiently) are
 * covered, and so is ReusedMemfds, which lends kept writable files for call bodies and answer room
 * and falls back to fresh sealed files. Helpers build tuples by hand to feed the readers malformed
 * shapes.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <numeric>
#include <thread>

#include "platform/gtk/host_call_wire.h"
#include "test_support.h"

namespace qvx {
namespace {

// A message as the other side builds it, and what this side reads back from it.
struct Sent {
    // Sent holds one reference to each object and releases it when destroyed.
    GVariant* parameters = nullptr;
    GUnixFDList* fds = nullptr;
    ~Sent()
    {
        if (parameters)
            g_variant_unref(parameters);
        if (fds)
            g_object_unref(fds);
    }
};

void send(const HostCallRequestWire& request, Sent& sent)
{
    sent.fds = g_unix_fd_list_new();
    // Sinking the floating reference gives Sent the reference its destructor drops.
    sent.parameters = g_variant_ref_sink(host_call_request_parameters(request, sent.fds));
}

HostCallRequestWire request_with_body(const Bytes& body)
{
    HostCallRequestWire request;
    // Escaped strings must come back exactly as sent: the reader does not unescape them.
    request.command_address = "plugin%3Asql%7Cselect";
    request.origin = "qvx://localhost";
    request.invoke_key = "key";
    request.headers = {{"path", "a%20b.txt"}, {"options", "undefined"}};
    // holding() returns a Result, and value() assumes it succeeded; bodies above kInlineBodyLimit
    // end up in a memory file, as the check below expects.
    request.body = WireBody::holding(body.data(), body.size()).value();
    return request;
}

TEST(HostCallWire, CarriesEveryPartOfACallAndBodiesOfEverySize)
{
    // The sizes straddle the inline limit: the limit itself still travels inline, one byte more
    // goes in a memory file, and 3 MiB lies far past it.
    const std::size_t sizes[] = {0, 1, kInlineBodyLimit - 1, kInlineBodyLimit, kInlineBodyLimit + 1, 3 << 20};
    for (std::size_t size : sizes) {
        Bytes body = testing::byte_pattern(size);
        HostCallRequestWire request = request_with_body(body);
        request.raw_bytes = true;
        EXPECT_EQ(request.body.in_memfd(), size > kInlineBodyLimit) << size;
        Sent sent;
        send(request, sent);

        Result<HostCallRequestWire> read = read_host_call_request(sent.parameters, sent.fds);
        ASSERT_TRUE(read) << size << ": " << read.error();
        EXPECT_EQ(read.value().command_address, "plugin%3Asql%7Cselect");
        EXPECT_EQ(read.value().origin, "qvx://localhost");
        EXPECT_EQ(read.value().invoke_key, "key");
        EXPECT_TRUE(read.value().raw_bytes);
        EXPECT_EQ(read.value().headers, request.headers);
        EXPECT_EQ(read.value().body.in_memfd(), size > kInlineBodyLimit) << size;
        // The reader's cap equals the body's size, which is allowed; only a cap one byte short
        // fails.
        Result<Bytes> bytes = read.value().body.read(size);
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_EQ(bytes.value(), body) << size;
    }
}

TEST(HostCallWire, AnAnswerKeepsItsOutcomeKindAndBytes)
{
    // ok is false while a body is still carried, so the outcome flag and the bytes are kept apart.
    for (std::size_t size : {std::size_t(0), std::size_t(100), std::size_t(1) << 20}) {
        Bytes body = testing::byte_pattern(size);
        HostCallAnswerWire answer;
        answer.ok = false;
        answer.kind = AnswerKind::Bytes;
        answer.body = WireBody::holding(body.data(), body.size()).value();
        GUnixFDList* fds = g_unix_fd_list_new();
        GVariant* parameters = g_variant_ref_sink(host_call_answer_parameters(answer, fds));

        Result<HostCallAnswerWire> read = read_host_call_answer(parameters, fds);
        ASSERT_TRUE(read) << read.error();
        EXPECT_FALSE(read.value().ok);
        EXPECT_EQ(read.value().kind, AnswerKind::Bytes);
        EXPECT_EQ(read.value().body.read(size).value(), body);
        g_variant_unref(parameters);
        g_object_unref(fds);
    }
}

// A memory file made by hand, sealed with `seals`, holding `size` bytes.
UniqueFd memfd_with(int seals, std::size_t size)
{
    // MFD_ALLOW_SEALING is needed, or every later F_ADD_SEALS call fails.
    UniqueFd fd(memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    Bytes bytes = testing::byte_pattern(size);
    // One write leaves the file holding exactly `size` bytes, the size the cases declare or
    // deliberately misdeclare.
    EXPECT_EQ(write(fd.get(), bytes.data(), bytes.size()), ssize_t(size));
    if (seals) {
        EXPECT_EQ(fcntl(fd.get(), F_ADD_SEALS, seals), 0);
    }
    return fd;
}

// The parameters of a call whose body is the descriptor at `fd_index` of size `size`.
GVariant* call_naming(gint32 fd_index, guint64 size, const Bytes& inline_bytes = {})
{
    GVariantBuilder headers;
    // The headers array stays empty; only the body fields vary between cases.
    g_variant_builder_init(&headers, G_VARIANT_TYPE("a(ss)"));
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, inline_bytes.data(), inline_bytes.size(), 1);
    // The fields are command, origin, key, the raw-bytes flag, headers, inline bytes, the body's
    // descriptor index and its declared size, with -1 as the last handle.
    return g_variant_ref_sink(g_variant_new("(sssb@a(ss)@ayhth)", "plugin%3Afs%7Cwrite_file", "qvx://localhost", "key",
                                            TRUE, g_variant_builder_end(&headers), bytes, fd_index, size, -1));
}

TEST(HostCallWire, RefusesBodiesThatAreNotWhatTheyClaim)
{
    // Only all three seals together keep the sender from writing, growing or shrinking the file
    // after the reader checks it.
    const int sealed = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK;
    const std::size_t size = 100000;
    testing::TempFolder folder;
    // A plain file of the right size shows the reader checks the kind of file, not just its
    // length.
    testing::write_text(folder / "plain.bin", std::string(size, 'x'));
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    UniqueFd pipe_read(pipe_ends[0]), pipe_write(pipe_ends[1]);

    struct Case {
        const char* name;
        UniqueFd fd;
        guint64 declared;
        const char* error;
    };
    // Each case breaks one rule and is matched on part of its message; 99999 and 100001 are `size`
    // minus and plus one.
    Case cases[] = {
        {"unsealed", memfd_with(0, size), size, "not sealed"},
        {"sealed against writing only", memfd_with(F_SEAL_WRITE, size), size, "not sealed"},
        {"may still grow", memfd_with(F_SEAL_WRITE | F_SEAL_SHRINK, size), size, "not sealed"},
        {"longer than it says", memfd_with(sealed, size), size - 1, "holds 100000 bytes, not the 99999"},
        {"shorter than it says", memfd_with(sealed, size), size + 1, "holds 100000 bytes, not the 100001"},
        {"a plain file", UniqueFd(open((folder / "plain.bin").c_str(), O_RDONLY | O_CLOEXEC)), size,
         "not in a memory file"},
        {"a pipe", std::move(pipe_read), size, "not in a memory file"},
    };
    for (Case& test : cases) {
        GUnixFDList* fds = g_unix_fd_list_new();
        // g_unix_fd_list_append duplicates the descriptor, so the Case keeps and later closes its
        // own.
        gint32 index = g_unix_fd_list_append(fds, test.fd.get(), nullptr);
        GVariant* parameters = call_naming(index, test.declared);
        Result<HostCallRequestWire> read = read_host_call_request(parameters, fds);
        ASSERT_FALSE(read) << test.name;
        EXPECT_NE(read.error().find(test.error), std::string::npos) << test.name << ": " << read.error();
        g_variant_unref(parameters);
        g_object_unref(fds);
    }
}

TEST(HostCallWire, TakesASealedMemoryFileOfAnySizeTheOtherSideMade)
{
    const int sealed = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK;
    // The reader takes a sealed memory file even for a size that would have fitted inline,
    // including an empty one.
    for (std::size_t size : {std::size_t(0), kInlineBodyLimit - 1, kInlineBodyLimit + 1}) {
        UniqueFd fd = memfd_with(sealed, size);
        GUnixFDList* fds = g_unix_fd_list_new();
        gint32 index = g_unix_fd_list_append(fds, fd.get(), nullptr);
        GVariant* parameters = call_naming(index, size);
        Result<HostCallRequestWire> read = read_host_call_request(parameters, fds);
        ASSERT_TRUE(read) << size << ": " << read.error();
        EXPECT_TRUE(read.value().body.in_memfd());
        EXPECT_EQ(read.value().body.read(size).value(), testing::byte_pattern(size)) << size;
        g_variant_unref(parameters);
        g_object_unref(fds);
    }
}

TEST(HostCallWire, ReadsNoBodyLargerThanItsReaderTakesWhateverTheMemoryFileDeclares)
{
    // A memory file of 64 GiB costs its maker nothing until it is written, and its size is what
    // it declares: the reader must refuse it before allocating that much, not after.
    const std::uint64_t huge = std::uint64_t(64) << 30;
    UniqueFd fd(memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    // ftruncate gives the file its declared size without writing a page, so it costs almost
    // nothing to make.
    ASSERT_EQ(ftruncate(fd.get(), off_t(huge)), 0);
    ASSERT_EQ(fcntl(fd.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK), 0);
    GUnixFDList* fds = g_unix_fd_list_new();
    GVariant* parameters = call_naming(g_unix_fd_list_append(fds, fd.get(), nullptr), huge);
    Result<HostCallRequestWire> read = read_host_call_request(parameters, fds);
    // The request itself is accepted; the size cap is applied only when the body is read.
    ASSERT_TRUE(read) << read.error();
    // The cap is 1 GiB, the 1073741824 bytes the message names.
    Result<Bytes> bytes = read.value().body.read(std::size_t(1) << 30);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), "it holds more than the 1073741824 bytes a call may carry");
    EXPECT_EQ(read_sealed_memfd(fd.get(), huge, std::size_t(1) << 30).error(),
              "it holds more than the 1073741824 bytes a call may carry");
    g_variant_unref(parameters);
    g_object_unref(fds);

    // At the limit a body is read whole, inline or in a memory file; one byte past it, not.
    for (std::size_t size : {std::size_t(100), kInlineBodyLimit + 100}) {
        Bytes body = testing::byte_pattern(size);
        WireBody wire = WireBody::holding(body.data(), body.size()).value();
        EXPECT_EQ(wire.read(size).value(), body) << size;
        EXPECT_EQ(wire.read(size - 1).error(), "it holds more than the " + std::to_string(size - 1) + " bytes a call may carry");
    }
}

TEST(HostCallWire, RefusesMessagesOfAnotherShape)
{
    UniqueFd body = memfd_with(F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK, 10);
    GUnixFDList* one = g_unix_fd_list_new();
    g_unix_fd_list_append(one, body.get(), nullptr);

    // no_list names index 0 but is read with no list, past_the_list names index 1 of a
    // one-descriptor list, both carries a descriptor and inline bytes, and inline_short declares
    // 11 bytes while holding 10.
    GVariant* no_list = call_naming(0, 10);
    GVariant* past_the_list = call_naming(1, 10);
    GVariant* both = call_naming(0, 10, Bytes(10, 1));
    GVariant* inline_short = call_naming(-1, 11, Bytes(10, 1));
    GVariant* other_form = g_variant_ref_sink(g_variant_new("(ss)", "plugin%3Asql%7Cselect", "qvx://localhost"));
    // Bytes of the call's type in a serialised form GLib never writes: reading a member out of
    // them trips an assertion inside GLib that ends the process.
    static const std::uint8_t non_normal_bytes[] = {0x00, 0x00, 0x00, 0x02, 0x40};
    // With no destroy notify, GLib relies on the static array outliving the variant.
    GVariant* non_normal = g_variant_ref_sink(g_variant_new_from_data(
        G_VARIANT_TYPE("(sssba(ss)ayhth)"), non_normal_bytes, sizeof non_normal_bytes, FALSE, nullptr, nullptr));
    struct Case {
        const char* name;
        GVariant* parameters;
        GUnixFDList* fds;
        const char* error;
    };
    const Case cases[] = {
        {"no descriptor list", no_list, nullptr, "does not carry"},
        {"an index past the list", past_the_list, one, "does not carry"},
        {"inline and in a file", both, one, "both inline and in a memory file"},
        {"inline bytes of another size", inline_short, nullptr, "holds 10 bytes, not the 11"},
        {"another form", other_form, nullptr, "not of the host call's form"},
        {"a serialised form never written", non_normal, nullptr, "not of the host call's form"},
        {"no parameters", nullptr, nullptr, "not of the host call's form"},
    };
    for (const Case& test : cases) {
        Result<HostCallRequestWire> read = read_host_call_request(test.parameters, test.fds);
        ASSERT_FALSE(read) << test.name;
        EXPECT_NE(read.error().find(test.error), std::string::npos) << test.name << ": " << read.error();
    }
    // The cases only borrow these variants, so each is released once here after the loop.
    for (GVariant* parameters : {no_list, past_the_list, both, inline_short, other_form, non_normal})
        g_variant_unref(parameters);
    g_object_unref(one);
}

TEST(SealedMemfd, IsSealedSoTheSenderCannotChangeItAfterTheCheck)
{
    Bytes body = testing::byte_pattern(4096);
    // make_sealed_memfd copies the body into a new memory file and seals it.
    Result<UniqueFd> fd = make_sealed_memfd(body.data(), body.size());
    ASSERT_TRUE(fd) << fd.error();
    EXPECT_TRUE(check_sealed_memfd(fd.value().get(), body.size()));
    // Every way of changing the contents is refused: writing, resizing and a shared writable
    // mapping.
    EXPECT_EQ(write(fd.value().get(), "x", 1), -1);
    EXPECT_NE(ftruncate(fd.value().get(), 10), 0);
    EXPECT_EQ(mmap(nullptr, 4096, PROT_WRITE, MAP_SHARED, fd.value().get(), 0), MAP_FAILED);
    EXPECT_EQ(read_sealed_memfd(fd.value().get(), body.size(), body.size()).value(), body);
}

// Different at every position: a part copied to the wrong place or twice shows, which a
// pattern that repeats every 256 bytes would hide.
Bytes unrepeating(std::size_t size)
{
    Bytes bytes(size);
    // Xorshift from a nonzero state never reaches zero, so the bytes never settle into a constant
    // run.
    std::uint32_t state = 2463534242u;
    for (std::uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Each byte is the low eight bits of the state after one step.
        byte = std::uint8_t(state);
    }
    return bytes;
}

TEST(SealedMemfd, CopiesBodiesOfMegabytesInPartsEachToItsOwnPlace)
{
    // Just below the size copied in parts, two parts, and four with an uneven end; the buffers
    // start off any page boundary, as the parts are cut at the buffer's own huge pages.
    for (std::size_t size : {(std::size_t(8) << 20) - 1, std::size_t(8) << 20, (std::size_t(33) << 20) + 5}) {
        Bytes sent = unrepeating(size + 1);
        // The source starts one byte past its allocation and the target below three bytes past, so
        // neither is page-aligned.
        Result<UniqueFd> fd = make_sealed_memfd(sent.data() + 1, size);
        ASSERT_TRUE(fd) << fd.error();

        Result<Bytes> read = read_sealed_memfd(fd.value().get(), size, size);
        ASSERT_TRUE(read) << read.error();
        EXPECT_TRUE(std::equal(read.value().begin(), read.value().end(), sent.begin() + 1, sent.end())) << size;

        Bytes target(size + 3);
        // read_memfd_into fills the caller's buffer rather than allocating one of its own.
        ASSERT_TRUE(read_memfd_into(fd.value().get(), target.data() + 3, size)) << size;
        EXPECT_TRUE(std::equal(target.begin() + 3, target.end(), sent.begin() + 1, sent.end())) << size;
    }
}

TEST(SealedMemfd, ReadingMoreThanTheFileHoldsIsAnError)
{
    const std::size_t size = std::size_t(9) << 20;
    Bytes sent = unrepeating(size);
    Result<UniqueFd> fd = make_sealed_memfd(sent.data(), size);
    ASSERT_TRUE(fd) << fd.error();
    // Asking for 4096 bytes more than the file holds must fail instead of leaving the buffer's
    // tail unfilled.
    Bytes target(size + 4096);
    Result<void> read = read_memfd_into(fd.value().get(), target.data(), target.size());
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("could not be read: it holds fewer bytes"), std::string::npos) << read.error();
}

TEST(SealedMemfd, AsksAgainWhileTheKernelSaysPagesAreStillInFlight)
{
    const int seals = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK;
    // A seal call that answers `first_errors` in turn, then does the real fcntl.
    struct Case {
        const char* name;
        std::vector<int> first_errors;
        bool sealed;
        int calls;
        const char* error;
    };
    // EBUSY and EINTR are retried, so "busy five times" takes six calls; endless EBUSY stops after
    // six calls and reports busy, and EPERM is not retried at all.
    const Case cases[] = {
        {"busy once", {EBUSY}, true, 2, ""},
        {"busy five times", {EBUSY, EBUSY, EBUSY, EBUSY, EBUSY}, true, 6, ""},
        {"interrupted, then busy", {EINTR, EBUSY}, true, 3, ""},
        {"busy every time", std::vector<int>(50, EBUSY), false, 6, "could not be sealed: Device or resource busy"},
        {"refused for another reason", {EPERM}, false, 1, "could not be sealed: Operation not permitted"},
    };
    for (const Case& test : cases) {
        UniqueFd fd = memfd_with(0, 100000);
        int calls = 0;
        // The lambda is passed in place of the seal call: it fails with the queued errno values in
        // turn, then calls fcntl, counting every call.
        auto add = [&](int target, int wanted) {
            if (std::size_t(calls) < test.first_errors.size()) {
                errno = test.first_errors[std::size_t(calls++)];
                return -1;
            }
            ++calls;
            return fcntl(target, F_ADD_SEALS, wanted);
        };
        Result<void> sealed = add_seals_patiently(fd.get(), seals, add);
        EXPECT_EQ(bool(sealed), test.sealed) << test.name;
        EXPECT_EQ(calls, test.calls) << test.name;
        if (!test.sealed) {
            EXPECT_NE(sealed.error().find(test.error), std::string::npos) << test.name << ": " << sealed.error();
        }
        // The seals really hold exactly in the cases reported as sealed.
        EXPECT_EQ(bool(check_sealed_memfd(fd.get(), 100000)), test.sealed) << test.name;
    }
}

TEST(SealedMemfd, SealsFreshLargeFilesWrittenAPauseBefore)
{
    // The refusal shows on fresh files of megabytes sealed shortly after they were written, when
    // the kernel may still be settling their pages; every one must seal.
    const std::size_t size = std::size_t(32) << 20;
    Bytes body = unrepeating(size);
    // 150 rounds with pauses of 1 to 4 ms, each sealing a 32 MiB file just written.
    for (int round = 0; round < 150; ++round) {
        UniqueFd fd(memfd_create("sealed-after-pause", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        ASSERT_TRUE(fd.valid());
        ASSERT_EQ(ftruncate(fd.get(), off_t(size)), 0);
        ASSERT_EQ(pwrite(fd.get(), body.data(), size, 0), ssize_t(size));
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + round % 4));
        Result<void> sealed = add_seals_patiently(fd.get(), F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK);
        ASSERT_TRUE(sealed) << "round " << round << ": " << sealed.error();
        ASSERT_TRUE(check_sealed_memfd(fd.get(), size));
    }
}

// The descriptor's file, to tell whether two descriptors name the same one.
ino_t file_of(int fd)
{
    struct stat status {};
    EXPECT_EQ(fstat(fd, &status), 0);
    return status.st_ino;
}

// A call whose body is the lent file, as the extension sends it, read back as the host does.
Result<Bytes> host_reads(const ReusedMemfds::Lent& lent, std::size_t size)
{
    GUnixFDList* fds = g_unix_fd_list_new();
    // The descriptor is duplicated into the list, so `lent` keeps its own and can be given back.
    GVariant* parameters = call_naming(g_unix_fd_list_append(fds, lent.fd.get(), nullptr), size);
    Result<HostCallRequestWire> read = read_host_call_request(parameters, fds);
    g_variant_unref(parameters);
    g_object_unref(fds);
    if (!read)
        return read.failure();
    return read.value().body.read(size);
}

TEST(ReusedMemfds, EachCallReadsItsOwnBodyFromAKeptFileAndNothingOfTheOneBefore)
{
    ReusedMemfds files;
    const Bytes first = unrepeating(std::size_t(20) << 20);
    Bytes second(std::size_t(9) << 20, 0x5A);
    // The second body is a different, shorter pattern with a distinct last byte, so reading any of
    // the first body's tail would show.
    second.back() = 0x01;
    ReusedMemfds::Lent one = files.lend(first.data(), first.size()).value();
    // A nonzero loan marks a kept file; a fresh sealed file comes with loan 0, as later checks
    // show.
    ASSERT_NE(one.loan, 0u);
    EXPECT_EQ(host_reads(one, first.size()).value(), first);
    const ino_t kept = file_of(one.fd.get());
    // Giving the loan back makes the kept file available to the next lend().
    files.give_back(one.loan);

    // The same file again, shorter this time: the host reads the new body alone, not the first
    // body's tail that the file still holds after it.
    ReusedMemfds::Lent two = files.lend(second.data(), second.size()).value();
    // The same inode shows the kept file was reused rather than a new one made.
    EXPECT_EQ(file_of(two.fd.get()), kept);
    Result<Bytes> read = host_reads(two, second.size());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value(), second);
}

TEST(ReusedMemfds, LendsAFileToOneCallAtATimeAndKeepsOnlyAFew)
{
    ReusedMemfds files;
    const Bytes body = unrepeating(std::size_t(2) << 20);
    std::vector<ReusedMemfds::Lent> out;
    // kMostKept + 1 files are lent without any given back, so the last one cannot be a kept file.
    for (std::size_t call = 0; call < ReusedMemfds::kMostKept + 1; ++call)
        out.push_back(files.lend(body.data(), body.size()).value());
    // Each call out at once has a file of its own; past the kept ones, a fresh sealed file.
    for (std::size_t call = 0; call < out.size(); ++call) {
        for (std::size_t other = 0; other < call; ++other)
            EXPECT_NE(file_of(out[call].fd.get()), file_of(out[other].fd.get())) << call << " " << other;
        EXPECT_EQ(host_reads(out[call], body.size()).value(), body) << call;
    }
    EXPECT_EQ(out.back().loan, 0u);
    EXPECT_TRUE(check_sealed_memfd(out.back().fd.get(), body.size()));
    files.give_back(out.back().loan);

    // A file given back is lent again; one still out is not.
    const ino_t returned = file_of(out[0].fd.get());
    files.give_back(out[0].loan);
    ReusedMemfds::Lent again = files.lend(body.data(), body.size()).value();
    EXPECT_EQ(file_of(again.fd.get()), returned);
    // The loan number changes each time the same file is lent.
    EXPECT_NE(again.loan, out[0].loan);

    // A body larger than any kept file may be travels in a fresh sealed file.
    files.give_back(again.loan);
    // kLargestKept + 1 bytes is more than any kept file can hold.
    const Bytes huge = unrepeating(ReusedMemfds::kLargestKept + 1);
    ReusedMemfds::Lent large = files.lend(huge.data(), huge.size()).value();
    EXPECT_EQ(large.loan, 0u);
    EXPECT_TRUE(check_sealed_memfd(large.fd.get(), huge.size()));
}

TEST(ReusedMemfds, AKeptFileNeitherGrowsNorShrinksNorTakesAReadersSeal)
{
    ReusedMemfds files;
    const Bytes body = unrepeating(100000);
    ReusedMemfds::Lent lent = files.lend(body.data(), body.size()).value();
    struct stat status {};
    ASSERT_EQ(fstat(lent.fd.get(), &status), 0);
    // The kept file refuses both shrinking and growing.
    EXPECT_NE(ftruncate(lent.fd.get(), 10), 0);
    EXPECT_NE(ftruncate(lent.fd.get(), status.st_size + 4096), 0);
    // Nobody holding a descriptor can seal it against its maker's next body.
    EXPECT_NE(fcntl(lent.fd.get(), F_ADD_SEALS, F_SEAL_WRITE), 0);
    // Though still writable, the file passes check_call_memfd for a body of this size.
    EXPECT_EQ(check_call_memfd(lent.fd.get(), body.size()).value(), true);
}

TEST(HostCallWire, TakesACallsBodyFromAReusedFileButNoAnswerAndNoFileThatMayChangeSize)
{
    const std::size_t size = 100000;
    const Bytes body = testing::byte_pattern(size);
    // A reused file: sealed against growing and shrinking, still writable, the body at its start.
    auto reused = [&](std::size_t file_size) {
        // The reused file is sealed only against growing and shrinking, so it stays writable.
        UniqueFd fd = memfd_with(0, file_size);
        EXPECT_EQ(fcntl(fd.get(), F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK), 0);
        return fd;
    };
    // A file 4096 bytes longer than the body is accepted, and only its first `size` bytes are
    // read.
    for (std::size_t file_size : {size, size + 4096}) {
        UniqueFd fd = reused(file_size);
        GUnixFDList* fds = g_unix_fd_list_new();
        GVariant* parameters = call_naming(g_unix_fd_list_append(fds, fd.get(), nullptr), size);
        Result<HostCallRequestWire> read = read_host_call_request(parameters, fds);
        ASSERT_TRUE(read) << file_size << ": " << read.error();
        EXPECT_EQ(read.value().body.read(size).value(), body) << file_size;
        g_variant_unref(parameters);
        g_object_unref(fds);
    }

    struct Case {
        const char* name;
        UniqueFd fd;
        bool answer;
        const char* error;
    };
    // A reused file must hold the whole body, a writable file needs both the grow and shrink
    // seals, and an answer body is refused in a file that is still writable.
    Case cases[] = {
        {"a reused file shorter than the body", reused(size - 1), false, "holds 99999 bytes, fewer than the 100000"},
        {"a writable file that may shrink", memfd_with(F_SEAL_GROW, size), false, "not sealed"},
        {"a writable file that may grow", memfd_with(F_SEAL_SHRINK, size), false, "not sealed"},
        {"an answer in a reused file", reused(size), true, "not sealed"},
    };
    for (Case& test : cases) {
        GUnixFDList* fds = g_unix_fd_list_new();
        gint32 index = g_unix_fd_list_append(fds, test.fd.get(), nullptr);
        std::string error;
        if (test.answer) {
            GVariant* none = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1);
            // The answer tuple is built by hand with an empty inline array, the reused file's
            // index, the body's size and a false last flag.
            GVariant* parameters = g_variant_ref_sink(g_variant_new("(bu@ayhtb)", TRUE, 1u, none, index, guint64(size), FALSE));
            Result<HostCallAnswerWire> read = read_host_call_answer(parameters, fds);
            g_variant_unref(parameters);
            ASSERT_FALSE(read) << test.name;
            error = read.error();
        } else {
            GVariant* parameters = call_naming(index, size);
            Result<HostCallRequestWire> read = read_host_call_request(parameters, fds);
            g_variant_unref(parameters);
            ASSERT_FALSE(read) << test.name;
            error = read.error();
        }
        EXPECT_NE(error.find(test.error), std::string::npos) << test.name << ": " << error;
        g_object_unref(fds);
    }
}

TEST(ReusedMemfds, LendsRoomForAnAnswerThatTheOtherSideWritesAndThisSideReadsBack)
{
    ReusedMemfds files;
    // lend_room lends a kept file with no body for the other side to write an answer into; two
    // lent at once are different files.
    ReusedMemfds::Lent first = files.lend_room().value();
    ReusedMemfds::Lent second = files.lend_room().value();
    ASSERT_TRUE(first.fd.valid());
    ASSERT_TRUE(second.fd.valid());
    EXPECT_NE(file_of(first.fd.get()), file_of(second.fd.get()));
    // Every kept file is out: no room is lent, and the answer comes in a file of the host's own.
    ReusedMemfds::Lent none = files.lend_room().value();
    EXPECT_FALSE(none.fd.valid());
    EXPECT_EQ(none.loan, 0u);

    // The call's answer file travels with the call; the host writes the answer into it, and the
    // answer names it.
    HostCallRequestWire request = request_with_body(Bytes(10, 1));
    // The answer file is moved into the request and travels in its descriptor list.
    request.answer_file = std::move(first.fd);
    Sent sent;
    send(request, sent);
    Result<HostCallRequestWire> read = read_host_call_request(sent.parameters, sent.fds);
    ASSERT_TRUE(read) << read.error();
    ASSERT_TRUE(read.value().answer_file.valid());
    // The same answer file is written with 40000 bytes, then 3 MiB, then 50000, and each answer
    // reads back exactly its own size and none of the longer earlier content.
    for (std::size_t size : {std::size_t(40000), std::size_t(3) << 20, std::size_t(50000)}) {
        const Bytes body = unrepeating(size);
        ASSERT_TRUE(write_into_reused_memfd(read.value().answer_file.get(), body.data(), body.size()));
        HostCallAnswerWire answer;
        answer.kind = AnswerKind::Bytes;
        // A CLOEXEC duplicate of the answer file becomes the answer's body, with its size set by
        // hand.
        answer.body.memfd = UniqueFd(fcntl(read.value().answer_file.get(), F_DUPFD_CLOEXEC, 0));
        answer.body.size = size;
        // Marked as in the answer file, the still-writable file is accepted here, where an answer
        // body in a reused file is otherwise refused as not sealed.
        answer.in_answer_file = true;
        GUnixFDList* fds = g_unix_fd_list_new();
        GVariant* parameters = g_variant_ref_sink(host_call_answer_parameters(answer, fds));
        Result<HostCallAnswerWire> back = read_host_call_answer(parameters, fds);
        ASSERT_TRUE(back) << back.error();
        EXPECT_TRUE(back.value().in_answer_file);
        EXPECT_EQ(back.value().body.read(size).value(), body) << size;
        g_variant_unref(parameters);
        g_object_unref(fds);
    }
    // Room past the file's end, or in a file sealed against writing, is none to write into.
    const Bytes huge(ReusedMemfds::kLargestKept + 1, 7);
    // The reused file cannot grow, so a body larger than kLargestKept finds no room.
    EXPECT_FALSE(write_into_reused_memfd(read.value().answer_file.get(), huge.data(), huge.size()));
    UniqueFd sealed = memfd_with(F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK, 100);
    // A file sealed against writing refuses even 10 bytes.
    EXPECT_FALSE(write_into_reused_memfd(sealed.get(), huge.data(), 10));
}

TEST(HostCallWire, RefusesAnAnswerFileThatIsNotAReusedMemoryFile)
{
    struct Case {
        const char* name;
        UniqueFd fd;
    };
    // Each kind of file differs from a reused one by its seals; all are refused with the same
    // message.
    Case cases[] = {
        {"sealed against writing", memfd_with(F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK, 100)},
        {"may shrink", memfd_with(F_SEAL_GROW, 100)},
        {"unsealed", memfd_with(0, 100)},
    };
    for (Case& test : cases) {
        HostCallRequestWire request = request_with_body(Bytes(10, 1));
        request.answer_file = std::move(test.fd);
        Sent sent;
        send(request, sent);
        Result<HostCallRequestWire> read = read_host_call_request(sent.parameters, sent.fds);
        ASSERT_FALSE(read) << test.name;
        // The message is compared whole here, not searched for a part.
        EXPECT_EQ(read.error(), "the call's answer file is not a memory file its sender reuses") << test.name;
    }
}

}
}
