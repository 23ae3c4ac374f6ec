#pragma once

#include "text/ansi_string.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TApplicationService;

// One running instance per desktop session: the first launch owns a
// well-known name on the session bus and answers org.freedesktop.Application
// under it; a later launch hands its arguments to that instance and ends.
// Without a session bus every launch runs on its own.
class TSingleInstance {
public:
    // BusName is also the desktop entry's id, e.g. "org.example.Program".
    explicit TSingleInstance(std::string BusName);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // Takes the name for this process. False when another process of the
    // session holds it and has taken over this launch: it was handed
    // Arguments (argv[1] on, as given) and asked to come back. True when this
    // process is to run: it now holds the name, there is no session bus, or
    // the holder did not answer.
    bool Claim(const std::vector<std::string>& Arguments);

    // Requests from later launches, on the GUI thread through Dispatch. They
    // wait until Ready(), so that none reaches a program still making its windows.
    std::function<void(const std::vector<AnsiString>& Arguments)> OnArguments;
    std::function<void()> OnActivate;
    void Ready();

private:
    friend class TApplicationService;
    void Deliver(std::function<void()> Request);

    std::string FBusName;
    std::unique_ptr<TApplicationService> FService;
    bool FReady = false;
    std::vector<std::function<void()>> FWaiting;
};
