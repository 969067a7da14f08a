#include "plugin/document_opener.h"

namespace plugin {

DocumentOpener::DocumentOpener(juce::StringArray commandToRun, int watchForMs)
    : command(std::move(commandToRun)), watchMs(watchForMs)
{
}

void DocumentOpener::useCommand(juce::StringArray commandToRun, int watchForMs)
{
    command = std::move(commandToRun);
    watchMs = watchForMs;
}

DocumentOpener::~DocumentOpener() { stopTimer(); }

juce::StringArray DocumentOpener::systemOpener()
{
#if JUCE_LINUX || JUCE_BSD
    return {"xdg-open"};
#elif JUCE_MAC
    return {"open"};
#else
    return {};
#endif
}

void DocumentOpener::open(const juce::File& file)
{
    stopTimer();
    process.reset();
    opening = file;
    reported = false;
    if (command.isEmpty()) {
        if (!juce::Process::openDocument(file.getFullPathName(), {}))
            failed();
        return;
    }
    auto arguments = command;
    arguments.add(file.getFullPathName());
    process = std::make_unique<juce::ChildProcess>();
    // Neither output is read: both go to /dev/null, and a chatty opener cannot fill a pipe.
    if (!process->start(arguments, 0)) {
        process.reset();
        failed();
        return;
    }
    startedMs = juce::Time::getMillisecondCounter();
    startTimer(250);
}

void DocumentOpener::poll()
{
    if (process == nullptr)
        return;
    // Reaps the child once it has ended, whatever the time: no process is left behind unreaped.
    if (process->isRunning()) {
        if (juce::Time::getMillisecondCounter() - startedMs > static_cast<juce::uint32>(watchMs))
            startTimer(1000);  // still watched only to be reaped
        return;
    }
    const auto status = process->getExitCode();
    const bool early = juce::Time::getMillisecondCounter() - startedMs <= static_cast<juce::uint32>(watchMs);
    process.reset();
    stopTimer();
    if (status != 0 && early)
        failed();
}

void DocumentOpener::failed()
{
    if (reported)
        return;
    reported = true;
    if (onFailed)
        onFailed(opening);
}

}  // namespace plugin
