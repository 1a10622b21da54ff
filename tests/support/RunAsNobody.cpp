/*
 * Forks a child that drops supplementary groups, then its group, then its user. It runs work only
 * when all three succeed, then writes the answer into a pipe. The parent reads until end of file
 * and reaps the child.
 */
#include "RunAsNobody.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

std::string asNobody(const std::function<std::string()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string answer;
        // The group is set before the user, because once the user ids are changed the process may
        // no longer change its groups.
        if (::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
            ::setresuid(65534, 65534, 65534) == 0) {
            answer = work();
        }
        if (!answer.empty()) (void)!::write(pipeFds[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string answer;
    // read returns 0 only after every write end is closed, which is why the parent closed its copy
    // before this loop.
    char block[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], block, sizeof block)) > 0) answer.append(block, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return answer;
}
