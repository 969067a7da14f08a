// What an instance takes from the user's settings file: the interface language and the series.
// The plug-in's entry and the editor read them; the processor is handed the result.

#include "plugin/processor.h"

#include "ui/prefs.h"
#include "ui/strings.h"

namespace plugin {

qrn::SeriesSet seriesFromSettings(int resistors, int capacitors, int inductors)
{
    qrn::SeriesSet s;
    s.resistors = resistors == 12   ? qrn::Series::E12
                  : resistors == 48 ? qrn::Series::E48
                  : resistors == 96 ? qrn::Series::E96
                                    : qrn::Series::E24;
    s.capacitors = capacitors == 6 ? qrn::Series::E6 : capacitors == 24 ? qrn::Series::E24 : qrn::Series::E12;
    s.inductors = inductors == 12 ? qrn::Series::E12 : qrn::Series::libre;
    s.pots = qrn::Series::usuelles;
    return s;
}

qrn::SeriesSet takeStartSettings()
{
    const auto prefs = ui::Prefs::load();
    ui::Strings::get().setLanguage(ui::fromUtf8(prefs.language));
    return seriesFromSettings(prefs.resistors, prefs.capacitors, prefs.inductors);
}

}  // namespace plugin
