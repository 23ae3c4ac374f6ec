#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// An Xvfb of the test's own, with no window manager: the test plays the
// manager on a connection of its own.
class TPrivateXServer {
public:
    TPrivateXServer() {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        // Xvfb writes its display number to fd 3 once it takes connections.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        const char* argv[] = {"Xvfb",     "-displayfd", "3", "-nolisten",  "tcp",
                              "-noreset", "-screen",    "0", "640x480x24", nullptr};
        if (posix_spawnp(&FPid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        // The number and its newline come in two writes; the server fails if
        // the pipe is closed before the second.
        std::string number;
        char c = 0;
        pollfd wait{ready[0], POLLIN, 0};
        while (FPid > 0 && poll(&wait, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        if (c == '\n' && !number.empty())
            Display = ":" + number;
        close(ready[0]);
    }
    ~TPrivateXServer() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }

    bool Up() const { return !Display.empty(); }

    // A new connection; the caller disconnects it.
    xcb_connection_t* Connect() const { return xcb_connect(Display.c_str(), nullptr); }

    std::string Display;

private:
    pid_t FPid = -1;
};

using TXcbEvent = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

// The next event on c that Wanted accepts, the others dropped on the way;
// null when none comes within a second.
inline TXcbEvent NextEvent(xcb_connection_t* c,
                           const std::function<bool(const xcb_generic_event_t&)>& Wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    xcb_flush(c);
    while (std::chrono::steady_clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            TXcbEvent owned(event, &std::free);
            if (Wanted(*owned))
                return owned;
        }
        pollfd wait{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&wait, 1, 20);
    }
    return TXcbEvent(nullptr, &std::free);
}

inline uint8_t EventType(const xcb_generic_event_t& Event) {
    return Event.response_type & 0x7F;
}
