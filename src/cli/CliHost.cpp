#include "cli/CliHost.h"

#include "cli/CliInterrupt.h"
#include "cli/CliPresenter.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

void cliError(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void cliOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

CliHost& cliHost()
{
    static CliHost host;
    return host;
}

CliHost::CliHost() : tty_(::isatty(STDERR_FILENO) == 1) {}

void CliHost::setProgressText(const QString& text)
{
    text_ = text;
    drawProgress();
}

void CliHost::setProgressMax(int max)
{
    max_ = max > 0 ? max : 1;
    drawProgress();
}

void CliHost::setProgressPos(int pos)
{
    pos_ = pos;
    drawProgress();
}

void CliHost::drawProgress()
{
    if (!tty_ || quiet_)
        return;
    const int pct = qBound(0, pos_ * 100 / max_, 100);
    const QByteArray line = QStringLiteral("\r%1 %2%").arg(text_).arg(pct).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fputs("\033[K", stderr);
    std::fflush(stderr);
}

void CliHost::jobEnded(const JobReport& report)
{
    if (tty_ && !quiet_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    presentOnCli(report, quiet_, existentes_);
}

bool readSecret(const QString& prompt, QByteArray& secret, bool echo)
{
    secret.clear();
    // No question once Ctrl+C asked the job to stop: the file in hand is given up.
    if (CliInterrupt::deliverPending())
        return false;
    // One buffer for the whole line: growing it would leave copies of the secret behind.
    secret.reserve(4096);
    const bool tty = ::isatty(STDIN_FILENO) == 1;
    termios old{};
    if (tty) {
        cliError(prompt);
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        if (!echo)
            quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    bool gotAny = false;
    int c;
    while ((c = std::fgetc(stdin)) != EOF) {
        gotAny = true;
        if (c == '\n')
            break;
        secret.append(char(c));
    }
    if (secret.endsWith('\r'))
        secret.chop(1);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        if (!echo)
            std::fputc('\n', stderr);
    }
    // A Ctrl+C during the question ends it without an answer (a half-typed PIN would cost a
    // try on the token), and the job learns of the cancel before it sees that.
    if (CliInterrupt::deliverPending()) {
        secret.fill('\0');
        secret.clear();
        return false;
    }
    return gotAny;
}
