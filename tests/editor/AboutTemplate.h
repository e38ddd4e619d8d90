// The about dialog's controls where the library's dialog template puts them,
// in dialog units (x, y from the client area's top-left, width, height): the
// Windows dialog box and the drawn panel both follow it.
#pragma once

namespace about_template {

struct Place
{
    int id;
    float x, y, width, height;
};

constexpr Place kPlaces[] = {
    {103, 8, 10, 70, 10},   {104, 70, 8, 120, 12},  {105, 8, 22, 70, 10},   {106, 8, 34, 70, 10},
    {109, 8, 52, 184, 104}, {110, 12, 64, 176, 10}, {120, 12, 78, 176, 10}, {121, 12, 92, 176, 10},
    {122, 12, 112, 60, 10}, {123, 76, 110, 16, 12}, {124, 94, 112, 40, 10}, {125, 136, 110, 16, 12},
    {1, 80, 162, 40, 12},
};
constexpr int kFrame = 109;

}  // namespace about_template
