#include "platform/shell/open_with_shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/filesystem/native_path.h"
#include "platform/text/gb_text.h"

extern char** environ;

namespace lumaro::shell {

namespace {

constexpr const char* kOpener = "xdg-open";

// Graphical text editors of the common desktops, the most common first.
constexpr const char* kTextEditors[] = {
    "gnome-text-editor", "gedit",   "kate", "kwrite", "mousepad", "pluma", "xed",
    "featherpad",        "leafpad",
};

// A path that starts with "-" would be read as an option by the program.
std::string asArgument(std::string native) {
    if (!native.empty() && native.front() == '-') {
        native.insert(0, "./");
    }
    return native;
}

bool onSearchPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    const std::string_view dirs(path);
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) {
            end = dirs.size();
        }
        const std::string dir(dirs.substr(start, end - start));
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Waits for the program's end on a thread of its own, so it leaves no zombie behind.
void collectWhenDone(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the finished program stays a zombie until this process ends.
    }
}

// Starts `program` (searched on the path unless it holds a "/") with one argument, its input
// from /dev/null, none of this process's other files open, default signal handling, and a
// session of its own, so it lives on after this process and never reads its terminal.
bool startDetached(const std::string& program, const std::string& argument) {
    std::string programArg = program;
    std::string onlyArg = argument;
    char* argv[] = {programArg.data(), onlyArg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Ignored signals would stay ignored in the program; a broken pipe must end it as usual.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal :
         {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int result = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        return false;
    }
    collectWhenDone(pid);
    return true;
}

}  // namespace

bool openWithShell(std::string_view gbPath) {
    return startDetached(kOpener, asArgument(filesystem::toNativePath(gbPath)));
}

bool startProgram(std::string_view program, std::string_view gbPath) {
    const std::string native = text::equalsIgnoreCase(program, kSystemTextEditor)
                                   ? desktopTextEditor()
                                   : filesystem::toNativePath(program);
    if (native.empty()) {
        return false;
    }
    return startDetached(native, asArgument(filesystem::toNativePath(gbPath)));
}

std::string desktopTextEditor() {
    for (const char* editor : kTextEditors) {
        if (onSearchPath(editor)) {
            return editor;
        }
    }
    return kOpener;
}

}  // namespace lumaro::shell
