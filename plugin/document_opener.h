#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace plugin {

// Opens a file just written with the system's application for it, and tells when that failed, so
// that a failure never looks like success. The framework's own openDocument reports only that a
// shell could be started, not whether anything opened: the system's opener runs here as a child
// process instead, and its exit status is read. An opener may wait for the viewer it started, so
// only a failure within the first kWatchMs counts; after that the viewer is taken to have opened.
class DocumentOpener : private juce::Timer {
public:
    static constexpr int kWatchMs = 15000;

    // The command run with the file's full path as its last argument; an empty command leaves the
    // opening to the framework's openDocument, whose answer is all there is to go by.
    explicit DocumentOpener(juce::StringArray command = systemOpener(), int watchForMs = kWatchMs);
    ~DocumentOpener() override;

    // Another opener from the next opening on (tests give commands that fail or succeed).
    void useCommand(juce::StringArray commandToRun, int watchForMs = kWatchMs);

    // The system's own opener: xdg-open on Linux and the BSDs, open on macOS, none elsewhere.
    static juce::StringArray systemOpener();

    // Called on the message thread with the file, once, when it could not be opened.
    std::function<void(const juce::File&)> onFailed;

    // Starts opening the file; an opening still watched is left to run unwatched.
    void open(const juce::File& file);
    // One look at the opener started last: reports its failure when it has ended with a non-zero
    // status within the watch time (kWatchMs unless told). The timer runs it; tests call it directly.
    void poll();
    bool watching() const { return process != nullptr; }

private:
    void timerCallback() override { poll(); }
    void failed();

    juce::StringArray command;
    int watchMs = kWatchMs;
    std::unique_ptr<juce::ChildProcess> process;
    juce::File opening;
    juce::uint32 startedMs = 0;
    bool reported = false;
};

}  // namespace plugin
