// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ApertiumPipeline.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <QDeadlineTimer>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs a child pipeline behind three pipes and trades NUL-terminated messages with it. Start
// spawns the child and keeps the parent's pipe ends, Exchange sends one text and collects its
// answer in a single poll loop, and LooksAlive tells between two exchanges whether the child can
// take another. Exchange also gathers the child's error output, from which LastError takes its
// reason. The destructor ends the process group and reaps the child.
extern char** environ;

namespace {
// The -1 makes a second call harmless, and poll skips a negative descriptor.
void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Without this, a write larger than the free room of the pipe would block, and DrainErrors, which
// reads until nothing is left, would hang.
void SetNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}
} // namespace

std::unique_ptr<TApertiumPipeline>
TApertiumPipeline::Start(const QString& program, const QStringList& arguments, QString& why)
{
    int input[2];
    int output[2];
    int errors[2];
    // The close-on-exec flag keeps these ends out of children that other threads start meanwhile.
    // The copies that dup2 makes on 0, 1 and 2 do not carry the flag, so they survive the exec.
    if (::pipe2(input, O_CLOEXEC) != 0) {
        why = QString::fromLocal8Bit(strerror(errno));
        return nullptr;
    }
    if (::pipe2(output, O_CLOEXEC) != 0) {
        why = QString::fromLocal8Bit(strerror(errno));
        ::close(input[0]);
        ::close(input[1]);
        return nullptr;
    }
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        why = QString::fromLocal8Bit(strerror(errno));
        for (int fd : {input[0], input[1], output[0], output[1]})
            ::close(fd);
        return nullptr;
    }

    // The child gets the three pipes and nothing else of the service (no client socket, no
    // listening socket), an empty signal mask (the service blocks SIGINT and SIGTERM for its
    // watcher thread), the default SIGPIPE (the service ignores it) and its own process group.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group numbered like the child's own pid, which is why kill(-FPid)
    // reaches the stages the shell starts.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    const QByteArray path = program.toLocal8Bit();
    // The argv pointers lead into these byte arrays, so storage is filled completely before the
    // first pointer is taken and must outlive the spawn call.
    std::vector<QByteArray> storage{path};
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    // The child's pipe ends are closed here whether or not the spawn worked. If the parent kept
    // output[1], reading FOutput would never report the end of the child's output.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(output[1]);
    ::close(errors[1]);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        why = QString::fromLocal8Bit(strerror(spawned));
        ::close(input[1]);
        ::close(output[0]);
        ::close(errors[0]);
        return nullptr;
    }
    std::unique_ptr<TApertiumPipeline> pipeline(new TApertiumPipeline);
    // From here on the destructor owns the process and the three descriptors.
    pipeline->FPid = pid;
    pipeline->FInput = input[1];
    pipeline->FOutput = output[0];
    pipeline->FErrors = errors[0];
    for (int fd : {pipeline->FInput, pipeline->FOutput, pipeline->FErrors})
        SetNonBlocking(fd);
    return pipeline;
}

// SIGKILL cannot be caught, so the wait that follows is short; it reaps the child, which would
// otherwise stay as a zombie. FPid is -1 when LooksAlive has already reaped it.
TApertiumPipeline::~TApertiumPipeline()
{
    // Never kill(-0) or kill(-1): the pid is that of a child the spawn just gave.
    if (FPid > 0) {
        ::kill(-FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }
    CloseIfOpen(FInput);
    CloseIfOpen(FOutput);
    CloseIfOpen(FErrors);
}

void TApertiumPipeline::DrainErrors()
{
    char buffer[4096];
    // Starts at -1 so that a call with FErrors already closed is not taken for an end of file.
    ssize_t got = -1;
    while (FErrors >= 0 && (got = ::read(FErrors, buffer, sizeof buffer)) > 0)
        FErrorTail = (FErrorTail + QByteArray(buffer, got)).right(1000);
    // At the end of file the descriptor must go, or poll would report it at once in each round and
    // Exchange would spin.
    if (got == 0)
        CloseIfOpen(FErrors);
}

TApertiumPipeline::TOutcome TApertiumPipeline::Exchange(const QByteArray& input, int timeoutMs,
                                                        QByteArray& output)
{
    const QByteArray message = input + '\0';
    qsizetype written = 0;
    output.clear();
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Sending and receiving share one loop because a long text can fill both pipes: a child
        // blocked on its output reads no more input. Once all is sent the third slot is -1, since
        // a writable pipe would wake poll at once.
        pollfd fds[3] = {{FOutput, POLLIN, 0},
                         {FErrors, POLLIN, 0},
                         {written < message.size() ? FInput : -1, POLLOUT, 0}};
        // Computed anew in each round, so the limit covers the whole exchange and not each wait.
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return TOutcome::TimedOut;
        if (::poll(fds, 3, static_cast<int>(left)) < 0) {
            if (errno == EINTR)
                continue;
            return TOutcome::Ended;
        }
        if (fds[1].revents != 0)
            DrainErrors();
        if (fds[2].revents & (POLLERR | POLLHUP))
            return TOutcome::Ended;
        if (fds[2].revents & POLLOUT) {
            const ssize_t sent =
                ::write(FInput, message.constData() + written, message.size() - written);
            // EAGAIN and EINTR only mean that nothing was sent this time; the next round tries
            // again from written.
            if (sent < 0 && errno != EAGAIN && errno != EINTR)
                return TOutcome::Ended;
            if (sent > 0)
                written += sent;
        }
        // Tests for any event, not just POLLIN, so that a hang-up also leads to the read that
        // returns 0.
        if (fds[0].revents != 0) {
            char buffer[16384];
            const ssize_t got = ::read(FOutput, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                return TOutcome::Ended;
            if (got > 0)
                output.append(buffer, got);
            const qsizetype end = output.indexOf('\0');
            // With "abc" and a NUL, end is 3 and size is 4, so the answer is complete and loses
            // its last byte. One more byte after the NUL makes size 5, and the exchange fails.
            if (end >= 0) {
                // Anything after the NUL would belong to no request: the pipeline is out of step.
                if (end != output.size() - 1 || written < message.size())
                    return TOutcome::Ended;
                output.chop(1);
                return TOutcome::Done;
            }
        }
    }
}

bool TApertiumPipeline::LooksAlive()
{
    if (FPid <= 0)
        return false;
    // With WNOHANG, 0 means the child still runs; another result means it was reaped just now or
    // cannot be waited for.
    if (::waitpid(FPid, nullptr, WNOHANG) != 0) {
        // Its stages may still run in its group; once reaped, the number is never used again.
        ::kill(-FPid, SIGKILL);
        FPid = -1;
        return false;
    }
    // A zero time-out only looks. Bytes waiting here would be taken for the start of the next
    // answer, and a hang-up means no answer can come, so both count as not alive.
    pollfd fds[1] = {{FOutput, POLLIN, 0}};
    return ::poll(fds, 1, 0) == 0;
}

// Empty when no error output was gathered; the line is cut to 200 characters.
QString TApertiumPipeline::LastError() const
{
    const QStringList lines = QString::fromUtf8(FErrorTail).trimmed().split(u'\n');
    return lines.isEmpty() ? QString() : lines.last().trimmed().left(200);
}
