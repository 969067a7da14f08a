#pragma once

// Builds small circuit descriptions in code, so that each test shows its whole circuit in a few
// lines. Points are created by name on first use; "in", "out" and "gnd" exist from the start and
// are the description's input, output and ground.

#include <cmath>
#include <complex>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"

namespace qrn::testing {

class CircuitBuilder {
public:
    CircuitBuilder()
    {
        s.input = point("in");
        s.output = point("out");
        s.ground = point("gnd");
    }

    int point(const std::string& name)
    {
        for (size_t i = 0; i < s.points.size(); ++i)
            if (s.points[i].id == name)
                return static_cast<int>(i);
        Point p;
        p.id = name;
        s.points.push_back(p);
        return static_cast<int>(s.points.size()) - 1;
    }

    CircuitBuilder& groundMark(const std::string& name)
    {
        s.points[static_cast<size_t>(point(name))].ground = true;
        return *this;
    }

    int wire(const std::string& a, const std::string& b, bool initiallyOpen = false)
    {
        Wire w;
        w.id = "w" + std::to_string(s.wires.size() + 1);
        w.label = w.id;
        w.from = point(a);
        w.to = point(b);
        w.openable = initiallyOpen;
        w.initiallyOpen = initiallyOpen;
        s.wires.push_back(w);
        return static_cast<int>(s.wires.size()) - 1;
    }

    int resistor(const std::string& ref, const std::string& a, const std::string& b, double ohms)
    {
        return twoPin(ref, Kind::Resistor, a, b, ohms, 0.0);
    }
    int capacitor(const std::string& ref, const std::string& a, const std::string& b, double farads)
    {
        return twoPin(ref, Kind::Capacitor, a, b, farads, 0.0);
    }
    int inductor(const std::string& ref, const std::string& a, const std::string& b, double henries, double dcr = 0.0)
    {
        return twoPin(ref, Kind::Inductor, a, b, henries, dcr);
    }

    // A pot turned by the knob control of `slot` (created on first use, default rotation `rotation`).
    int pot(const std::string& ref, const std::string& end1, const std::string& wiper, const std::string& end3,
            double ohms, Taper taper, int slot, double rotation = 0.5)
    {
        Component c = base(ref, Kind::Pot);
        c.pins = {point(end1), point(wiper), point(end3)};
        c.value = ohms;
        c.taper = taper;
        const int index = add(c);
        bind(index, false, slot, rotation, 0);
        return index;
    }

    // A switch turned by the switch control of `slot`; positions name points, "" for an open
    // contact.
    int switchComponent(const std::string& ref, const std::string& common, std::initializer_list<std::string> positions,
                        int slot, int position = 1)
    {
        Component c = base(ref, Kind::Switch);
        c.common = point(common);
        for (const std::string& p : positions) c.positions.push_back(p.empty() ? -1 : point(p));
        const int index = add(c);
        bind(index, true, slot, position, static_cast<int>(positions.size()));
        return index;
    }

    // The default setup with the given source and load (infinite load: no load branch).
    Setup setup(double source = 0.0, double load = std::numeric_limits<double>::infinity()) const
    {
        Setup st = defaultSetup(s);
        st.source = source;
        st.load = load;
        return st;
    }

    Schematic s;

private:
    Component base(const std::string& ref, Kind kind)
    {
        Component c;
        c.id = ref;
        c.ref = ref;
        c.kind = kind;
        return c;
    }

    int twoPin(const std::string& ref, Kind kind, const std::string& a, const std::string& b, double value, double dcr)
    {
        Component c = base(ref, kind);
        c.pins = {point(a), point(b)};
        c.value = value;
        c.dcr = dcr;
        return add(c);
    }

    int add(const Component& c)
    {
        s.components.push_back(c);
        s.controlOfComponent.push_back(-1);
        return static_cast<int>(s.components.size()) - 1;
    }

    void bind(int component, bool isSwitch, int slot, double defaultValue, int positions)
    {
        int control = isSwitch ? s.switchControl(slot) : s.knobControl(slot);
        if (control < 0) {
            Control c;
            c.isSwitch = isSwitch;
            c.slot = slot;
            c.parameter = (isSwitch ? "switch" : "knob") + std::to_string(slot + 1);
            c.defaultValue = defaultValue;
            c.positionCount = positions;
            s.controls.push_back(c);
            control = static_cast<int>(s.controls.size()) - 1;
        }
        s.controls[static_cast<size_t>(control)].elements.push_back(component);
        s.controlOfComponent[static_cast<size_t>(component)] = control;
    }
};

inline double levelDb(std::complex<double> h) { return 20.0 * std::log10(std::abs(h)); }

// Difference of two phases in degrees, folded into (-180, 180].
inline double phaseDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d <= -180.0)
        d += 360.0;
    return d;
}

}  // namespace qrn::testing
