#include "core/platform/IsolatedRun.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The children of the runs in progress (0: a free slot), for killIsolatedChild. A child that
// finds no free slot still dies with the process (PR_SET_PDEATHSIG).
std::array<std::atomic<pid_t>, 64> runningChildren{};
static_assert(std::atomic<pid_t>::is_always_lock_free);

int registerChild(pid_t pid)
{
    for (size_t i = 0; i < runningChildren.size(); ++i) {
        pid_t free = 0;
        if (runningChildren[i].compare_exchange_strong(free, pid))
            return int(i);
    }
    return -1;
}

// A pipe whose ends close with the object. The cancel channel is a socket pair instead: a
// stop sent after the child has gone must not raise SIGPIPE, whose default action would end
// the whole program (a cancel that kills the window).
struct Pipe
{
    int fd[2] = {-1, -1};
    bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    bool openSocketPair() { return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) == 0; }
    void close(int i)
    {
        if (fd[i] >= 0)
            ::close(fd[i]);
        fd[i] = -1;
    }
    ~Pipe()
    {
        close(0);
        close(1);
    }
};

// In the child: closes every descriptor above the standard ones except `keep`. Another run's
// pipe end copied into this child would keep that run waiting until this one ends.
void closeOtherDescriptors(std::array<int, 3> keep)
{
    std::sort(keep.begin(), keep.end());
    unsigned lo = 3;
    const auto closeFrom = [](unsigned from, unsigned to) {
        if (from > to)
            return;
        if (::close_range(from, to, 0) == 0)
            return;
        rlimit rl{};
        const unsigned top = ::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY
                                 ? unsigned(std::min<rlim_t>(rl.rlim_cur, 1u << 20))
                                 : 65536u;
        for (unsigned fd = from; fd <= std::min(to, top); ++fd)
            ::close(int(fd));
    };
    for (int k : keep) {
        if (k < int(lo))
            continue;
        closeFrom(lo, unsigned(k) - 1);
        lo = unsigned(k) + 1;
    }
    closeFrom(lo, ~0u);
}

using Clock = std::chrono::steady_clock;

int millisUntil(Clock::time_point t)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now());
    return int(std::clamp<long long>(left.count(), 0, 1000));
}

} // namespace

void writeAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= size_t(n);
    }
}

bool cancelRequested(int cancelFd)
{
    if (cancelFd < 0)
        return false;
    pollfd p{cancelFd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

IsolatedResult runIsolated(const std::function<void(const IsolatedPipes& pipes)>& work,
                           const IsolatedOptions& options)
{
    IsolatedResult result;
    Pipe out, status, cancel;
    if (!out.open() || !status.open() || !cancel.openSocketPair()) {
        result.crashed = true;
        if (options.started)
            options.started();
        return result;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            ::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        closeOtherDescriptors({out.fd[1], status.fd[1], cancel.fd[0]});
        work(IsolatedPipes{out.fd[1], status.fd[1], cancel.fd[0]});
        ::_exit(0);
    }
    const int slot = pid > 0 ? registerChild(pid) : -1;
    if (options.started)
        options.started();
    if (pid < 0) {
        result.crashed = true;
        return result;
    }
    out.close(1);
    status.close(1);
    cancel.close(0);

    const auto deadline = Clock::now() + options.limit;
    auto nextTick = Clock::now() + options.tickEvery;
    Clock::time_point killAt = Clock::time_point::max();
    bool killed = false;
    pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {status.fd[0], POLLIN, 0}};
    QByteArray* sinks[2] = {&result.output, &result.status};
    int open = 2;
    char buf[65536];
    while (open > 0) {
        const auto now = Clock::now();
        if (now >= deadline) {
            result.timedOut = true;
            break;
        }
        if (options.cancel && !result.cancelled && options.cancel->load()) {
            // The child learns it through its cancel descriptor; a child that cannot look
            // (a library that never calls back) is killed after the grace period.
            result.cancelled = true;
            // EPIPE only means the run has already ended.
            const char stop = 1;
            while (::send(cancel.fd[1], &stop, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
            }
            cancel.close(1);
            killAt = now + options.cancelGrace;
        }
        if (now >= killAt) {
            killed = true;
            break;
        }
        if (options.tick && now >= nextTick) {
            options.tick();
            nextTick = Clock::now() + options.tickEvery;
        }
        int wait = millisUntil(deadline);
        if (options.cancel)
            wait = std::min(wait, result.cancelled ? millisUntil(killAt) : 50);
        if (options.tick)
            wait = std::min(wait, millisUntil(nextTick));
        const int n = ::poll(fds, 2, wait);
        if (n < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2 && n > 0; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
            if (r > 0) {
                sinks[i]->append(buf, r);
            } else if (r == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (result.timedOut || killed)
        ::kill(pid, SIGKILL);
    // Wait without reaping first: until the slot is cleared the pid must not be reused.
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    if (slot >= 0)
        runningChildren[size_t(slot)].store(0);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    const bool exitedWell = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
    if (!result.timedOut && !killed && !exitedWell)
        result.crashed = true;
    if (killed)
        result.status.clear(); // whatever it had said is not a result
    return result;
}

IsolatedResult runIsolated(const std::function<void(int out, int status)>& work,
                           std::chrono::milliseconds limit, const std::function<void()>& started)
{
    IsolatedOptions options;
    options.limit = limit;
    options.started = started;
    return runIsolated([&](const IsolatedPipes& p) { work(p.out, p.status); }, options);
}

void killIsolatedChild()
{
    for (auto& child : runningChildren) {
        const pid_t pid = child.load();
        if (pid > 0)
            ::kill(pid, SIGKILL);
    }
}
