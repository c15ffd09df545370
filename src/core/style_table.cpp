/*
 * Holds a fixed table of named styles, each with a dark flag and five 0xRRGGBB colours. Style_Rows
 * exposes the whole table as a span, and Find_Style looks up a row by name with a linear search.
 * The rows live in a static array, so the span and any returned pointer stay valid for the whole
 * run.
 */
#include "style_table.h"

#include <algorithm>
#include <array>

namespace {

// Light: the first; every other is dark, each with the accent its name suggests.
const std::array<TStyleRow, 19> kStyles{{
    {u"Smokey Quartz Kamri", false, 0xd9d4cd, 0xf5f2ee, 0xcdc5bb, 0x2b2622, 0x8a6a4c},
    {u"Amakrits", true, 0x2b2b2d, 0x1f1f21, 0x3a3a3d, 0xe8e6e3, 0xe08a2c},
    {u"Aqua Graphite", true, 0x383c41, 0x2a2d31, 0x464b51, 0xe8eaec, 0x2fb5c8},
    {u"Auric", true, 0x2e2a24, 0x221f1a, 0x3d372e, 0xf0e6d2, 0xd4a72c},
    {u"Black Rock", true, 0x1c1e22, 0x131417, 0x2a2d33, 0xdcdfe4, 0x5a8fd8},
    {u"Carbon", true, 0x262626, 0x1a1a1a, 0x353535, 0xe0e0e0, 0x3d8fd1},
    {u"Cobalt XEMedia", true, 0x1d2b4a, 0x142038, 0x263a60, 0xe3ebf8, 0x3f7fe0},
    {u"Glossy", true, 0x202124, 0x151618, 0x303236, 0xf0f0f0, 0x3b9dff},
    {u"Glossy 2", true, 0x1f2326, 0x14181a, 0x2e3438, 0xeef2f2, 0x41c08a},
    {u"Glow", true, 0x15181d, 0x0d0f12, 0x232831, 0xe6f6ff, 0x18c8ff},
    {u"Golden Graphite", true, 0x33353a, 0x25272b, 0x42454c, 0xece6d6, 0xc9a13b},
    {u"Metro Black", true, 0x1e1e1e, 0x111111, 0x2d2d2d, 0xffffff, 0x1ba1e2},
    {u"Metro Blue", true, 0x1b3a66, 0x12294a, 0x24497d, 0xffffff, 0x4aa3ff},
    {u"Metro Green", true, 0x1e4d2b, 0x15381f, 0x275f36, 0xffffff, 0x6cc96c},
    {u"Metropolis UI Blue", true, 0x1f2a36, 0x161e27, 0x2a3746, 0xe9eef4, 0x2d89ef},
    {u"Metropolis UI Green", true, 0x1f3326, 0x16261c, 0x2a4433, 0xe9f4ec, 0x22b14c},
    {u"Onyx Blue", true, 0x17191d, 0x0f1013, 0x24272d, 0xd9e2ef, 0x2f6fd6},
    {u"Ruby Graphite", true, 0x35363a, 0x27282b, 0x44454a, 0xececec, 0xd0304a},
    {u"Windows10 SlateGray", true, 0x2f3b45, 0x24303a, 0x3b4956, 0xe6ecf0, 0x8aa4b8},
}};

}  // namespace

std::span<const TStyleRow> Style_Rows() { return kStyles; }

// The comparison is exact and case-sensitive, so "carbon" yields null. "Windows" is not in the
// table either, so it yields null as well. When names repeat, the first row in table order wins.
const TStyleRow* Find_Style(QStringView name) {
    const auto it =
        std::find_if(kStyles.begin(), kStyles.end(), [name](const TStyleRow& row) { return row.name == name; });
    return it == kStyles.end() ? nullptr : &*it;
}
