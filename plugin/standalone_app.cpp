// The Standalone's application: one window of its own (plugin/standalone_window.h) in place of the
// framework's generic one, with the settings file the framework's kept (plugin/settings_store.h).

#include "plugin/standalone_window.h"

#include <iostream>

namespace {

class QuarnelApplication : public juce::JUCEApplication {
public:
    QuarnelApplication() = default;

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        settings = std::make_unique<plugin::SettingsStore>(plugin::standalone::settingsFile());
        window = std::make_unique<plugin::standalone::StandaloneWindow>(settings.get());
        window->onClose = [] { quit(); };
        window->setVisible(true);
    }

    void shutdown() override
    {
        window = nullptr;
        // The window, where a notice would have said so, has gone.
        if (settings != nullptr && !settings->saveIfNeeded())
            std::cerr << "Quarnel: settings not saved, the file is left as it was: "
                      << settings->file().getFullPathName() << '\n';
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
    std::unique_ptr<plugin::SettingsStore> settings;
    std::unique_ptr<plugin::standalone::StandaloneWindow> window;
};

}  // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new QuarnelApplication(); }
