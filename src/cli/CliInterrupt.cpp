/*
 * Turns a Ctrl+C into a job cancel through a pipe. The handler only sets a flag and writes one
 * byte, and a Watch's socket notifier wakes the event loop, which calls Job::cancelar. The handler
 * puts the previous handler back first, so a second SIGINT reaches it. Watch::start blocks SIGINT
 * around the job's start so the new thread inherits the blocked mask.
 */
#include "cli/CliInterrupt.h"

#include "cli/CliHost.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobRunner.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};
struct sigaction previous
{
};
volatile sig_atomic_t watching = 0;
// Set by the handler and never cleared, so deliverPending answers true for as long as a Watch is
// current.
volatile sig_atomic_t requested = 0;
CliInterrupt::Watch* current = nullptr; // main thread only

// Async-signal-safe only: write, sigaction, raise.
void onInterrupt(int sig)
{
    const int savedErrno = errno;
    // The next SIGINT goes to the previous handler, whatever happens here.
    ::sigaction(SIGINT, &previous, nullptr);
    if (watching && pipeFds[1] >= 0) {
        requested = 1;
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    } else {
        ::raise(sig); // delivered to the previous handler once this one returns
    }
    errno = savedErrno;
}

bool makePipe()
{
    if (::pipe(pipeFds) != 0)
        return false;
    // Both ends are non-blocking, so the handler's write never stalls on a full pipe and drainPipe
    // stops once the pipe is empty.
    for (int fd : pipeFds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

void drainPipe()
{
    char buffer[16];
    while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
}

} // namespace

namespace CliInterrupt {

void install()
{
    // A second call, or a pipe that cannot be made, leaves SIGINT's handler unchanged.
    if (pipeFds[0] >= 0 || !makePipe())
        return;
    struct sigaction sa
    {
    };
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a terminal read in progress (a PIN) is interrupted
    ::sigaction(SIGINT, &sa, &previous);
}

bool deliverPending()
{
    if (!requested || !current)
        return false;
    current->deliver();
    return true;
}

Watch::Watch(Job* job) : job_(job)
{
    // Without install's pipe the Watch does nothing, and SIGINT keeps its previous handler.
    if (pipeFds[0] < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, job, [this] { deliver(); });
    current = this;
    watching = 1;
}

Watch::~Watch()
{
    watching = 0;
    if (current == this)
        current = nullptr;
}

bool Watch::start()
{
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &block, &old);
    const bool started = JobRunner::start(job_);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return started;
}

void Watch::deliver()
{
    drainPipe();
    // delivered_ limits the message and the cancel to once per Watch, even when deliverPending and
    // the notifier both fire.
    if (delivered_ || !watching)
        return;
    delivered_ = true;
    cliError(QStringLiteral("zolvane-cli: cancelando o processamento; os arquivos em andamento "
                            "são concluídos ou descartados (Ctrl+C de novo interrompe já)"));
    job_->cancelar();
}

} // namespace CliInterrupt
