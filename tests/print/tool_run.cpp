/*
 * Runs a program to its end under a time limit and hands back what it wrote, or false with a
 * message. Windows leaves the work to QProcess. Elsewhere the order matters: open two pipes, start
 * the child on them, close our write ends, read both until they end or time runs out, kill a child
 * that is late, then collect its exit status. The status is judged last, so standard error is
 * complete by the time it goes into the message.
 */
#include "tests/print/tool_run.h"

#ifdef _WIN32
#include <QProcess>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;
#endif

namespace holelayout::testing {

#ifdef _WIN32

bool runTool(const QString& program, const QStringList& arguments, QByteArray& output,
             QString& error, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    // Also false when the tool could not start. After a timeout the child still runs, and
    // QProcess's destructor kills it on return.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error = program + QStringLiteral(" failed: ") +
                QString::fromLocal8Bit(process.readAllStandardError()) + process.errorString();
        return false;
    }
    output = process.readAllStandardOutput();
    return true;
}

#else

namespace {

// Both ends of a pipe, closed on exec so that no other child inherits them.
struct Pipe {
    // -1 stands for a closed end; the reading loop and poll both rely on it.
    int read = -1;
    int write = -1;
    bool open() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
    void closeRead() {
        if (read >= 0) close(read);
        // Forgetting the number keeps the destructor from closing it again after it may have been
        // given to another file.
        read = -1;
    }
    void closeWrite() {
        if (write >= 0) close(write);
        write = -1;
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
};

QString systemError(const char* what, int number) {
    return QString::fromLatin1(what) + QStringLiteral(": ") +
           QString::fromLocal8Bit(strerror(number));
}

}  // namespace

bool runTool(const QString& program, const QStringList& arguments, QByteArray& output,
             QString& error, int timeoutMs) {
    const QString failed = program + QStringLiteral(" failed: ");
    Pipe out;
    Pipe err;
    if (!out.open() || !err.open()) {
        error = failed + systemError("pipe", errno);
        return false;
    }

    std::vector<std::string> words{program.toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must be complete before this loop and
    // outlive the spawn.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A tool that reads its standard input meets the end at once instead of waiting.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copy made by dup2 does not carry the close-on-exec flag, so it survives into the tool
    // while the original ends close.
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While we hold a write end, the pipe never reports its end and the loop below would run into
    // the timeout.
    out.closeWrite();
    err.closeWrite();
    if (spawned != 0) {
        error = failed + systemError("posix_spawnp", spawned);
        return false;
    }

    // Both pipes are read as they fill, so that a tool that writes much to
    // one of them never waits for us to read the other.
    QByteArray standardError;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    while (out.read >= 0 || err.read >= 0) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        // poll skips a negative descriptor, so a pipe already closed needs no special case.
        pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
        const int ready = poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            error = failed + systemError("poll", errno);
            // Treated like a timeout so that the child is killed below; the message set here is
            // kept.
            timedOut = true;
            break;
        }
        Pipe* pipes[2] = {&out, &err};
        QByteArray* sinks[2] = {&output, &standardError};
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, n);
            } else if (n == 0 || errno != EINTR) {
                // Zero bytes means the tool's side is closed. Once both pipes are closed the loop
                // ends.
                pipes[i]->closeRead();
            }
        }
    }
    // Must come before waitpid, which would otherwise wait for the late child.
    if (timedOut) kill(pid, SIGKILL);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        if (error.isEmpty()) error = failed + QStringLiteral("no end within %1 ms").arg(timeoutMs);
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = failed + QString::fromLocal8Bit(standardError) +
                (WIFEXITED(status) ? QStringLiteral("exit status %1").arg(WEXITSTATUS(status))
                                   : QStringLiteral("killed by signal %1").arg(WTERMSIG(status)));
        return false;
    }
    return true;
}

#endif

}  // namespace holelayout::testing
