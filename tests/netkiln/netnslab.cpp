/*
 * Builds a private two-namespace network for the tests. A helper thread unshares into a new
 * network namespace and leaves an open descriptor to it (the printer side). The calling thread
 * then unshares itself (the computer side). Spawned ip and nsenter runs join the two sides with a
 * veth pair and give each an address and a default route. Namespaces are told apart by the inode
 * of /proc/thread-self/ns/net, recorded for the host and for the computer side. Later users reach
 * the printer side only through the kept descriptor.
 */
#include "netnslab.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <set>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawnp so each child gets this process's environment, including the PATH used to
// find ip and nsenter.
extern char** environ;

namespace {

// Returns 0 when the link cannot be read; Ready treats 0 as being outside the lab.
unsigned long NetnsOfThisThread()
{
    struct stat st {};
    if (::stat("/proc/thread-self/ns/net", &st) != 0)
        return 0;
    return static_cast<unsigned long>(st.st_ino);
}

// Runs a program (looked up in PATH) with arguments and waits for it; its
// output is dropped. The child starts in the calling thread's namespaces.
bool Run(const std::vector<std::string>& argv)
{
    // posix_spawnp needs a null-terminated char* array; the pointers stay valid because the
    // caller's strings outlive the call.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp reports failure through its return value, not errno; a non-zero rc means no
    // child exists to wait for.
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    // Waits again only when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only a normal exit with code 0 counts as success; a child killed by a signal fails.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

NetnsLab& NetnsLab::Get()
{
    // The function-local static is built once, on the first call, and its constructor moves that
    // caller's thread into the computer namespace.
    static NetnsLab lab;
    return lab;
}

NetnsLab::NetnsLab()
{
    // Read before Setup moves the thread, so Ready can recognise a thread that never entered the
    // lab.
    m_hostNetns = NetnsOfThisThread();
    m_made = Setup();
}

bool NetnsLab::Setup()
{
    // The printer side first: a helper thread moves into a new namespace and
    // leaves a descriptor that keeps it alive.
    int err = 0;
    // Only the helper thread changes namespace. After join that thread is gone, and the new
    // namespace stays alive only through the descriptor it opened.
    std::thread([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            err = errno;
            return;
        }
        m_printerNetnsFd = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (m_printerNetnsFd < 0)
            err = errno;
    }).join();
    // A failed unshare or a failed open both leave the descriptor at -1, so this one check covers
    // both.
    if (m_printerNetnsFd < 0) {
        m_why = std::string("cannot make a network namespace: ") + std::strerror(err);
        return false;
    }
    // From here on, this thread and every socket or child it creates live in the computer
    // namespace.
    if (::unshare(CLONE_NEWNET) != 0) {
        m_why = std::string("cannot make a network namespace: ") + std::strerror(errno);
        return false;
    }
    m_computerNetns = NetnsOfThisThread();

    // The /proc/<pid>/fd path lets ip and nsenter open the printer namespace by path; ip's netns
    // argument uses it to place the peer nk1 there directly.
    const std::string printerNs = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(m_printerNetnsFd);
    // The && chain stops at the first failing step. The computer-side steps run in this thread's
    // namespace, because Run's children start in the caller's namespaces.
    const bool ok = ComputerIp({"link", "set", "lo", "up"}) &&
                    ComputerIp({"link", "add", "nk0", "type", "veth", "peer", "name", "nk1", "netns", printerNs}) &&
                    ComputerIp({"addr", "add", std::string(kComputerAddress) + "/24", "dev", "nk0"}) &&
                    ComputerIp({"link", "set", "nk0", "up"}) &&
                    ComputerIp({"route", "add", "default", "dev", "nk0"}) &&
                    PrinterIp({"link", "set", "lo", "up"}) &&
                    PrinterIp({"addr", "add", std::string(kPrinterAddress) + "/24", "dev", "nk1"}) &&
                    PrinterIp({"link", "set", "nk1", "up"}) &&
                    PrinterIp({"route", "add", "default", "dev", "nk1"});
    if (!ok) {
        m_why = "cannot set up the veth pair with ip (iproute2) and nsenter";
        return false;
    }
    return true;
}

// Reaches the computer side only when called from the lab's thread, since the child inherits the
// caller's namespace.
bool NetnsLab::ComputerIp(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv{"ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
}

// nsenter switches to the printer namespace through the kept descriptor before running ip, so this
// works from any thread.
bool NetnsLab::PrinterIp(const std::vector<std::string>& args) const
{
    const std::string ns = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(m_printerNetnsFd);
    std::vector<std::string> argv{"nsenter", "--net=" + ns, "ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
}

bool NetnsLab::Ready() const
{
    if (!m_made)
        return false;
    // 0 means the link is unreadable, equal to the host inode means the thread never moved, and
    // any other mismatch means it is in some other namespace.
    const unsigned long here = NetnsOfThisThread();
    if (here == 0 || here == m_hostNetns || here != m_computerNetns) {
        m_why = "the calling thread is not inside the lab";
        return false;
    }
    // Lists the interfaces visible from the calling thread's namespace; a null result leaves the
    // set empty, and the comparison below then fails.
    std::set<std::string> names;
    if (struct if_nameindex* list = ::if_nameindex()) {
        for (struct if_nameindex* i = list; i->if_index != 0; ++i)
            names.insert(i->if_name);
        ::if_freenameindex(list);
    }
    // The set must be exactly lo and nk0; any extra interface fails the check.
    if (names != std::set<std::string>{"lo", "nk0"}) {
        m_why = "the lab has interfaces other than lo and nk0";
        return false;
    }
    return true;
}

// Returns -1 when the lab was not made, or when setns or socket fails.
int NetnsLab::PrinterSocket() const
{
    if (!m_made)
        return -1;
    int fd = -1;
    // setns runs on a short-lived thread, so the caller's namespace is untouched. The socket keeps
    // the namespace it was made in, so the returned descriptor still works on the test thread.
    std::thread([&] {
        if (::setns(m_printerNetnsFd, CLONE_NEWNET) == 0)
            fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    }).join();
    return fd;
}
