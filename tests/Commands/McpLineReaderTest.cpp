/*
 * Drives LineReader over in-memory files and a non-blocking pipe, and compares the sequence of
 * results it returns. Each call yields a line, one mark for an overlong line, or the end of input.
 * The descriptor belongs to the caller, who closes it once reading is over.
 */
#include "Commands/McpLineReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

using MCPCodec::LineReader;
using Result = LineReader::ReadResult;

namespace {

Result line(const QByteArray &bytes) { return {Result::line, bytes}; }
const Result tooLong{Result::tooLong, {}};
const Result eof{Result::eof, {}};

// A descriptor holding `input`, read from its start.
int inputFile(const QByteArray &input)
{
    // Writing moves the file offset to the end, so it is set back to 0 before the reader starts.
    int fd = memfd_create("input", MFD_CLOEXEC);
    EXPECT_EQ(write(fd, input.constData(), size_t(input.size())), input.size());
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// Makes a fixed number of calls instead of stopping at eof, so a case can check that eof repeats.
std::vector<Result> readAll(const QByteArray &input, qsizetype limit, int calls)
{
    const int fd = inputFile(input);
    LineReader reader(fd, limit);
    std::vector<Result> results;
    for (int i = 0; i < calls; ++i)
        results.push_back(reader.nextLine());
    close(fd);
    return results;
}

} // namespace

TEST(MCPLineReader, Lines)
{
    struct Case {
        QByteArray input;
        qsizetype limit;
        std::vector<Result> expected;
    };
    // The limit counts the content without its line ending: ten digits plus CR LF fit a limit of
    // 10, an eleventh character does not. One CR before the feed is dropped, so "abc\r\r\n" keeps
    // the other. With a limit of 0, a one-byte line still passes.
    const std::vector<Case> cases = {
        {"abc\r\n", 100, {line("abc"), eof}},
        {"abc\r\r\n", 100, {line("abc\r"), eof}},
        {"\n\nx", 100, {line(""), line(""), line("x"), eof, eof}},
        {"", 100, {eof, eof}},
        {"0123456789\n", 10, {line("0123456789"), eof}},
        {"0123456789A\nnext\n", 10, {tooLong, line("next"), eof}},
        {"0123456789\r\n", 10, {line("0123456789"), eof}},
        {"0123456789A", 10, {tooLong, eof}},
        {"0123456789AB", 10, {tooLong, eof}},
        {"0123456789ABCDEF\nok", 10, {tooLong, line("ok"), eof}},
        {"last line without feed", 100, {line("last line without feed"), eof, eof}},
        {"x\n", 0, {line("x"), eof}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readAll(c.input, c.limit, int(c.expected.size())), c.expected) << c.input.toStdString();
}

TEST(MCPLineReader, HugeLineCostsOneTooLong)
{
    // The 3 MiB line must be skipped up to its feed, so that the request after it is still read.
    const QByteArray input = QByteArray(3 * 1048576, 'a') + "\n{\"id\":1}\n";
    EXPECT_EQ(readAll(input, MCPCodec::maxLineBytes, 3), (std::vector<Result>{tooLong, line("{\"id\":1}"), eof}));
}

TEST(MCPLineReader, OverlongTailAtTheEndIsDropped)
{
    EXPECT_EQ(readAll(QByteArray(100, 'a'), 10, 3), (std::vector<Result>{tooLong, eof, eof}));
}

TEST(MCPLineReader, WaitsOnNonBlockingInput)
{
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    std::thread writer([&] {
        EXPECT_EQ(write(fds[1], "first\nsec", 9), 9);
        // The pause leaves "sec" without its feed while the pipe is empty, so the reader has to
        // wait and join both parts.
        usleep(20000);
        EXPECT_EQ(write(fds[1], "ond\n", 4), 4);
        close(fds[1]);
    });
    LineReader reader(fds[0]);
    EXPECT_EQ(reader.nextLine(), line("first"));
    EXPECT_EQ(reader.nextLine(), line("second"));
    EXPECT_EQ(reader.nextLine(), eof);
    writer.join();
    // The reader leaves the descriptor open.
    EXPECT_NE(fcntl(fds[0], F_GETFD), -1);
    close(fds[0]);
}
