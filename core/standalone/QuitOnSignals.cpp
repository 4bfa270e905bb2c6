// Linked into both standalone programs: SIGTERM and SIGINT (a session manager logging out, a service
// stopping, Ctrl-C in a terminal) quit the application the way its window's close button does, so it
// saves its settings and state and exits with status 0 instead of dying with them unsaved.
//
// The handler only writes a byte to a pipe (all it may safely do); a thread waiting on the pipe asks
// the message thread to quit. A second signal takes the default action, so an application that cannot
// quit can still be stopped. The framework installs a SIGINT handler of its own when its message
// manager starts (one that leaves without the application's quit request), so the handlers are
// installed again from the message thread once it runs.
#include <juce_events/juce_events.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace
{
int quitPipe[2] { -1, -1 };

extern "C" void requestQuit (int)
{
    const char byte = 'q';
    [[maybe_unused]] const auto written = write (quitPipe[1], &byte, 1);
}

void installHandlers()
{
    struct sigaction action {};
    action.sa_handler = requestQuit;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset (&action.sa_mask);
    sigaction (SIGTERM, &action, nullptr);
    sigaction (SIGINT, &action, nullptr);
}

struct QuitOnSignals
{
    QuitOnSignals()
    {
        if (pipe (quitPipe) != 0)
            return;
        installHandlers();
        std::thread ([]
        {
            while (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            juce::MessageManager::callAsync (installHandlers);

            char byte = 0;
            while (read (quitPipe[0], &byte, 1) < 0)
                continue; // interrupted: wait again
            juce::MessageManager::callAsync ([]
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }).detach();
    }
};

const QuitOnSignals quitOnSignals;
} // namespace
