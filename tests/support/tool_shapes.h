// A tool's record given by the measures that make its shape, for the tests of the tools' reach.
#pragma once
#include <cstdint>

#include "host/api.h"

inline tp_tool shapedTool(int type, double diameter, double angle = 0, double flute = 0, double corner = 0,
                          double tip = 0) {
    tp_tool t;
    t.type = static_cast<std::int16_t>(type);
    t.diameter = t.secondDiameter = diameter;
    t.angle = angle;
    t.fluteLength = flute;
    t.cornerRadius = corner;
    t.shapeValue = tip;
    return t;
}
