/*
 * Keeps the settings as JSON in one file under the user's application-data folder. Loading hands
 * the raw bytes to the settings reader; saving walks the settings table to build the text, then
 * replaces the file whole. Both take the path from file(), so they agree on where it lies.
 * Failures are not reported on loading, which gives the defaults, but save() returns them as
 * false.
 */
#include "ui/prefs.h"

#include "core/file_replace.h"

namespace ui {
namespace {

juce::var jsonValue(const qrn::SettingJsonValue& value)
{
    // Text goes through the explicit UTF-8 conversion; the other alternatives of the variant
    // convert to juce::var as they are.
    return std::visit(
        [](const auto& v) -> juce::var {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                return fromUtf8(v);
            else
                return v;
        },
        value);
}

}  // namespace

juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

juce::File Prefs::file()
{
    auto folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    // JUCE's answer on macOS is the user's Library folder, so the customary subfolder is added
    // here.
    folder = folder.getChildFile("Application Support");
#endif
    return folder.getChildFile("Orvell").getChildFile("QRN.settings");
}

Prefs Prefs::load()
{
    const auto f = file();
    // The size is checked before reading, so an oversized file is not brought into memory.
    if (!f.existsAsFile() || f.getSize() > kMaxSettingsFileSize)
        return {};
    juce::MemoryBlock data;
    if (!f.loadFileAsData(data))
        return {};
    return qrn::readSettings(std::string_view(static_cast<const char*>(data.getData()), data.getSize()));
}

juce::String Prefs::toJson() const
{
    auto* root = new juce::DynamicObject();
    // Owns the root object by reference count; the plain pointer stays valid as long as this does.
    const juce::var keep(root);
    root->setProperty("format", 1);
    // Members of one object stand together in the table: each object is made at its first member.
    for (const auto& field : qrn::settingFields()) {
        auto* holder = root;
        if (field.object != nullptr) {
            auto existing = root->getProperty(field.object);
            if (existing.getDynamicObject() == nullptr) {
                existing = juce::var(new juce::DynamicObject());
                root->setProperty(field.object, existing);
            }
            holder = existing.getDynamicObject();
        }
        holder->setProperty(field.key, jsonValue(qrn::settingJsonValue(field, *this)));
    }
    // The framework's writer ends lines with CR LF; the file has line feeds only.
    return juce::JSON::toString(keep).replace("\r\n", "\n");
}

bool Prefs::save() const
{
    const auto f = file();
    // A folder that already exists counts as success.
    if (!f.getParentDirectory().createDirectory())
        return false;
    return qrn::replaceFileWhole(f.getFullPathName().toStdString(), toJson().toStdString()) ==
           qrn::ReplaceResult::written;
}

Prefs Prefs::merged(const Prefs& onFile, const Prefs& base, const Prefs& mine)
{
    return qrn::mergedSettings(onFile, base, mine);
}

}  // namespace ui
