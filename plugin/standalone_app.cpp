// The Standalone's application: one window of its own (plugin/standalone_window.h) in place of the
// framework's generic one, with the settings file the framework's kept.

#include "plugin/standalone_window.h"

namespace {

class QuarnelApplication : public juce::JUCEApplication {
public:
    QuarnelApplication() { properties.setStorageParameters(plugin::standalone::settingsOptions()); }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        window = std::make_unique<plugin::standalone::StandaloneWindow>(properties.getUserSettings());
        window->onClose = [] { quit(); };
        window->setVisible(true);
    }

    void shutdown() override
    {
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->saveState();
        // An open dialog is closed first; the quit comes back once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay(100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<plugin::standalone::StandaloneWindow> window;
};

}  // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new QuarnelApplication(); }
