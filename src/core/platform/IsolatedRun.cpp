#include "core/platform/IsolatedRun.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child of the run in progress (0: none), for killIsolatedChild.
std::atomic<pid_t> runningChild{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// A pipe whose ends close with the object.
struct Pipe
{
    int fd[2] = {-1, -1};
    bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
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

IsolatedResult runIsolated(const std::function<void(int out, int status)>& work,
                           std::chrono::milliseconds limit, const std::function<void()>& started)
{
    IsolatedResult result;
    Pipe out, status;
    if (!out.open() || !status.open()) {
        result.crashed = true;
        if (started)
            started();
        return result;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            ::signal(sig, SIG_DFL);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        out.close(0);
        status.close(0);
        work(out.fd[1], status.fd[1]);
        ::_exit(0);
    }
    if (pid > 0)
        runningChild = pid;
    if (started)
        started();
    if (pid < 0) {
        result.crashed = true;
        return result;
    }
    out.close(1);
    status.close(1);

    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {status.fd[0], POLLIN, 0}};
    QByteArray* sinks[2] = {&result.output, &result.status};
    int open = 2;
    char buf[65536];
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        const int n = ::poll(fds, 2, int(std::min<long long>(left.count(), 1000)));
        if (n < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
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
    if (result.timedOut)
        ::kill(pid, SIGKILL);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    runningChild = 0;
    if (!result.timedOut && !(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0))
        result.crashed = true;
    return result;
}

void killIsolatedChild()
{
    const pid_t pid = runningChild.load();
    if (pid > 0)
        ::kill(pid, SIGKILL);
}
